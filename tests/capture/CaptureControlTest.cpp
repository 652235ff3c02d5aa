// The capture control's still-image road without an X server: a display whose grab fails keeps its
// slot, empty regions cancel, a failed write is an error with no file, the frozen displays are
// dropped when the selection ends, and a display change cancels the selection.
#include "capture/CaptureControl.h"

#include "support/Wait.h"
#include "widgets/ToolPaletteWindow.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vesk {
namespace {

struct RecordingController : CaptureControlProtocol {
  std::vector<QRectF> selected;
  std::vector<QRectF> images;
  int cancels = 0;
  CaptureControl *control = nullptr;
  void captureRegionSelected(const QRectF &rect) override {
    selected.push_back(rect);
    control->captureImageFromScreenImagesArray(rect);
  }
  void captureImageWithRect(const QRectF &rect) override { images.push_back(rect); }
  void userCanceledSelection() override { ++cancels; }
};

class Control : public ::testing::Test {
 protected:
  RecordingController parent;
  CaptureControl control{parent};
  void SetUp() override { parent.control = &control; }
  void TearDown() override {
    if (control.regionSelectorShowing()) control.captureSelectorCancel();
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
  EXPECT_EQ(parent.cancels, 1);
  EXPECT_TRUE(parent.selected.empty());
  EXPECT_FALSE(control.regionSelectorShowing());
  EXPECT_FALSE(control.captureSelector().window()->isVisible());
}

TEST_F(Control, RegionShowsThePanelAndKeepsThePngUntilTheSelectionEnds) {
  control.doCapture();
  control.regionSelected(QRectF(10, 10, 60, 40));
  ASSERT_EQ(parent.selected.size(), 1u);
  EXPECT_TRUE(control.captureSelector().window()->isVisible());
  EXPECT_TRUE(control.hasCurrentImage());

  QTemporaryDir dir;
  const QString path = dir.filePath("capture.png");
  ASSERT_TRUE(control.saveCurrentImageToFile(path));
  EXPECT_EQ(QImage(path).size(), QSize(60, 40));

  control.captureSelectorImage();
  ASSERT_EQ(parent.images.size(), 1u);
  EXPECT_TRUE(vesk::test::waitUntil([&] { return !control.regionSelectorShowing(); }, 3000)) << "the fade ends the selection";
  EXPECT_FALSE(control.hasCurrentImage());
  for (const FrozenScreen &slot : control.regionSelector().arrayScreenImages()) EXPECT_FALSE(slot.image);
  EXPECT_FALSE(control.captureSelector().window()->isVisible());
}

TEST_F(Control, FailedWriteIsAnErrorAndLeavesNoFile) {
  control.doCapture();
  control.regionSelected(QRectF(10, 10, 60, 40));
  QTemporaryDir dir;
  const QString path = dir.filePath("missing-folder/capture.png");
  EXPECT_FALSE(control.saveCurrentImageToFile(path));
  EXPECT_FALSE(QFile::exists(path));
  control.captureSelectorCancel();
  EXPECT_FALSE(control.saveCurrentImageToFile(dir.filePath("after.png"))) << "nothing kept after the selection";
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Control, DisplayChangeCancelsTheSelection) {
  control.doCapture();
  Q_EMIT control.regionSelector().screensChanged();
  EXPECT_EQ(parent.cancels, 1);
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
  EXPECT_FALSE(control.hasCurrentImage());
  // Selecting again starts from the window under the pointer, not from the old rectangle.
  EXPECT_TRUE(control.regionSelector().model().windowSelectionMode());
}

}  // namespace
}  // namespace vesk
