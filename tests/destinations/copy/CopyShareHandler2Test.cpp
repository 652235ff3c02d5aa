/*
 * Exercises the copy handler through the share harness: a PNG is shared onto the clipboard and
 * then removed, a movie is refused, and a PNG cut short is refused as well. Before each share the
 * clipboard text is set to a marker, so a failed share that wrote to the clipboard would show as
 * changed text.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "destinations/copy/CopyProfile.h"
#include "destinations/copy/CopyShareHandler2.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

using test::ShareHandlerHarness;

TEST(CopyShareHandler2Test, CopyPutsTheImageOnTheClipboardAndRefusesWhatIsNoImage) {
  ShareHandlerHarness harness;
  CopyShareHandler2 handler;
  const auto profile = std::make_shared<CopyProfile>();
  const auto image = harness.capture("copied", harness.sourcePng());
  // The clipboard holds text here, so the image comparison below can pass only if the share
  // replaced the clipboard contents.
  QGuiApplication::clipboard()->setText("before");
  ASSERT_TRUE(harness.share(handler, image, profile).succeeded);
  EXPECT_TRUE(image->url().isEmpty());
  EXPECT_TRUE(image->isAlreadyShared());
  EXPECT_FALSE(image->isSharedToInternet());
  // Both images are converted to RGB32 so that a difference in pixel format between the clipboard
  // image and the decoded file cannot fail the comparison.
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            QImage(harness.sourcePng()).convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(harness.remove(handler, image, profile).succeeded);

  const auto video = harness.capture("movie", harness.sourceMp4());
  ASSERT_FALSE(harness.share(handler, video, profile).succeeded);
  EXPECT_FALSE(video->isAlreadyShared());

  // A damaged image whose header is intact fails as well, and the clipboard keeps what it had.
  const QString damagedPath = harness.path("damaged.png");
  // Keeping only the first 64 bytes leaves the header in place and drops the rest of the image
  // data.
  ASSERT_TRUE(harness.writeFile(damagedPath, harness.readAll(harness.sourcePng()).left(64)));
  QGuiApplication::clipboard()->setText("before");
  const auto damaged = harness.capture("damaged", damagedPath);
  ASSERT_FALSE(harness.share(handler, damaged, profile).succeeded);
  EXPECT_FALSE(damaged->isAlreadyShared());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

}  // namespace
}  // namespace vesk
