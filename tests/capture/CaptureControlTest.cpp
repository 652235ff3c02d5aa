// The capture control's still-image road without an X server: a display whose grab fails keeps its
// slot, empty regions cancel, the image is named and written only once it is chosen, a failed
// write is an error with no file, the frozen displays are dropped when the selection ends, and a
// display change cancels the selection; a late fade-out ends only its own selection.
#include "capture/CaptureControl.h"

#include "support/TableRows.h"
#include "support/Wait.h"
#include "widgets/ToolPaletteWindow.h"

#include <QAbstractAnimation>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// Takes the control's results and names its files in a folder of its own.
struct RecordingController : CaptureControlProtocol, CaptureFileNamer {
  std::vector<CaptureResult> results;
  int names = 0;
  QTemporaryDir dir;
  std::expected<QString, CaptureError> nextImage = dir.filePath("capture.png");

  void captureFinished(const CaptureResult &result) override { results.push_back(result); }
  std::expected<QString, CaptureError> imageFilePath() override {
    ++names;
    return nextImage;
  }
  std::expected<QString, CaptureError> videoFilePath(const QString &format) override {
    ++names;
    return dir.filePath("capture." + format);
  }
  int cancels() const {
    return int(std::count_if(results.begin(), results.end(),
                             [](const CaptureResult &r) { return r.kind == CaptureResult::Kind::Cancelled; }));
  }
};

// The animations' clock, held back as a busy GUI thread holds it: time moves only when told.
class HeldAnimationClock : public QAnimationDriver {
 public:
  HeldAnimationClock() { install(); }
  ~HeldAnimationClock() override { uninstall(); }
  qint64 elapsed() const override { return mNow; }
  void runFor(qint64 ms) {
    for (qint64 end = mNow + ms; mNow < end;) {
      mNow += 16;
      QCoreApplication::processEvents();
      advance();
    }
  }

 private:
  qint64 mNow = 0;
};

class Control : public ::testing::Test {
 protected:
  RecordingController parent;
  CaptureControl control{parent, parent};
  void TearDown() override {
    if (control.regionSelectorShowing()) control.captureSelectorCancel();
  }
  // "Capture an Image", and until its result comes (the still's encode may still run).
  void chooseImage() {
    const std::size_t before = parent.results.size();
    control.captureSelectorImage();
    EXPECT_TRUE(vesk::test::waitUntil([&] { return parent.results.size() > before; }, 5000));
  }
  // Selects a region and chooses "Capture an Image"; the one result.
  CaptureResult captureImage() {
    control.doCapture();
    control.regionSelected(QRectF(10, 10, 60, 40));
    chooseImage();
    EXPECT_EQ(parent.results.size(), 1u);
    return parent.results.empty() ? CaptureResult{} : parent.results.back();
  }
};

TEST_F(Control, DisplayWhoseGrabFailedKeepsItsSlot) {
  control.doCapture();
  EXPECT_TRUE(control.regionSelectorShowing());
  const auto &slots = control.regionSelector().arrayScreenImages();
  ASSERT_EQ(slots.size(), control.regionSelector().fullScreenViews().size());
  ASSERT_FALSE(slots.empty());
  EXPECT_FALSE(slots[0].image.has_value()) << "no X server here: the grab fails, the slot stays";
}

TEST_F(Control, EmptyRegionCancelsWithoutThePanel) {
  control.doCapture();
  control.regionSelected(QRectF(100, 100, 0, 50));
  EXPECT_EQ(parent.cancels(), 1);
  EXPECT_EQ(parent.results.size(), 1u);
  EXPECT_FALSE(control.regionSelectorShowing());
  EXPECT_FALSE(control.captureSelector().window()->isVisible());
}

// Nothing is named or written while the panel is up; "Capture an Image" writes the region once.
TEST_F(Control, TheImageIsWrittenOnceItIsChosen) {
  control.doCapture();
  control.regionSelector().setRectCurrentSelection(QRectF(10, 10, 60, 40));
  control.regionSelected(QRectF(10, 10, 60, 40));
  EXPECT_TRUE(control.captureSelector().window()->isVisible());
  EXPECT_EQ(parent.names, 0);
  EXPECT_TRUE(parent.results.empty());

  chooseImage();
  ASSERT_EQ(parent.results.size(), 1u);
  const CaptureResult &result = parent.results.front();
  EXPECT_EQ(result.kind, CaptureResult::Kind::Image);
  EXPECT_EQ(result.rect, QRectF(10, 10, 60, 40));
  EXPECT_TRUE(result.kept) << qPrintable(result.error ? result.error->text : QString());
  EXPECT_EQ(result.file, parent.dir.filePath("capture.png"));
  EXPECT_EQ(QImage(result.file).size(), QSize(60, 40));
  QImage written(result.file);
  written.setColorSpace(result.image.colorSpace());  // the file says sRGB
  EXPECT_EQ(result.image.convertToFormat(QImage::Format_ARGB32), written.convertToFormat(QImage::Format_ARGB32))
      << "the editor opens on the pixels written";
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(result.file.toStdString()).permissions() & perms::all,
            perms::owner_read | perms::owner_write);
  EXPECT_EQ(parent.names, 1);
  EXPECT_TRUE(vesk::test::waitUntil([&] { return !control.regionSelectorShowing(); }, 3000)) << "the fade ends the selection";
  for (const FrozenScreen &slot : control.regionSelector().arrayScreenImages()) EXPECT_FALSE(slot.image);
  EXPECT_FALSE(control.captureSelector().window()->isVisible());
}

// The still is encoded from the release on: a selection changed after its release is written as
// it was last released, and a cancel while the encode runs writes nothing.
TEST_F(Control, TheLastReleasedSelectionIsWrittenAndACancelWritesNothing) {
  control.doCapture();
  control.regionSelected(QRectF(10, 10, 60, 40));
  control.regionSelected(QRectF(20, 20, 30, 25));
  chooseImage();
  ASSERT_EQ(parent.results.size(), 1u);
  EXPECT_TRUE(parent.results.front().kept)
      << qPrintable(parent.results.front().error ? parent.results.front().error->text : QString());
  EXPECT_EQ(QImage(parent.results.front().file).size(), QSize(30, 25));
  EXPECT_TRUE(vesk::test::waitUntil([&] { return !control.regionSelectorShowing(); }, 3000));

  QFile::remove(parent.results.front().file);
  control.doCapture();
  control.regionSelected(QRectF(10, 10, 60, 40));
  control.captureSelectorCancel();
  EXPECT_EQ(parent.cancels(), 1);
  EXPECT_EQ(parent.names, 1);
  EXPECT_TRUE(QDir(parent.dir.path()).entryList(QDir::Files).isEmpty());
}

// An image that cannot be written, or has no name, is an error with no file; the name goes back
// with the result.
TEST_F(Control, AnImageNotWrittenSaysWhy) {
  const struct {
    const char *what;
    std::expected<QString, CaptureError> name;
    bool named;
    CaptureError::Kind kind;
  } cases[] = {
      {"unwritable", QString(), true, CaptureError::Kind::NotWritten},
      {"no name", captureFailure(CaptureError::Kind::NoFile, "the folder is full"), false,
       CaptureError::Kind::NoFile}};
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(c.what);
    parent.results.clear();
    const QString unwritable = parent.dir.filePath("missing-folder/capture.png");
    parent.nextImage = c.named ? std::expected<QString, CaptureError>(unwritable) : c.name;
    const CaptureResult result = captureImage();
    EXPECT_EQ(result.kind, CaptureResult::Kind::Image);
    EXPECT_FALSE(result.kept);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, c.kind);
    EXPECT_FALSE(result.error->text.isEmpty());
    EXPECT_EQ(result.file, c.named ? unwritable : QString());
    if (!c.named) {
      EXPECT_EQ(result.error->text, "the folder is full");
    }
    EXPECT_FALSE(QFile::exists(unwritable));
    EXPECT_TRUE(vesk::test::waitUntil([&] { return !control.regionSelectorShowing(); }, 3000));
  });
  EXPECT_TRUE(QDir(parent.dir.path()).entryList(QDir::Files).isEmpty());
}

// The hot key pressed while the last capture's selection still fades out (late: its animation held
// back) starts a new selection at once, and that fade-out, ending later, leaves the new one be.
TEST_F(Control, ALateFadeOutEndsOnlyItsOwnSelection) {
  HeldAnimationClock clock;
  captureImage();
  ASSERT_TRUE(control.regionSelectorShowing()) << "the fade-out is held back";
  control.doCapture();
  EXPECT_TRUE(control.regionSelectorShowing());
  EXPECT_EQ(parent.results.size(), 1u) << "the hot key ended nothing but the old selection";
  clock.runFor(1000);
  ASSERT_TRUE(control.regionSelectorShowing()) << "the old fade-out ended the new selection";
  for (const BorderlessWindow *window : control.regionSelector().windows()) {
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowOpacity(), 1.0);
  }
  control.regionSelected(QRectF(10, 10, 60, 40));
  chooseImage();
  ASSERT_EQ(parent.results.size(), 2u);
  EXPECT_EQ(parent.results.back().kind, CaptureResult::Kind::Image);
  clock.runFor(1000);
  EXPECT_FALSE(control.regionSelectorShowing()) << "its own fade-out ends the second selection";
}

TEST_F(Control, DisplayChangeCancelsTheSelection) {
  control.doCapture();
  Q_EMIT control.regionSelector().screensChanged();
  EXPECT_EQ(parent.cancels(), 1);
  EXPECT_FALSE(control.regionSelectorShowing());
}

TEST_F(Control, DraggingPutsThePanelAsideAndASecondCaptureWaits) {
  control.doCapture();
  control.regionSelected(QRectF(10, 10, 60, 40));
  ASSERT_TRUE(control.captureSelector().window()->isVisible());
  EXPECT_EQ(control.selectionWillChange(QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
  EXPECT_FALSE(control.captureSelector().window()->isVisible());
  control.doCapture();   // already selecting: nothing happens
  EXPECT_TRUE(control.regionSelectorShowing());
  control.regionSelected(QRectF(10, 10, 60, 40));
  control.captureSelectorRedo();
  EXPECT_TRUE(control.regionSelectorShowing());
  EXPECT_FALSE(control.captureSelector().window()->isVisible());
  EXPECT_EQ(parent.names, 0);
  // Selecting again starts from the window under the pointer, not from the old rectangle.
  EXPECT_TRUE(control.regionSelector().model().windowSelectionMode());
}

}  // namespace
}  // namespace vesk
