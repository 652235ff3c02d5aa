/*
 * Tests the clipboard result types, which put a text or a PNG image on the clipboard when
 * handleResult runs on a worker thread. Empty text, a missing key or an unreadable image file must
 * leave the earlier clipboard text untouched. runOnWorker starts the work on a jthread, and
 * waitUntil keeps this thread serving events until the work reports it is done.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "sharing/ClipboardImageResultType.h"
#include "sharing/ClipboardStringResultType.h"
#include "support/sharing/ShareNotificationRecorder.h"

namespace vesk {
namespace {

using test::ShareNotificationRecorder;

// Runs `work` on a thread of its own, as a share thread would, serving the GUI thread meanwhile.
void runOnWorker(const std::function<void()> &work) {
  // Atomic because the worker sets it while this thread polls it.
  std::atomic<bool> done = false;
  // The jthread joins when it goes out of scope, so the function cannot return while the work
  // still uses the caller's references, even if the wait fails.
  std::jthread worker([&] {
    work();
    done = true;
  });
  // A failed ASSERT here only returns from runOnWorker, so the calling test goes on to its own
  // checks.
  ASSERT_TRUE(test::waitUntil([&] { return done.load(); }));
}

// A transparent 16 by 8 image with one opaque pixel per column at row x % 8, so column 9 lights
// row 1. Comparing it after a PNG round trip checks both alpha and pixel positions.
QImage testImage() {
  QImage image(16, 8, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int x = 0; x < 16; ++x) image.setPixel(x, x % 8, qRgba(200, 30, 10, 255));
  return image;
}

TEST(ClipboardStringResultTypeTest, WritesTheTextFromAShareThread) {
  QGuiApplication::clipboard()->setText("before");
  ClipboardStringResultType result;
  // The path contains a space and must reach the clipboard unchanged.
  runOnWorker([&] { result.handleResult({{"clipboardContents", "/home/me/Desktop/a b.png"}}); });
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "/home/me/Desktop/a b.png");
}

TEST(ClipboardStringResultTypeTest, EmptyOrMissingTextLeavesTheClipboardAlone) {
  QGuiApplication::clipboard()->setText("before");
  ClipboardStringResultType result;
  runOnWorker([&] {
    result.handleResult({{"clipboardContents", ""}});
    result.handleResult({});
  });
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST(ClipboardImageResultTypeTest, PutsTheImageOnTheClipboardAsPng) {
  QTemporaryDir dir;
  const QString path = dir.filePath("capture.png");
  ASSERT_TRUE(testImage().save(path));
  QGuiApplication::clipboard()->setText("before");
  ClipboardImageResultType result;
  runOnWorker([&] { result.handleResult({{"clipboardContents", path}}); });

  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasFormat("image/png"));
  QImage fromPng;
  ASSERT_TRUE(fromPng.loadFromData(mime->data("image/png"), "PNG"));
  // Converted first because a decoded PNG may come back in another pixel format, which would make
  // an equal picture compare unequal.
  EXPECT_EQ(fromPng.convertToFormat(QImage::Format_ARGB32), testImage());
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32),
            testImage());
}

// Covers a file that exists but is not an image and a path that does not exist; neither may
// replace the "before" text.
TEST(ClipboardImageResultTypeTest, UnreadableFileLeavesTheClipboardAlone) {
  QTemporaryDir dir;
  QFile notAnImage(dir.filePath("capture.png"));
  ASSERT_TRUE(notAnImage.open(QIODevice::WriteOnly));
  notAnImage.write("not a png");
  notAnImage.close();
  QGuiApplication::clipboard()->setText("before");
  ClipboardImageResultType result;
  runOnWorker([&] {
    result.handleResult({{"clipboardContents", notAnImage.fileName()}});
    result.handleResult({{"clipboardContents", dir.filePath("missing.png")}});
  });
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

}  // namespace
}  // namespace vesk
