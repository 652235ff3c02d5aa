// The capture-type panel: accessible names, the video button across displays, the webcam button's
// gap and real state, one capture per click, the size in pixels, the tooltip line.
#include "capture/CaptureSelectorController.h"

#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "widgets/ToolPaletteWindow.h"
#include "widgets/TooltipBarView.h"
#include "widgets/VeskButton.h"
#include "support/LabelValues.h"
#include "widgets/WidgetAccessibility.h"

#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

namespace vesk {
namespace {

struct FakeCaptureControl : CaptureSelectorProtocol {
  int images = 0;
  int videos = 0;
  int redos = 0;
  int cancels = 0;
  int toggles = 0;
  bool spans = false;
  bool webcamUsable = false;
  bool overlayOn = false;
  void captureSelectorImage() override { ++images; }
  void captureSelectorVideo() override { ++videos; }
  void captureSelectorRedo() override { ++redos; }
  void captureSelectorCancel() override { ++cancels; }
  bool selectionSpansDisplays() override { return spans; }
  bool canUseWebcam(bool) override { return webcamUsable; }
  void toggleWebcam() override {
    ++toggles;
    overlayOn = !overlayOn;
  }
  bool webcamOn() override { return overlayOn; }
};

class Panel : public ::testing::Test {
 protected:
  test::TempHome home;
  UserDefaults defaults{home.file("defaults.plist")};
  FakeCaptureControl control;
  // No sound server: the video button records at once (the chooser has tests of its own).
  CaptureSelectorController panel{&control, defaults, AudioDeviceServices{}};
};

// The panel's window and its buttons refuse keyboard focus, so keys reach the panel only when the
// region selector forwards them through handleKey, as the next test does.
TEST_F(Panel, EveryButtonHasItsAccessibleName) {
  EXPECT_EQ(panel.window()->objectName(), "CaptureSelector");
  EXPECT_EQ(panel.mImageButton->accessibleName(), "Capture an Image");
  EXPECT_EQ(panel.mVideoButton->accessibleName(), "Capture a Video");
  EXPECT_EQ(panel.mWebcamButton->accessibleName(), "Turn on Webcam");
  EXPECT_EQ(panel.mRedoButton->accessibleName(), "Select Again");
  EXPECT_EQ(panel.mCancelButton->accessibleName(), "Cancel");
  EXPECT_FALSE(panel.mImageButton->image().isNull()) << "button artwork missing";
  EXPECT_TRUE(panel.window()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_EQ(panel.mImageButton->focusPolicy(), Qt::NoFocus);
}

// The region selector keeps the keys and hands the panel's over: the image button shows the focus
// when the panel comes up, Tab and the arrows move it, Return presses it.
TEST_F(Panel, KeysHandedOverMoveTheShownFocusAndReturnPressesIt) {
  // Builds a key press from the key and its modifiers, and returns true only when the panel
  // consumed it.
  const auto key = [this](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return panel.handleKey(QKeyEvent(QEvent::KeyPress, k, modifiers));
  };
  EXPECT_FALSE(key(Qt::Key_Return));  // no panel up: the selector's own
  panel.showWindow();
  EXPECT_TRUE(panel.mImageButton->focusShown());
  EXPECT_TRUE(key(Qt::Key_Return));
  EXPECT_EQ(control.images, 1);
  // Closing clears the shown focus, so the next showWindow starts again at the image button.
  panel.close();
  EXPECT_FALSE(panel.mImageButton->focusShown());

  panel.showWindow();
  // Image, video, (no webcam), redo, cancel.
  for (const Qt::Key k : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Right}) EXPECT_TRUE(key(k));
  EXPECT_TRUE(panel.mCancelButton->focusShown());
  EXPECT_TRUE(key(Qt::Key_Space));
  EXPECT_EQ(control.cancels, 1);
  // Shift with Tab steps back one button, from cancel to redo.
  EXPECT_TRUE(key(Qt::Key_Tab, Qt::ShiftModifier));
  EXPECT_TRUE(panel.mRedoButton->focusShown());
  // Enter on the keypad carries the keypad modifier and still presses the focused button, just as
  // Return does.
  EXPECT_TRUE(key(Qt::Key_Enter, Qt::KeypadModifier));
  EXPECT_EQ(control.redos, 1);
  EXPECT_FALSE(key(Qt::Key_Escape));  // the selector's: it cancels the whole capture
  // The size it shows is read too.
  WidgetAccessibility::install();
  panel.setCaptureSize(QSizeF(640, 400));
  EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
  panel.close();
}

// Whether video is allowed is read from the control each time showWindow runs. The reason replaces
// both the tooltip and the accessible name, and the normal name comes back on the next show once
// the selection is on one display.
TEST_F(Panel, SelectionOverTwoDisplaysDisablesVideoWithItsReason) {
  control.spans = true;
  panel.showWindow();
  EXPECT_FALSE(panel.mVideoButton->isEnabled());
  EXPECT_EQ(panel.mVideoButton->tooltipText(), "Cannot record two displays");
  EXPECT_EQ(panel.mVideoButton->accessibleName(), "Cannot record two displays");
  control.spans = false;
  panel.showWindow();
  EXPECT_TRUE(panel.mVideoButton->isEnabled());
  EXPECT_EQ(panel.mVideoButton->accessibleName(), "Capture a Video");
  panel.close();
}

// The webcam button starts hidden because canUseWebcam is false. Repeated adjustControls calls
// while it stays hidden leave redo where it was. Once the webcam is usable, redo moves right by
// the 44 pixels of one button, the size label ends up 88 pixels right of redo, and the window
// grows by the same 44.
TEST_F(Panel, HiddenWebcamClosesItsGapOnceAndOpensItAgain) {
  EXPECT_TRUE(panel.mWebcamButton->isHidden());
  const int redoX = panel.mRedoButton->x();
  const int width = panel.window()->width();
  panel.adjustControls();
  panel.adjustControls();
  EXPECT_EQ(panel.mRedoButton->x(), redoX) << "showing again must not shift twice";
  control.webcamUsable = true;
  panel.adjustControls();
  EXPECT_FALSE(panel.mWebcamButton->isHidden());
  EXPECT_EQ(panel.mRedoButton->x(), redoX + 44);
  EXPECT_EQ(panel.mCaptureSize->x() - panel.mRedoButton->x(), 88);
  EXPECT_EQ(panel.window()->width(), width + 44);
}

// adjustControls takes the checked state and the name from webcamOn. After the click, both follow
// the fake's flipped overlayOn: off, and "Turn on".
TEST_F(Panel, WebcamButtonShowsTheOverlaysRealState) {
  control.webcamUsable = true;
  control.overlayOn = true;
  panel.adjustControls();
  EXPECT_TRUE(panel.mWebcamButton->isChecked());
  EXPECT_EQ(panel.mWebcamButton->accessibleName(), "Turn off Webcam");
  panel.mWebcamButton->click();
  EXPECT_EQ(control.toggles, 1);
  EXPECT_FALSE(panel.mWebcamButton->isChecked());
  EXPECT_EQ(panel.mWebcamButton->accessibleName(), "Turn on Webcam");
}

// Only the first image click reaches the control until showWindow re-arms the button, and this
// also holds before any show. A re-armed image click does not stop redo, cancel or video from each
// counting once.
TEST_F(Panel, ImageTwiceCapturesOnceUntilShownAgain) {
  panel.mImageButton->click();
  panel.mImageButton->click();
  EXPECT_EQ(control.images, 1);
  panel.showWindow();
  panel.mImageButton->click();
  EXPECT_EQ(control.images, 2);
  panel.mRedoButton->click();
  panel.mCancelButton->click();
  panel.mVideoButton->click();
  EXPECT_EQ(control.redos, 1);
  EXPECT_EQ(control.cancels, 1);
  EXPECT_EQ(control.videos, 1);
  panel.close();
}

// The size is written as whole numbers joined by " x ".
TEST_F(Panel, SizeInPixels) {
  panel.setCaptureSize(QSizeF(600, 400));
  EXPECT_EQ(panel.mCaptureSize->text(), "600 x 400");
}

// The tooltip line is driven by button mouse notifications whose info carries the parent widget,
// whether the pointer is entering, the centre x and the text. Leaving clears the line, and the
// hidden webcam button's notice leaves it empty.
TEST_F(Panel, TooltipLineFollowsTheButtonsButNotTheHiddenWebcam) {
  QVariantMap info;
  // The parent widget is passed as an integer pointer, matching it to the tooltip line's own
  // parent.
  info.insert("superview", QVariant::fromValue(qulonglong(quintptr(panel.mCaptureTooltips->parentWidget()))));
  info.insert("entering", true);
  info.insert("xcenter", 40.0f);
  info.insert("text", "Select Again");
  NotificationCenter::defaultCenter().post(QString::fromLatin1(VeskButtonMouseNotification), panel.mRedoButton, info);
  EXPECT_EQ(panel.mCaptureTooltips->text(), "Select Again");
  info.insert("entering", false);
  NotificationCenter::defaultCenter().post(QString::fromLatin1(VeskButtonMouseNotification), panel.mRedoButton, info);
  EXPECT_TRUE(panel.mCaptureTooltips->text().isEmpty());
  info.insert("entering", true);
  info.insert("text", "Turn on Webcam");
  NotificationCenter::defaultCenter().post(QString::fromLatin1(VeskButtonMouseNotification), panel.mWebcamButton, info);
  EXPECT_TRUE(panel.mCaptureTooltips->text().isEmpty());
}

}  // namespace
}  // namespace vesk
