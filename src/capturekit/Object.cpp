#include "capturekit/Object.h"

namespace vesk {

void Object::retain() const { mCount.fetch_add(1, std::memory_order_relaxed); }

std::int32_t Object::release() const {
  // acq_rel: the thread that deletes sees every write the other owners made before releasing.
  const std::int32_t count = mCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count <= 0) {
    delete this;
    return 0;
  }
  return count;
}

}  // namespace vesk
