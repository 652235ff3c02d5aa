// Screen-sized images come with all their memory mapped in, whatever their size against the huge
// pages it is mapped in by, so that nothing faults in as they are first drawn.
#include "platform/LargeImage.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace vesk {
namespace {

// How many of the pages under the image's pixels are not in memory.
std::size_t pagesMissing(const QImage &image) {
  const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(image.constBits()) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(image.constBits()) + std::uintptr_t(image.sizeInBytes());
  std::vector<unsigned char> resident((end - begin + page - 1) / page);
  EXPECT_EQ(mincore(reinterpret_cast<void *>(begin), end - begin, resident.data()), 0);
  std::size_t missing = 0;
  for (const unsigned char flags : resident) missing += (flags & 1) == 0;
  return missing;
}

TEST(LargeImage, ComesWithEveryPageMappedIn) {
  // The kernels that cannot map memory in ahead leave it to fault in as it is used.
  void *probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
  const bool populates = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
  munmap(probe, 4096);
  if (!populates) GTEST_SKIP() << "this kernel does not map memory in ahead";

  // Less than a huge page, a few and a part, and a 4K display's.
  test::forEachRow({QSize(300, 200), QSize(1921, 1083), QSize(3840, 2160)}, [&](const QSize size) {
    const QImage image = LargeImage::create(size, QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(image.size(), size);
    EXPECT_EQ(pagesMissing(image), 0u) << size.width() << "x" << size.height();
  });
}

}  // namespace
}  // namespace vesk
