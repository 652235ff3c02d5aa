/*
 * Builds the record bar and relays its buttons to the capture control. The constructor creates the
 * widgets, applies the mute setting and re-derives the controls from the capture control. Layout
 * switches go through applyLayout, which keeps the window's top-left corner. The button handlers
 * call the capture control first and then set the buttons from its answers, so the toggled signals
 * those setters emit find nothing left to change. Button hover notifications drive the tooltip
 * line, and an event filter drags the window by its background.
 */
#include "capture/controls/RecordControl.h"

#include "capture/controls/OvlVideoProgressView.h"
#include "capture/controls/RecordBarPlacement.h"
#include "capture/controls/RecordControlProtocol.h"
#include "capture/controls/VideoProgress.h"
#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "core/NotificationNames.h"
#include "log/HVLog.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "widgets/NamedImage.h"
#include "widgets/OvlVideoTimeField.h"
#include "widgets/StretchedImageView.h"
#include "widgets/ToolPaletteWindow.h"
#include "widgets/VeskButton.h"

#include <QMouseEvent>
#include <QPixmap>

// Registers the two Qt resource collections that hold the bar's images, before NamedImage loads
// any of them.
static void initRecordBarArt() {
  Q_INIT_RESOURCE(recording);
  Q_INIT_RESOURCE(capture);
}

namespace vesk {
namespace {

QPixmap art(const char *name, const QWidget *widget) {
  return QPixmap::fromImage(NamedImage::load(QString::fromLatin1(name), widget->devicePixelRatioF()));
}

}  // namespace

RecordControl::RecordControl(RecordControlProtocol *parent, UserDefaults &defaults, QObject *owner)
    : ButtonPanelController(QStringLiteral("VideoControl"), owner), mParentObject(parent), mDefaults(defaults) {
  // A function-local static runs initRecordBarArt only on the first construction in the process,
  // and C++ makes that initialization run once even across threads.
  static const bool artReady = (initRecordBarArt(), true);
  Q_UNUSED(artReady);
  buildInterface();
  interfaceLoaded();
  checkMuteState();
  VeskButton::setTooltipsForButtonsInView(mVideoProgressView->parentWidget());
  NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(VeskButtonMouseNotification),
      [this](const Notification &n) {
        // The notification carries the button's parent widget as an integer, so only buttons
        // inside this bar's background reach the tooltip line.
        if (n.userInfo.value(QStringLiteral("superview")).toULongLong() !=
            quintptr(mVideoProgressView->parentWidget())) {
          return;
        }
        if (mWebcamButton->isHidden() && n.object == mWebcamButton) return;
        const bool entering = n.userInfo.value(QStringLiteral("entering")).toBool();
        // Entering shows the button's text centred at its x; leaving clears it, which lets the
        // progress segments paint again.
        mVideoProgressView->setText(entering ? n.userInfo.value(QStringLiteral("text")).toString() : QString(),
                                     n.userInfo.value(QStringLiteral("xcenter")).toFloat());
      },
      nullptr, this);
  // Dragged by its background: the strip and the window's frame around it.
  mBackground->installEventFilter(this);
  // The window itself gets the filter too, so the margin around the strip drags the bar as well.
  window()->installEventFilter(this);
  // May hide the webcam button and switch the layout if the capture control cannot use the webcam.
  adjustControls();
}

// Removing everything owned by this object stops the hover observer, which captures this, from
// running after destruction.
RecordControl::~RecordControl() { NotificationCenter::defaultCenter().removeOwner(this); }

void RecordControl::buildInterface() {
  QWidget *content = window();
  mBackground = new StretchedImageView(content);
  mBackground->setObjectName(QStringLiteral("mBackground"));
  const auto button = [this](const char *image, const QString &tooltip) {
    auto *made = new VeskButton(mBackground);
    made->setImage(art(image, mBackground));
    made->setFocusPolicy(Qt::NoFocus);
    made->setToolTip(tooltip);
    return made;
  };
  mStopButton = button("RecordStop", veskText("Stop Recording"));
  mPauseButton = button("RecordPause", veskText("Pause"));
  mWebcamButton = button("CaptureWebcam", veskText("Turn webcam on"));
  mWebcamButton->setCheckable(true);
  mMuteButton = button("RecordMute", veskText("Mute"));
  mMuteButton->setCheckable(true);
  mRedoButton = button("CaptureRedo", veskText("Record Again"));
  mCancelButton = button("CaptureCancel", veskText("Cancel"));

  mVideoTimeField = new OvlVideoTimeField(mBackground);
  mVideoTimeField->setAlignment(Qt::AlignCenter);
  QFont bold = mVideoTimeField->font();
  bold.setPixelSize(13);
  bold.setBold(true);
  mVideoTimeField->setFont(bold);
  mVideoTimeField->setAccessibleName(veskText("Recording Time"));
  mVideoProgressView = new OvlVideoProgressView(mBackground);

  connect(mStopButton, &QAbstractButton::clicked, this, &RecordControl::stopSelected);
  connect(mPauseButton, &QAbstractButton::clicked, this, &RecordControl::pauseSelected);
  // Toggled, not clicked: a screen reader toggles a checkable button without clicking it. The
  // buttons also follow the state they show, so only a change of that state acts.
  connect(mWebcamButton, &QAbstractButton::toggled, this, [this](bool on) {
    // When on already equals webcamOn (as after setChecked in adjustControls or toggleWebcam),
    // only the tooltip is refreshed; a null parent also just refreshes it.
    if (mParentObject != nullptr && on != mParentObject->webcamOn())
      toggleWebcam();
    else
      setWebcamButtonTooltip();
  });
  connect(mMuteButton, &QAbstractButton::toggled, this, [this](bool on) {
    // MuteAudio 1 means muted; the toggle runs only when the button disagrees with the setting, so
    // the setChecked calls in checkMuteState and toggleMuteAudio do not toggle again.
    if (on != (mDefaults.integerForKey(QLatin1String(OvlUDMuteAudio)) == 1)) toggleMuteAudio();
  });
  connect(mRedoButton, &QAbstractButton::clicked, this, &RecordControl::redoSelected);
  connect(mCancelButton, &QAbstractButton::clicked, this, &RecordControl::cancelSelected);
  // Starts with the webcam shown; the constructor's adjustControls switches layout if needed.
  applyLayout(RecordBarLayout::Webcam::Shown);
}

void RecordControl::applyLayout(RecordBarLayout::Webcam webcam) {
  const RecordBarLayout layout = RecordBarLayout::forWebcam(webcam);
  // A hidden webcam button keeps its last geometry; only the visible ones are placed.
  mWebcamButton->setVisible(webcam == RecordBarLayout::Webcam::Shown);
  if (webcam == RecordBarLayout::Webcam::Shown) mWebcamButton->setGeometry(layout.webcam);
  mStopButton->setGeometry(layout.stop);
  mPauseButton->setGeometry(layout.pause);
  mMuteButton->setGeometry(layout.mute);
  mRedoButton->setGeometry(layout.redo);
  mCancelButton->setGeometry(layout.cancel);
  mVideoTimeField->setGeometry(layout.timeField);
  mVideoProgressView->setGeometry(layout.progressView);
  // The strip sits at (8, 6) in the window, which is 12 taller, leaving 6 above and 6 below.
  mBackground->setGeometry(QRect(QPoint(RecordBarLayout::kMargin, 6), layout.background));
  // The same origin: the bar narrows or widens to its right.
  const QRectF frame = window()->frame();
  // y-up frame, so its top is y + height; the top stays fixed: top 800 and a 62-tall window give y
  // 738.
  const double top = frame.y() + frame.height();
  window()->resize(layout.window);
  // A window never shown and never placed is only resized, so it is not given a frame at the
  // origin.
  if (window()->isVisible() || !frame.isEmpty())
    window()->setFrame(QRectF(frame.x(), top - layout.window.height(), layout.window.width(), layout.window.height()));
  // Button positions changed, so the tooltips are registered again for the new layout.
  VeskButton::setTooltipsForButtonsInView(mBackground);
}

RecordBarLayout::Webcam RecordControl::webcamButtonState() const {
  return mWebcamButton->isHidden() ? RecordBarLayout::Webcam::Hidden : RecordBarLayout::Webcam::Shown;
}

QRectF RecordControl::positionForCaptureRect(const QRectF &captureRect, Display display) {
  const RecordBarPlacement::Placement placement = RecordBarPlacement::placementForCaptureRect(
      QSizeF(window()->size()), captureRect, ScreenHelper::currentScreenFrames());
  window()->setFrame(placement.frame);
  window()->setWindowOpacity(placement.alpha);
  // Display::Now repaints at once only if the window is already visible; otherwise the frame just
  // takes effect on the next paint.
  if (display == Display::Now && window()->isVisible()) window()->repaint();
  return placement.frame;
}

void RecordControl::checkMuteState() {
  // MuteAudio 2 disables the button, 1 shows it muted, and any other value leaves it enabled and
  // unmuted.
  switch (mDefaults.integerForKey(QLatin1String(OvlUDMuteAudio))) {
    case 2:
      mMuteButton->setEnabled(false);
      mMuteButton->setToolTip(veskText("Mute"));
      break;
    case 1:
      mMuteButton->setChecked(true);
      setMuteButtonLook(true);
      break;
    default:
      break;
  }
}

void RecordControl::setMuteButtonLook(bool muted) {
  mMuteButton->setToolTip(muted ? veskText("Unmute") : veskText("Mute"));
  mMuteButton->setImage(art(muted ? "RecordMuted" : "RecordMute", mMuteButton));
}

void RecordControl::setPauseTooltip(const QString &tooltip) {
  mPauseButton->setToolTip(tooltip);
  // A paused recording offers the record dot, a running one the pause bars.
  mPauseButton->setImage(
      art(tooltip == veskText("Resume") ? "RecordResume" : "RecordPause", mPauseButton));
}

void RecordControl::setWebcamButtonTooltip() {
  mWebcamButton->setToolTip(mWebcamButton->isChecked() ? veskText("Turn webcam off")
                                                       : veskText("Turn webcam on"));
}

void RecordControl::adjustControls() {
  const bool canUseWebcam = mParentObject != nullptr && mParentObject->canUseWebcam(false);
  // The webcam state is only copied when the webcam can be used; the toggled signal this may emit
  // finds no difference and just refreshes the tooltip.
  if (canUseWebcam) mWebcamButton->setChecked(mParentObject->webcamOn());
  setWebcamButtonTooltip();
  const bool transitioning = mParentObject != nullptr && mParentObject->nowTransitioning();
  const bool countingDown = mParentObject != nullptr && mParentObject->nowCountingDown();
  mWebcamButton->setEnabled(!transitioning && !countingDown);
  mRedoButton->setEnabled(!transitioning);
  mStopButton->setEnabled(!countingDown);
  mPauseButton->setEnabled(!transitioning && !countingDown);
  mCancelButton->setEnabled(!transitioning);
  const RecordBarLayout::Webcam wanted = canUseWebcam ? RecordBarLayout::Webcam::Shown : RecordBarLayout::Webcam::Hidden;
  // The layout, and with it the window's size, changes only when the webcam button's visibility
  // has to change.
  if (wanted != webcamButtonState()) applyLayout(wanted);
}

void RecordControl::setVideoRecordingFrameLimit(int frameLimit, int warningLimit, int frameRate) {
  mVideoProgressView->setVideoRecordingFrameLimit(frameLimit, warningLimit, frameRate);
  // The times count at the same rate the bar does: an unknown rate (0) is 10 frames a second.
  mVideoTimeField->setFrameLimit(unsigned(std::max(0, frameLimit)),
                                  unsigned(VideoProgress::effectiveFrameRate(frameRate)));
}

void RecordControl::updateWithCurrentFrame(int frameCount) {
  mVideoProgressView->updateWithCurrentFrame(frameCount);
  // When the count is unchanged, updateText is called explicitly so the text is redrawn even then.
  if (mVideoTimeField->frameCount() == unsigned(std::max(0, frameCount))) mVideoTimeField->updateText();
  mVideoTimeField->setFrameCount(unsigned(std::max(0, frameCount)));
  QPalette palette = mVideoTimeField->palette();
  // The time text takes the bar's colour: amber, then pulsing red once the warning limit is
  // reached.
  palette.setColor(QPalette::WindowText, mVideoProgressView->progressColor());
  mVideoTimeField->setPalette(palette);
}

int RecordControl::frameLimit() const { return mVideoProgressView->videoRecordingFrameLimit(); }

void RecordControl::stopSelected() {
  HVLogWithPrefix(LogCategory::UI, "RC Stop button clicked");
  if (mParentObject != nullptr) mParentObject->stopRecording();
}

void RecordControl::pauseSelected() {
  HVLogWithPrefix(LogCategory::UI, "RC Pause button clicked");
  if (mParentObject != nullptr) mParentObject->togglePlayPauseRecording();
}

void RecordControl::cancelSelected() {
  HVLogWithPrefix(LogCategory::UI, "RC Cancel button clicked");
  if (mParentObject != nullptr) mParentObject->cancelRecording();
}

void RecordControl::redoSelected() {
  HVLogWithPrefix(LogCategory::UI, "RC Redo button clicked");
  if (mParentObject != nullptr) mParentObject->redoRecording();
}

void RecordControl::toggleMuteAudio() {
  HVLogWithPrefix(LogCategory::UI, "RC Mute button clicked");
  if (mParentObject != nullptr) mParentObject->toggleMuteAudio();
  // The setting the capture control just wrote is what the button shows.
  const bool muted = mDefaults.integerForKey(QLatin1String(OvlUDMuteAudio)) == 1;
  mMuteButton->setChecked(muted);
  setMuteButtonLook(muted);
}

void RecordControl::toggleWebcam() {
  HVLogWithPrefix(LogCategory::UI, "RC Webcam button clicked");
  if (mParentObject != nullptr) {
    mParentObject->toggleWebcam();
    // The button takes the state the capture control reports, not the one the click asked for.
    mWebcamButton->setChecked(mParentObject->webcamOn());
  }
  setWebcamButtonTooltip();
}

bool RecordControl::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto *mouse = static_cast<QMouseEvent *>(event);
      // Presses of other buttons fall through to the base class filter.
      if (mouse->button() != Qt::LeftButton) break;
      mDragging = true;
      // Offset of the pointer from the window origin: pointer (500, 300) and window (450, 280)
      // give (50, 20), and a move to (600, 350) puts the window at (550, 330).
      mDragOffset = mouse->globalPosition() - QPointF(window()->pos());
      return true;
    }
    case QEvent::MouseMove:
      // Moves are consumed only after a left press on the strip or the window; other moves go on
      // to the base class.
      if (mDragging) {
        window()->move((static_cast<QMouseEvent *>(event)->globalPosition() - mDragOffset).toPoint());
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (mDragging) {
        mDragging = false;
        return true;
      }
      break;
    default:
      break;
  }
  return ButtonPanelController::eventFilter(watched, event);
}

}  // namespace vesk
