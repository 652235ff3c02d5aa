#pragma once

#include "capturekit/Object.h"

#include <concepts>
#include <utility>

namespace vesk {

// Owning pointer to an `Object`: retains on construction and copy, releases on destruction, so
// nobody counts references by hand.
template <typename T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  explicit ObjectRef(T *object) : mObject(object) {
    if (mObject) mObject->retain();
  }
  ObjectRef(const ObjectRef &other) : ObjectRef(other.mObject) {}
  ObjectRef(ObjectRef &&other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
  template <typename U>
    requires std::convertible_to<U *, T *>
  ObjectRef(const ObjectRef<U> &other) : ObjectRef(other.get()) {}
  ~ObjectRef() { reset(); }

  ObjectRef &operator=(ObjectRef other) noexcept {
    std::swap(mObject, other.mObject);
    return *this;
  }

  void reset() {
    if (T *object = std::exchange(mObject, nullptr)) object->release();
  }

  T *get() const { return mObject; }
  T *operator->() const { return mObject; }
  T &operator*() const { return *mObject; }
  explicit operator bool() const { return mObject != nullptr; }

 private:
  T *mObject = nullptr;
};

// Creates a reference-counted object owned by the returned reference.
template <typename T, typename... Args>
ObjectRef<T> makeObject(Args &&...args) {
  return ObjectRef<T>(new T(std::forward<Args>(args)...));
}

}  // namespace vesk
