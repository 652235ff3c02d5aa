#include "platform/LargeImage.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace vesk::LargeImage {

namespace {

// A huge page: where the kernel gives them, one fault maps 2 MB.
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;

// Maps the memory in ahead of its use. The kernel holds the process's address-space lock while it
// maps a range in for madvise, and every other thread that grows or shrinks its memory meanwhile
// (a malloc taking more heap, an image freed) waits for the whole range: for a 4K image on a
// worker, some 100 ms of the GUI thread. A page fault takes only its own mapping's lock, so the
// huge pages, which hold the time, are faulted in by one write each; the rest (the ends, or every
// page where there are no huge pages) is mapped a huge page's length at a time, the lock let go
// between steps.
void populate(void *address, std::size_t bytes) {
  const auto begin = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t end = begin + bytes;
  for (std::uintptr_t at = (begin + kHugePage - 1) & ~(kHugePage - 1); at + kHugePage <= end;
       at += kHugePage)
    *reinterpret_cast<volatile unsigned char *>(at) = 0;
  for (std::uintptr_t at = begin; at < end;) {
    const std::uintptr_t next = std::min(end, (at + kHugePage) & ~(kHugePage - 1));
    // Older kernels refuse it: the pages then fault in as used.
    if (madvise(reinterpret_cast<void *>(at), next - at, MADV_POPULATE_WRITE) != 0) return;
    at = next;
  }
}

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
  populate(address, bytes);
  auto *mapping = new Mapping{address, bytes};
  QImage image(static_cast<uchar *>(address), size.width(), size.height(), bytesPerLine, format, unmap, mapping);
  if (image.isNull()) {
    unmap(mapping);
    return {};
  }
  return image;
}

}  // namespace vesk::LargeImage
