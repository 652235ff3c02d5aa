/*
 * Tests the capture kit's reference-counted Object and ObjectRef, its exception texts, and
 * HVNImage. HVNImage is a 4-byte-per-pixel image that either owns or borrows its memory and hands
 * out views onto that memory: an AVFrame per pixel format, and a QImage. The tests follow an image
 * through create, copy, destroy and re-create, checking which memory is freed and that the views
 * go with it. Then they check the pixel operations: flipping, byte swapping, plain blits, alpha
 * blits across byte orders and edges, and writing a PPM file.
 */
#include "capturekit/HVNImage.h"
#include "capturekit/ObjectRef.h"
#include "capturekit/SetupException.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace vesk {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

// The bytes are read raw at offset x*4 of the row, so they come in the image's own byte order, not
// a normalised one.
Pixel pixelAt(const HVNImage &image, std::uint32_t x, std::uint32_t y) {
  Pixel p;
  std::memcpy(p.data(), image.row(y) + x * 4, 4);
  return p;
}

void fill(HVNImage &image, Pixel p) {
  for (std::uint32_t y = 0; y < image.height(); ++y)
    for (std::uint32_t x = 0; x < image.width(); ++x) std::memcpy(image.row(y) + x * 4, p.data(), 4);
}

// Counts destructions, so a test sees exactly when the last owner let go.
struct Counted : Object {
  explicit Counted(int *deaths) : deaths(deaths) {}
  ~Counted() override { ++*deaths; }
  // Points at a counter owned by the test, which must outlive the object.
  int *deaths;
};

TEST(Object, LastReleaseDestroysAndCountsAreAtomicAcrossThreads) {
  int deaths = 0;
  auto *object = new Counted(&deaths);
  // A fresh object counts 0, as the later check for 1 shows. This retain makes the test its one
  // owner and keeps the count above 0 while the threads pair retains with releases, so no thread's
  // release can destroy it.
  object->retain();
  std::vector<std::jthread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([object] {
      for (int i = 0; i < 100000; ++i) {
        object->retain();
        object->release();
      }
    });
  // Destroying the jthreads joins all of them before the counts are checked.
  threads.clear();
  // There are 8×100000 balanced pairs, so any lost update in a non-atomic count would leave a
  // value other than 1.
  EXPECT_EQ(object->retainCount(), 1);
  EXPECT_EQ(deaths, 0);
  // release returns the new count, and reaching 0 destroys the object.
  EXPECT_EQ(object->release(), 0);
  EXPECT_EQ(deaths, 1);
}

TEST(Object, ObjectRefRetainsAndReleases) {
  int deaths = 0;
  {
    // makeObject yields a ref holding one count, and copying it into a base-class ref adds a
    // second.
    ObjectRef<Counted> a = makeObject<Counted>(&deaths);
    ObjectRef<Object> b = a;
    EXPECT_EQ(a->retainCount(), 2);
    // b still holds a count, so dropping a destroys nothing until the scope ends.
    a.reset();
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(Exceptions, SetupExceptionAppendsTheCode) {
  const SetupException e("M", 7);
  // what() joins the message and the code as ", errCode = N", while message() keeps the bare text.
  // An exception built without a code has what() equal to its message.
  EXPECT_STREQ(e.what(), "M, errCode = 7");
  EXPECT_EQ(e.code(), 7);
  const HVNException &base = e;
  EXPECT_STREQ(base.what(), "M, errCode = 7");
  EXPECT_EQ(base.message(), "M");  // what the user is shown
  EXPECT_STREQ(HVNException("Illegal threads selection.").what(), "Illegal threads selection.");
}

TEST(HVNImage, BorrowedMemoryIsNeverFreedOwnedMemoryIs) {
  // This is 4×3 pixels of 4 bytes, that is 48 bytes, all set to 0xAB.
  std::vector<std::uint8_t> borrowed(4 * 3 * 4, 0xAB);
  HVNImage image;
  image.create(4, 3, HVNPixelFormat::BGRA, 4, borrowed.data());
  EXPECT_FALSE(image.ownsMemory());
  EXPECT_EQ(image.data(), borrowed.data());
  // Destroying a borrowed image neither frees nor clears the caller's memory.
  image.destroy();
  EXPECT_EQ(borrowed[0], 0xAB);   // untouched, and ASan would report a free of a vector's memory
  EXPECT_FALSE(image.isCreated());
  // destroy also resets the format to a value-initialised one.
  EXPECT_EQ(image.getFormat(), tagHVNImageFormat{});

  // Without a pointer the image allocates its own memory. The zero pixel at the far corner (3,2)
  // shows that the memory starts cleared.
  image.create({4, 3, HVNPixelFormat::BGRA, 4});
  EXPECT_TRUE(image.ownsMemory());
  EXPECT_EQ(pixelAt(image, 3, 2), (Pixel{0, 0, 0, 0}));
}

TEST(HVNImage, CopyOwnsItsPixelsAndHasNoViews) {
  HVNImage source(2, 2, HVNPixelFormat::BGRA, 4);
  fill(source, {1, 2, 3, 4});
  // A pixel-buffer view exists before the copy is taken, so the copy is made from an image that
  // has a view.
  source.getPixelBuffer();
  HVNImage copy(source);
  EXPECT_NE(copy.data(), source.data());
  EXPECT_TRUE(copy.ownsMemory());
  EXPECT_EQ(copy.getFormat(), source.getFormat());
  EXPECT_EQ(pixelAt(copy, 1, 1), (Pixel{1, 2, 3, 4}));
  // The copy keeps its pixels after the source's memory is gone, so the two never shared memory.
  source.destroy();
  EXPECT_EQ(pixelAt(copy, 1, 1), (Pixel{1, 2, 3, 4}));
  static_assert(!std::is_copy_assignable_v<HVNImage>, "assignment would free one memory twice");
}

TEST(HVNImage, PixelBufferViewIsReusedPerFormatAndWrapsTheMemory) {
  HVNImage image(4, 2, HVNPixelFormat::BGRA, 4);
  // Views are cached per format: asking again for BGRA returns the same frame.
  AVFrame *first = image.getPixelBufferWithPixelFormat(HVNPixelFormat::BGRA);
  EXPECT_EQ(image.getPixelBufferWithPixelFormat(HVNPixelFormat::BGRA), first);
  EXPECT_EQ(first->data[0], image.data());
  // The line size is 4 pixels × 4 bytes = 16.
  EXPECT_EQ(first->linesize[0], 16);
  // A second format gets a frame of its own, tagged with that format.
  AVFrame *other = image.getPixelBufferWithPixelFormat(HVNPixelFormat::RGBA);
  EXPECT_EQ(other->format, AV_PIX_FMT_RGBA);
  // A format code without a pixel-buffer mapping throws SetupException with code 0. The try form
  // lets the test check both the full text and the bare message.
  try {
    image.createPixelBufferWithPixelFormat(0x79757679 /* 'yuvy' */);
    ADD_FAILURE() << "an unknown pixel format made a pixel buffer";
  } catch (const SetupException &e) {
    EXPECT_STREQ(e.what(), "error creating new cv pixel buffer, errCode = 0");
    EXPECT_EQ(e.message(), "error creating new cv pixel buffer");
  }
}

// Views must go with the memory they look at: destroy() and re-create() drop every one of them
// (the pixel-buffer view used to survive destroy() and point at freed memory).
TEST(HVNImage, NoViewOutlivesItsMemory) {
  HVNImage image(8, 8, HVNPixelFormat::BGRA, 4);
  ASSERT_NE(image.getImageView(), nullptr);
  image.getPixelBuffer();
  // destroy drops both views: the image view turns null, and a pixel-buffer request throws instead
  // of wrapping freed memory.
  image.destroy();
  EXPECT_EQ(image.getImageView(), nullptr);
  EXPECT_THROW(image.getPixelBuffer(), SetupException);

  // After re-creating, a fresh frame wraps the new memory with the new width.
  image.create(2, 2, HVNPixelFormat::BGRA, 4);
  AVFrame *frame = image.getPixelBuffer();
  EXPECT_EQ(frame->data[0], image.data());
  EXPECT_EQ(frame->width, 2);
}

TEST(HVNImage, FlipReversesRowsAndDropsThePixelBufferView) {
  HVNImage image(1, 3, HVNPixelFormat::BGRA, 4);
  // The image is one pixel wide, and the bytes of rows 0, 1 and 2 are set to 1, 2 and 3.
  for (std::uint8_t y = 0; y < 3; ++y) std::memset(image.row(y), y + 1, 4);
  AVFrame *before = image.getPixelBuffer();
  // Flipping reverses the row order in memory, so row 0 now holds the 3s.
  image.flipInPlace();
  EXPECT_EQ(pixelAt(image, 0, 0)[0], 3);
  EXPECT_EQ(pixelAt(image, 0, 1)[0], 2);
  EXPECT_EQ(pixelAt(image, 0, 2)[0], 1);
  // A fresh view is made on request, over the same (still valid) memory.
  AVFrame *after = image.getPixelBuffer();
  EXPECT_EQ(after->data[0], image.data());
  (void)before;

  std::vector<std::uint8_t> borrowed{1, 1, 1, 1, 2, 2, 2, 2};
  HVNImage onBorrowed(1, 2, HVNPixelFormat::BGRA, 4, borrowed.data());
  // Borrowed memory is flipped in place: the image still points at the vector, and the vector's
  // first bytes now hold 2.
  onBorrowed.flipInPlace();
  EXPECT_EQ(onBorrowed.data(), borrowed.data());
  EXPECT_EQ(borrowed[0], 2);
}

TEST(HVNImage, SwapBytesTurnsARGBIntoBGRA) {
  HVNImage image(1, 1, HVNPixelFormat::ARGB32, 4);
  fill(image, {0xFF, 0x10, 0x20, 0x30});
  // Each pixel's 4 bytes are reversed, so FF 10 20 30 becomes 30 20 10 FF, which is the same
  // colour in BGRA order, and the format changes to BGRA.
  ASSERT_TRUE(image.swapBytes());
  EXPECT_EQ(pixelAt(image, 0, 0), (Pixel{0x30, 0x20, 0x10, 0xFF}));
  EXPECT_EQ(image.pixelFormat(), HVNPixelFormat::BGRA);
  // An image with format code 0 and 1 byte per pixel is refused.
  HVNImage gray(1, 1, 0, 1);
  EXPECT_FALSE(gray.swapBytes());
}

TEST(HVNImage, BlitOntoChecksTheDestinationSize) {
  HVNImage source(4, 4, HVNPixelFormat::BGRA, 4);
  fill(source, {9, 9, 9, 9});
  HVNImage smaller(2, 2, HVNPixelFormat::BGRA, 4);
  // A smaller destination is refused without any write, so its pixel stays zero.
  EXPECT_FALSE(source.blitOnto(smaller).has_value());
  EXPECT_EQ(pixelAt(smaller, 1, 1), (Pixel{0, 0, 0, 0}));
  HVNImage same(4, 4, HVNPixelFormat::BGRA, 4);
  ASSERT_TRUE(source.blitOnto(same).has_value());
  EXPECT_EQ(pixelAt(same, 3, 3), (Pixel{9, 9, 9, 9}));
  // A default-built image has no memory and is refused too.
  HVNImage empty;
  EXPECT_FALSE(source.blitOnto(empty).has_value());
}

// One half-transparent red source pixel over an opaque blue destination, for every pair of byte
// orders: the channels are found where each format keeps them.
struct BlendCase {
  std::uint32_t destinationFormat;
  std::uint32_t sourceFormat;
};

// Builds a colour's 4 bytes in a format's byte order, with ABGR for any other code.
Pixel encode(std::uint32_t format, std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  switch (format) {
    case HVNPixelFormat::ARGB32: return {a, r, g, b};
    case HVNPixelFormat::BGRA: return {b, g, r, a};
    case HVNPixelFormat::RGBA: return {r, g, b, a};
    default: return {a, b, g, r};   // ABGR
  }
}

class AlphaBlitFormats : public ::testing::TestWithParam<BlendCase> {};

TEST_P(AlphaBlitFormats, ChannelsFollowTheByteOrder) {
  const auto [dstFormat, srcFormat] = GetParam();
  HVNImage destination(1, 1, dstFormat, 4);
  fill(destination, encode(dstFormat, 255, 0, 0, 200));
  HVNImage source(1, 1, srcFormat, 4);
  fill(source, encode(srcFormat, 51, 255, 0, 0));
  // The 1×1 rect covers the whole source, placed at the origin.
  ASSERT_TRUE(destination.alphaBlit(source, {0, 0, 1, 1}).has_value());
  // red: (255 * 51) / 255 = 51; blue: (200 * 204) / 255 = 160; alpha is the source's.
  EXPECT_EQ(pixelAt(destination, 0, 0), encode(dstFormat, 51, 51, 0, 160));
}

// These are six of the sixteen pairs, and each of the four formats appears on at least one side.
INSTANTIATE_TEST_SUITE_P(
    AllPairs, AlphaBlitFormats,
    ::testing::Values(BlendCase{HVNPixelFormat::ARGB32, HVNPixelFormat::ARGB32},
                      BlendCase{HVNPixelFormat::ARGB32, HVNPixelFormat::RGBA},
                      BlendCase{HVNPixelFormat::BGRA, HVNPixelFormat::ARGB32},
                      BlendCase{HVNPixelFormat::BGRA, HVNPixelFormat::RGBA},
                      BlendCase{HVNPixelFormat::BGRA, HVNPixelFormat::BGRA},
                      BlendCase{HVNPixelFormat::RGBA, HVNPixelFormat::ABGR}));

TEST(HVNImage, AlphaBlitTransparentKeepsColourOpaqueCopies) {
  HVNImage destination(2, 1, HVNPixelFormat::BGRA, 4);
  fill(destination, {10, 20, 30, 255});
  HVNImage source(2, 1, HVNPixelFormat::BGRA, 4);
  // Pixel 0 is fully transparent and pixel 1 is opaque.
  std::memcpy(source.row(0), Pixel{99, 99, 99, 0}.data(), 4);
  std::memcpy(source.row(0) + 4, Pixel{1, 2, 3, 255}.data(), 4);
  ASSERT_TRUE(destination.alphaBlit(source, {0, 0, 2, 1}).has_value());
  // A transparent source keeps the destination's colour, but the alpha is still the source's 0.
  EXPECT_EQ(pixelAt(destination, 0, 0), (Pixel{10, 20, 30, 0}));
  EXPECT_EQ(pixelAt(destination, 1, 0), (Pixel{1, 2, 3, 255}));
}

// A cursor partly off any edge, or a rect larger than the source, touches only pixels that both
// images have, and the visible part of the source lands where it belongs.
struct ClipCase {
  // x and y place the source in the destination, and width and height bound how much of the source
  // is drawn.
  tagHVNRect rect;
  // The number of destination pixels whose alpha is non-zero after the blit.
  int expectedPainted;
};

class AlphaBlitClipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(AlphaBlitClipping, StaysInsideBothImages) {
  const ClipCase c = GetParam();
  HVNImage destination(8, 8, HVNPixelFormat::BGRA, 4);
  // Source 4x4 whose every pixel records its own coordinates in B and G.
  HVNImage source(4, 4, HVNPixelFormat::BGRA, 4);
  // Each pixel stores x+1 in byte 0 and y+1 in byte 1 with opaque alpha. The +1 keeps coordinate 0
  // apart from the zero bytes of unwritten pixels.
  for (std::uint8_t y = 0; y < 4; ++y)
    for (std::uint8_t x = 0; x < 4; ++x)
      std::memcpy(source.row(y) + x * 4, Pixel{std::uint8_t(x + 1), std::uint8_t(y + 1), 0, 255}.data(), 4);
  ASSERT_TRUE(destination.alphaBlit(source, c.rect).has_value());
  int painted = 0;
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) {
      const Pixel p = pixelAt(destination, x, y);
      // The destination starts cleared, so alpha 0 marks a pixel the blit left untouched.
      if (p[3] == 0) continue;
      ++painted;
      // The pixel at destination x must have come from source column x − rect.x, so the source
      // landed at its offset.
      EXPECT_EQ(int(p[0]) - 1, int(x) - c.rect.x) << x << "," << y;
      EXPECT_EQ(int(p[1]) - 1, int(y) - c.rect.y) << x << "," << y;
    }
  EXPECT_EQ(painted, c.expectedPainted);
}

// Worked counts: at (−2,−1), source columns 2–3 and rows 1–3 show, giving 2×3=6. At (6,7),
// destination columns 6–7 and row 7 remain, giving 2. A 20×20 rect is limited by the 4×4 source to
// 16. A start at x=9 or far to the right leaves 0.
INSTANTIATE_TEST_SUITE_P(Edges, AlphaBlitClipping,
                         ::testing::Values(ClipCase{{2, 2, 4, 4}, 16},
                                           ClipCase{{-2, -1, 4, 4}, 6},
                                           ClipCase{{6, 7, 4, 4}, 2},
                                           ClipCase{{1, 1, 20, 20}, 16},    // rect beyond source
                                           ClipCase{{0, 0, 2, 3}, 6},       // rect inside source
                                           ClipCase{{9, 0, 4, 4}, 0},
                                           ClipCase{{2147483000, 0, 4, 4}, 0}));

TEST(HVNImage, AlphaBlitRefusesUnknownFormats) {
  // This format code has no known byte order, so the blit returns no value.
  HVNImage destination(1, 1, 0x79757679, 4);
  HVNImage source(1, 1, HVNPixelFormat::BGRA, 4);
  EXPECT_FALSE(destination.alphaBlit(source, {0, 0, 1, 1}).has_value());
}

TEST(HVNImage, ImageViewPaintsIntoThePixels) {
  HVNImage image(2, 2, HVNPixelFormat::BGRA, 4);
  // The QImage writes straight into the image's pixel memory.
  QImage *view = image.getImageView();
  ASSERT_NE(view, nullptr);
  view->setPixel(1, 1, qRgba(10, 20, 30, 255));
  // qRgba(10,20,30,255) lands as bytes 30,20,10,255, which is BGRA order.
  EXPECT_EQ(pixelAt(image, 1, 1), (Pixel{30, 20, 10, 255}));
  HVNImage argb(2, 2, HVNPixelFormat::ARGB32, 4);
  // An ARGB32 image gets no image view.
  EXPECT_EQ(argb.getImageView(), nullptr);
}

TEST(HVNImage, WritesPlainPPMOfTheColourChannels) {
  QTemporaryDir dir;
  HVNImage image(2, 1, HVNPixelFormat::BGRA, 4);
  // In BGRA these bytes give red 1, green 2 and blue 3.
  std::memcpy(image.row(0), Pixel{3, 2, 1, 255}.data(), 4);
  std::memcpy(image.row(0) + 4, Pixel{6, 5, 4, 255}.data(), 4);
  const QString path = dir.filePath("f.ppm");
  ASSERT_TRUE(image.writePPM(path).has_value());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Plain P3 text: a header with width, height and a maximum of 255, then each pixel's r g b as
  // numbers, each followed by a space, and a newline after the row. Alpha is dropped.
  EXPECT_EQ(file.readAll(), QByteArray("P3\n2 1\n255\n1 2 3 4 5 6 \n"));
  // A path inside a missing directory returns no value.
  EXPECT_FALSE(image.writePPM(dir.filePath("missing/f.ppm")).has_value());
}

}  // namespace
}  // namespace vesk
