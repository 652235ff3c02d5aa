// The parallel PNG writer: its files decode to the very pixels it was given, at any size and
// thread count, and a write that cannot finish leaves nothing behind.
#include "platform/PngWriter.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace vesk {
namespace {

// Builds a reproducible test image from a fixed seed, writing each row as raw quint32 values, so
// it is only meant for 32-bit-per-pixel formats such as RGB32 and ARGB32.
QImage noise(QSize size, QImage::Format format, quint32 seed) {
  QImage image(size, format);
  QRandomGenerator random(seed);
  for (int y = 0; y < size.height(); ++y) {
    auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
    // Pixel (20, 40) gives 20/16 + 40/16 = 3, and 3 % 3 == 0, so it gets random noise; (0, 16)
    // gives 1, so it gets the gradient colour qRgba(0, 16, 128, 255).
    for (int x = 0; x < size.width(); ++x) {
      // Smooth areas and noise, as screens have both.
      row[x] = (x / 16 + y / 16) % 3 == 0 ? random.generate() : qRgba(x & 0xff, y & 0xff, 128, 255);
    }
  }
  return image;
}

// Pixel by pixel (a decoded PNG also carries its colour space, which QImage's == compares).
bool samePixels(const QImage &a, const QImage &b) {
  // Sizes are compared first so that the loops below never read outside b.
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

// One parameter row: an image size and the thread count handed to the encoder.
struct RoundTrip {
  QSize size;
  int threads;
};

class PngRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PngRoundTrip, OpaqueImagesDecodeToTheSamePixels) {
  const QImage image = noise(GetParam().size, QImage::Format_RGB32, 7);
  const auto png = PngWriter::encode(image, {.compressionLevel = 6, .threads = GetParam().threads});
  ASSERT_TRUE(png) << qPrintable(png.error());
  const QImage decoded = QImage::fromData(*png, "PNG");
  ASSERT_FALSE(decoded.isNull());
  EXPECT_FALSE(decoded.hasAlphaChannel());
  // The decoded image is converted back to RGB32 before comparing, because Qt may decode it into a
  // different format.
  EXPECT_TRUE(samePixels(decoded.convertToFormat(QImage::Format_RGB32), image));
  // The sRGB tag is checked twice: as the colour space Qt decodes and as a chunk name in the
  // bytes.
  EXPECT_EQ(decoded.colorSpace(), QColorSpace(QColorSpace::SRgb));
  EXPECT_TRUE(png->contains("sRGB"));
}

// One pixel, odd sizes, and wide and tall images, with the same 1000×301 image encoded with 8
// threads and with 1.
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(RoundTrip{{1, 1}, 0}, RoundTrip{{7, 3}, 0}, RoundTrip{{640, 31}, 8},
                                           RoundTrip{{1000, 301}, 8}, RoundTrip{{1000, 301}, 1},
                                           RoundTrip{{333, 1024}, 5}));

TEST(PngWriter, TransparentImagesKeepStraightAlpha) {
  QImage image = noise({300, 200}, QImage::Format_ARGB32, 3);
  // A fully transparent pixel and a half-transparent one: straight alpha keeps the colour at alpha
  // 128, while at alpha 0 only the alpha is checked.
  image.setPixel(5, 5, qRgba(10, 20, 30, 0));
  image.setPixel(6, 5, qRgba(200, 100, 50, 128));
  const auto png = PngWriter::encode(image);
  ASSERT_TRUE(png);
  const QImage decoded = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(decoded.pixel(6, 5), qRgba(200, 100, 50, 128));
  EXPECT_EQ(qAlpha(decoded.pixel(5, 5)), 0);
  EXPECT_TRUE(samePixels(decoded, image.convertToFormat(QImage::Format_ARGB32)));
}

TEST(PngWriter, EmptyImageIsAnError) {
  EXPECT_FALSE(PngWriter::encode(QImage()));
}

TEST(PngWriter, WritesPrivateFilesAtomically) {
  QTemporaryDir dir;
  const QString path = dir.filePath("shot.png");
  ASSERT_TRUE(PngWriter::writeFile(path, noise({64, 64}, QImage::Format_RGB32, 1)));
  EXPECT_EQ(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  EXPECT_EQ(QImage(path).size(), QSize(64, 64));
}

TEST(PngWriter, FullDiskLeavesNoPartialFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("shot.png");
  // A file-size limit fails the write part-way, as a full disk does.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  // The old limit is saved for restoring; SIGXFSZ is ignored above, so passing the 4096-byte cap
  // fails the write instead of ending the process.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto written = PngWriter::writeFile(path, noise({800, 600}, QImage::Format_RGB32, 2));
  // The limit and the handler are restored before any expectation runs.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  // Hidden files are listed too, so any temporary file left behind would be caught.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace vesk
