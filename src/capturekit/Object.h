#pragma once

#include <atomic>
#include <cstdint>

namespace vesk {

// Intrusively reference-counted base of the recorder graph: handlers, inputs and frame buffers are
// shared between the recording driver and the recorder's threads. The count starts at 0, so every
// owner, the creator included, retains once and releases once; `ObjectRef` does both for it.
// Thread-safe: the count is atomic, so a capture thread may drop the last reference.
class Object {
 public:
  Object() = default;
  Object(const Object &) : Object() {}   // a copy is a new object with its own owners
  Object &operator=(const Object &) = delete;
  virtual ~Object() = default;

  void retain() const;
  // Subtracts one and returns the new count; at 0 or below the object deletes itself.
  std::int32_t release() const;
  std::int32_t retainCount() const { return mCount.load(std::memory_order_acquire); }

 private:
  mutable std::atomic<std::int32_t> mCount{0};
};

}  // namespace vesk
