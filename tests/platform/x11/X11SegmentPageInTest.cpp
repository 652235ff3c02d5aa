// The X server's reading of a window's backing store, found among the ids Qt's connection handed
// out while the store was sized, on a real X server: found for a new store; with nothing new made
// nothing is read and the memory is left as it is, told apart (not found: shared memory, which
// the warm-up reports as a broken rule) from memory the program does not share with the server.
#include "platform/X11SegmentPageIn.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>


namespace vesk {
namespace {

class SegmentPageIn : public ::testing::Test {
 protected:
  const QSize mSize{1100, 700};
  QWidget mWindow;

  void SetUp() override {
    mWindow.resize(mSize);
    mWindow.winId();
  }

  QImage *storeImage() {
    QPaintDevice *device = mWindow.backingStore()->paintDevice();
    return device != nullptr && device->devType() == QInternal::Image
               ? static_cast<QImage *>(device)
               : nullptr;
  }

  // What pageIn() says about the store's memory; its second pixel (where the mark goes) before the
  // reading in `before`.
  std::expected<void, X11SegmentPageIn::Error> pageInStore(const X11SegmentPageIn &pageIn,
                                                           QRgb *before = nullptr) {
    QImage *image = storeImage();
    if (image == nullptr) return std::unexpected(X11SegmentPageIn::Error{{}, "no image"});
    uchar *pixels = const_cast<uchar *>(std::as_const(*image).constBits());
    if (before != nullptr) *before = image->pixel(1, 0);
    return pageIn.pageIn(pixels, image->size(), std::size_t(image->bytesPerLine()), {});
  }
};

TEST_F(SegmentPageIn, ReadsTheSegmentMadeForANewBackingStore) {
  X11SegmentPageIn pageIn;
  mWindow.backingStore()->resize(mSize);
  pageIn.madeSegment();
  ASSERT_NE(storeImage(), nullptr);
  const auto read = pageInStore(pageIn);
  EXPECT_TRUE(read.has_value()) << read.error().text.toStdString();
}

// A store already at its size makes no segment; nor does a bracket around nothing.
TEST_F(SegmentPageIn, WithNoNewSegmentReadsNothingAndLeavesTheMemory) {
  mWindow.backingStore()->resize(mSize);
  ASSERT_NE(storeImage(), nullptr);
  storeImage()->fill(0xff123456);
  for (const bool resize : {true, false}) {
    SCOPED_TRACE(resize ? "store resized to its size" : "nothing made");
    X11SegmentPageIn pageIn;
    if (resize) mWindow.backingStore()->resize(mSize);
    pageIn.madeSegment();
    QRgb before = 0;
    const auto read = pageInStore(pageIn, &before);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, X11SegmentPageIn::Error::Kind::NotFound);
    EXPECT_EQ(before, 0xff123456u);
    EXPECT_EQ(storeImage()->pixel(1, 0), before);
  }
}

// Memory of the program's own, as Qt draws into where the server has no shared memory for it.
TEST_F(SegmentPageIn, MemoryNotSharedWithTheServerIsNotLookedFor) {
  X11SegmentPageIn pageIn;
  mWindow.backingStore()->resize(mSize);
  pageIn.madeSegment();
  QImage own(mSize, QImage::Format_RGB32);
  own.fill(0xff123456);
  const auto read = pageIn.pageIn(own.bits(), own.size(), std::size_t(own.bytesPerLine()), {});
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind, X11SegmentPageIn::Error::Kind::NotShared);
  EXPECT_EQ(own.pixel(1, 0), 0xff123456u);
}

}  // namespace
}  // namespace vesk
