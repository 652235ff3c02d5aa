#include "platform/LargeImage.h"

#include <sys/mman.h>

#include <cstddef>
#include <limits>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace vesk::LargeImage {

namespace {

struct Mapping {
  void *address = nullptr;
  std::size_t bytes = 0;
};

void unmap(void *info) {
  auto *mapping = static_cast<Mapping *>(info);
  munmap(mapping->address, mapping->bytes);
  delete mapping;
}

}  // namespace

QImage create(QSize size, QImage::Format format) {
  if (size.isEmpty()) return {};
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
  const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
  if (bytesPerLine > std::numeric_limits<int>::max()) return {};
  void *address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (address == MAP_FAILED) return {};
  madvise(address, bytes, MADV_HUGEPAGE);
  madvise(address, bytes, MADV_POPULATE_WRITE);   // older kernels refuse it: pages then fault in as used
  auto *mapping = new Mapping{address, bytes};
  QImage image(static_cast<uchar *>(address), size.width(), size.height(), bytesPerLine, format, unmap, mapping);
  if (image.isNull()) {
    unmap(mapping);
    return {};
  }
  return image;
}

}  // namespace vesk::LargeImage
