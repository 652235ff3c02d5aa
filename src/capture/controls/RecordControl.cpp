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

static void initRecordBarArt() {
  Q_INIT_RESOURCE(recording);
  Q_INIT_RESOURCE(capture);
}

namespace vesk {
namespace {

QString text(const char *source) { return localizedString(source, "Vesk"); }

QPixmap art(const char *name, const QWidget *widget) {
  return QPixmap::fromImage(NamedImage::load(QString::fromLatin1(name), widget->devicePixelRatioF()));
}

}  // namespace

RecordControl::RecordControl(RecordControlProtocol *parent, UserDefaults &defaults, QObject *owner)
    : ButtonPanelController(QStringLiteral("VideoControl"), owner), mParentObject(parent), mDefaults(defaults) {
  static const bool artReady = (initRecordBarArt(), true);
  Q_UNUSED(artReady);
  buildInterface();
  interfaceLoaded();
  checkMuteState();
  VeskButton::setTooltipsForButtonsInView(ibVideoProgressView->parentWidget());
  NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(VeskButtonMouseNotification),
      [this](const Notification &n) {
        if (n.userInfo.value(QStringLiteral("superview")).toULongLong() !=
            quintptr(ibVideoProgressView->parentWidget())) {
          return;
        }
        if (ibWebcamButton->isHidden() && n.object == ibWebcamButton) return;
        const bool entering = n.userInfo.value(QStringLiteral("entering")).toBool();
        ibVideoProgressView->setText(entering ? n.userInfo.value(QStringLiteral("text")).toString() : QString(),
                                     n.userInfo.value(QStringLiteral("xcenter")).toFloat());
      },
      nullptr, this);
  // Dragged by its background: the strip and the window's frame around it.
  ibBackground->installEventFilter(this);
  window()->installEventFilter(this);
  adjustControls();
}

RecordControl::~RecordControl() { NotificationCenter::defaultCenter().removeOwner(this); }

void RecordControl::buildInterface() {
  QWidget *content = window();
  ibBackground = new StretchedImageView(content);
  ibBackground->setObjectName(QStringLiteral("ibBackground"));
  const auto button = [this](const char *image, const QString &tooltip) {
    auto *made = new VeskButton(ibBackground);
    made->setImage(art(image, ibBackground));
    made->setFocusPolicy(Qt::NoFocus);
    made->setToolTip(tooltip);
    return made;
  };
  ibStopButton = button("RecordStop", text("Stop Recording"));
  ibPauseButton = button("RecordPause", text("Pause"));
  ibWebcamButton = button("CaptureWebcam", text("Turn webcam on"));
  ibWebcamButton->setCheckable(true);
  ibMuteButton = button("RecordMute", text("Mute"));
  ibMuteButton->setCheckable(true);
  ibRedoButton = button("CaptureRedo", text("Record Again"));
  ibCancelButton = button("CaptureCancel", text("Cancel"));

  ibVideoTimeField = new OvlVideoTimeField(ibBackground);
  ibVideoTimeField->setAlignment(Qt::AlignCenter);
  QFont bold = ibVideoTimeField->font();
  bold.setPixelSize(13);
  bold.setBold(true);
  ibVideoTimeField->setFont(bold);
  ibVideoTimeField->setAccessibleName(text("Recording Time"));
  ibVideoProgressView = new OvlVideoProgressView(ibBackground);

  connect(ibStopButton, &QAbstractButton::clicked, this, &RecordControl::stopSelected);
  connect(ibPauseButton, &QAbstractButton::clicked, this, &RecordControl::pauseSelected);
  // Toggled, not clicked: a screen reader toggles a checkable button without clicking it. The
  // buttons also follow the state they show, so only a change of that state acts.
  connect(ibWebcamButton, &QAbstractButton::toggled, this, [this](bool on) {
    if (mParentObject != nullptr && on != mParentObject->webcamOn())
      toggleWebcam();
    else
      setWebcamButtonTooltip();
  });
  connect(ibMuteButton, &QAbstractButton::toggled, this, [this](bool on) {
    if (on != (mDefaults.integerForKey(QLatin1String(OvlUDMuteAudio)) == 1)) toggleMuteAudio();
  });
  connect(ibRedoButton, &QAbstractButton::clicked, this, &RecordControl::redoSelected);
  connect(ibCancelButton, &QAbstractButton::clicked, this, &RecordControl::cancelSelected);
  applyLayout(RecordBarLayout::Webcam::Shown);
}

void RecordControl::applyLayout(RecordBarLayout::Webcam webcam) {
  const RecordBarLayout layout = RecordBarLayout::forWebcam(webcam);
  ibWebcamButton->setVisible(webcam == RecordBarLayout::Webcam::Shown);
  if (webcam == RecordBarLayout::Webcam::Shown) ibWebcamButton->setGeometry(layout.webcam);
  ibStopButton->setGeometry(layout.stop);
  ibPauseButton->setGeometry(layout.pause);
  ibMuteButton->setGeometry(layout.mute);
  ibRedoButton->setGeometry(layout.redo);
  ibCancelButton->setGeometry(layout.cancel);
  ibVideoTimeField->setGeometry(layout.timeField);
  ibVideoProgressView->setGeometry(layout.progressView);
  ibBackground->setGeometry(QRect(QPoint(RecordBarLayout::kMargin, 6), layout.background));
  // The same origin: the bar narrows or widens to its right.
  const QRectF frame = window()->frame();
  const double top = frame.y() + frame.height();
  window()->resize(layout.window);
  if (window()->isVisible() || !frame.isEmpty())
    window()->setFrame(QRectF(frame.x(), top - layout.window.height(), layout.window.width(), layout.window.height()));
  VeskButton::setTooltipsForButtonsInView(ibBackground);
}

RecordBarLayout::Webcam RecordControl::webcamButtonState() const {
  return ibWebcamButton->isHidden() ? RecordBarLayout::Webcam::Hidden : RecordBarLayout::Webcam::Shown;
}

QRectF RecordControl::positionForCaptureRect(const QRectF &captureRect, Display display) {
  const RecordBarPlacement::Placement placement = RecordBarPlacement::placementForCaptureRect(
      QSizeF(window()->size()), captureRect, ScreenHelper::currentScreenFrames());
  window()->setFrame(placement.frame);
  window()->setWindowOpacity(placement.alpha);
  if (display == Display::Now && window()->isVisible()) window()->repaint();
  return placement.frame;
}

void RecordControl::checkMuteState() {
  switch (mDefaults.integerForKey(QLatin1String(OvlUDMuteAudio))) {
    case 2:
      ibMuteButton->setEnabled(false);
      ibMuteButton->setToolTip(text("Mute"));
      break;
    case 1:
      ibMuteButton->setChecked(true);
      setMuteButtonLook(true);
      break;
    default:
      break;
  }
}

void RecordControl::setMuteButtonLook(bool muted) {
  ibMuteButton->setToolTip(muted ? text("Unmute") : text("Mute"));
  ibMuteButton->setImage(art(muted ? "RecordMuted" : "RecordMute", ibMuteButton));
}

void RecordControl::setPauseTooltip(const QString &tooltip) {
  ibPauseButton->setToolTip(tooltip);
  // A paused recording offers the record dot, a running one the pause bars.
  ibPauseButton->setImage(art(tooltip == text("Resume") ? "RecordResume" : "RecordPause", ibPauseButton));
}

void RecordControl::setWebcamButtonTooltip() {
  ibWebcamButton->setToolTip(ibWebcamButton->isChecked() ? text("Turn webcam off") : text("Turn webcam on"));
}

void RecordControl::adjustControls() {
  const bool canUseWebcam = mParentObject != nullptr && mParentObject->canUseWebcam(false);
  if (canUseWebcam) ibWebcamButton->setChecked(mParentObject->webcamOn());
  setWebcamButtonTooltip();
  const bool transitioning = mParentObject != nullptr && mParentObject->nowTransitioning();
  const bool countingDown = mParentObject != nullptr && mParentObject->nowCountingDown();
  ibWebcamButton->setEnabled(!transitioning && !countingDown);
  ibRedoButton->setEnabled(!transitioning);
  ibStopButton->setEnabled(!countingDown);
  ibPauseButton->setEnabled(!transitioning && !countingDown);
  ibCancelButton->setEnabled(!transitioning);
  const RecordBarLayout::Webcam wanted = canUseWebcam ? RecordBarLayout::Webcam::Shown : RecordBarLayout::Webcam::Hidden;
  if (wanted != webcamButtonState()) applyLayout(wanted);
}

void RecordControl::setVideoRecordingFrameLimit(int frameLimit, int warningLimit, int frameRate) {
  ibVideoProgressView->setVideoRecordingFrameLimit(frameLimit, warningLimit, frameRate);
  // The times count at the same rate the bar does: an unknown rate (0) is 10 frames a second.
  ibVideoTimeField->setFrameLimit(unsigned(std::max(0, frameLimit)),
                                  unsigned(VideoProgress::effectiveFrameRate(frameRate)));
}

void RecordControl::updateWithCurrentFrame(int frameCount) {
  ibVideoProgressView->updateWithCurrentFrame(frameCount);
  if (ibVideoTimeField->frameCount() == unsigned(std::max(0, frameCount))) ibVideoTimeField->updateText();
  ibVideoTimeField->setFrameCount(unsigned(std::max(0, frameCount)));
  QPalette palette = ibVideoTimeField->palette();
  palette.setColor(QPalette::WindowText, ibVideoProgressView->progressColor());
  ibVideoTimeField->setPalette(palette);
}

int RecordControl::frameLimit() const { return ibVideoProgressView->videoRecordingFrameLimit(); }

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
  ibMuteButton->setChecked(muted);
  setMuteButtonLook(muted);
}

void RecordControl::toggleWebcam() {
  HVLogWithPrefix(LogCategory::UI, "RC Webcam button clicked");
  if (mParentObject != nullptr) {
    mParentObject->toggleWebcam();
    ibWebcamButton->setChecked(mParentObject->webcamOn());
  }
  setWebcamButtonTooltip();
}

bool RecordControl::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto *mouse = static_cast<QMouseEvent *>(event);
      if (mouse->button() != Qt::LeftButton) break;
      mDragging = true;
      mDragOffset = mouse->globalPosition() - QPointF(window()->pos());
      return true;
    }
    case QEvent::MouseMove:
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
