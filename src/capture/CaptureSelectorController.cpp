/*
 * Builds the capture-type panel: five image buttons in slots 44 pixels apart, a size readout, and
 * a tooltip bar under them. Clicks are forwarded to the CaptureSelectorProtocol parent, and
 * adjustControls keeps the video and webcam buttons in step with the parent's state; when the
 * webcam cannot be used, its button is hidden and the widgets after it shift left one slot. Before
 * recording, "Capture a Video" checks the sound inputs. If inputs exist but the stored one is
 * missing, a pop-over chooser opens above the panel, and choosing a device stores it and starts
 * the video.
 */
#include "capture/CaptureSelectorController.h"

#include "capture/audio/AudioPopOverPlacement.h"
#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "core/NotificationNames.h"
#include "log/HVLog.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenGeometry.h"
#include "platform/UserDefaults.h"
#include "widgets/MAAttachedWindow.h"
#include "widgets/NamedImage.h"
#include "widgets/StretchedImageView.h"
#include "widgets/ToolPaletteWindow.h"
#include "widgets/TooltipBarView.h"
#include "widgets/VeskButton.h"
#include "widgets/ViewAdditions.h"
#include "widgets/WindowTitles.h"

#include <QLabel>
#include <QPixmap>

// The panel's art lives in a static library; referencing its initialiser keeps the linker from
// dropping it.
static void initCaptureArt() { Q_INIT_RESOURCE(capture); }

namespace vesk {

namespace {

constexpr int kButtonStep = 44;   // one button and its gap
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 30;
constexpr int kMargin = 8;
constexpr int kSizeWidth = 92;

// Slot n sits at x = 4 + n × 44, so slot 3 (Redo) is at 136. The button takes no focus: keys reach
// it through handleKey and mKeyboard.
VeskButton *makeButton(QWidget *parent, const char *imageName, const QString &tooltip, int slot) {
  auto *button = new VeskButton(parent);
  button->setImage(QPixmap::fromImage(NamedImage::load(QString::fromLatin1(imageName), parent->devicePixelRatioF())));
  button->setGeometry(4 + slot * kButtonStep, 4, kButtonWidth, kButtonHeight);
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolTip(tooltip);
  return button;
}

QString localized(const char *text) { return localizedString(text, "Vesk"); }

}  // namespace

CaptureSelectorController::CaptureSelectorController(CaptureSelectorProtocol *parent, QObject *owner)
    : CaptureSelectorController(parent, UserDefaults::standard(), AudioDeviceServices::system(), owner) {}

CaptureSelectorController::CaptureSelectorController(CaptureSelectorProtocol *parent, UserDefaults &defaults,
                                                     AudioDeviceServices audio, QObject *owner)
    : ButtonPanelController(QStringLiteral("CaptureSelector"), owner),
      mParentObject(parent),
      mDefaults(defaults),
      mAudio(std::move(audio)) {
  // The static local runs the resource initialiser once per program, before buildInterface loads
  // any named image.
  static const bool artReady = (initCaptureArt(), true);
  Q_UNUSED(artReady);
  buildInterface();
  interfaceLoaded();
  VeskButton::setTooltipsForButtonsInView(mCaptureTooltips->parentWidget());
  // Every panel's buttons post this notification. Only those whose superview is this panel's
  // button view pass the address check. A hidden webcam button is ignored. Entering shows the
  // button's text centred at its x; leaving clears the bar.
  NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(VeskButtonMouseNotification),
      [this](const Notification &n) {
        if (n.userInfo.value(QStringLiteral("superview")).toULongLong() !=
            quintptr(mCaptureTooltips->parentWidget())) {
          return;
        }
        if (mWebcamButton->isHidden() && n.object == mWebcamButton) return;
        const bool entering = n.userInfo.value(QStringLiteral("entering")).toBool();
        mCaptureTooltips->setText(entering ? n.userInfo.value(QStringLiteral("text")).toString() : QString(),
                                    n.userInfo.value(QStringLiteral("xcenter")).toFloat());
      },
      nullptr, this);
  // The webcam button starts visible in slot 2. If the webcam cannot be used, this hides it and
  // shifts the later widgets left 44.
  adjustControls();
}

CaptureSelectorController::~CaptureSelectorController() {
  // Drops the observer registered with this as owner, so its lambda, which reads this panel's
  // widgets, stops running.
  NotificationCenter::defaultCenter().removeOwner(this);
  closeAudioDevicePopOver();
}

void CaptureSelectorController::buildInterface() {
  QWidget *content = window();
  mButtonView = new StretchedImageView(content);
  mButtonView->setObjectName(QStringLiteral("ib_ButtonView"));
  // Room for five slots plus the size column: 8 + 5 × 44 + 92 = 320 wide. The window becomes 320 +
  // 2 × 8 = 336 wide.
  mButtonView->setGeometry(kMargin, 6, 8 + 5 * kButtonStep + kSizeWidth, 50);

  mImageButton = makeButton(mButtonView, "CaptureImage", localized("Capture an Image"), 0);
  mVideoButton = makeButton(mButtonView, "CaptureVideo", QStringLiteral("Capture a Video"), 1);
  mWebcamButton = makeButton(mButtonView, "CaptureWebcam", QStringLiteral("Turn on Webcam"), 2);
  mWebcamButton->setCheckable(true);
  mRedoButton = makeButton(mButtonView, "CaptureRedo", localized("Select Again"), 3);
  mCancelButton = makeButton(mButtonView, "CaptureCancel", localized("Cancel"), 4);

  QPalette white;
  white.setColor(QPalette::WindowText, Qt::white);
  mCaptureSizeLabel = new QLabel(localized("Size"), mButtonView);
  mCaptureSizeLabel->setPalette(white);
  QFont small = mCaptureSizeLabel->font();
  small.setPixelSize(10);
  mCaptureSizeLabel->setFont(small);
  mCaptureSizeLabel->setGeometry(4 + 5 * kButtonStep, 2, kSizeWidth, 13);
  mCaptureSize = new QLabel(mButtonView);
  mCaptureSize->setObjectName(QStringLiteral("ib_CaptureSize"));
  mCaptureSize->setPalette(white);
  QFont bold = mCaptureSize->font();
  bold.setPixelSize(13);
  bold.setBold(true);
  mCaptureSize->setFont(bold);
  mCaptureSize->setGeometry(4 + 5 * kButtonStep, 15, kSizeWidth, 18);

  mCaptureTooltips = new TooltipBarView(mButtonView);
  mCaptureTooltips->setGeometry(0, 36, mButtonView->width(), 14);

  window()->resize(mButtonView->width() + 2 * kMargin, 62);

  mKeyboard.setButtons({mImageButton, mVideoButton, mWebcamButton, mRedoButton, mCancelButton});

  connect(mImageButton, &QAbstractButton::clicked, this, &CaptureSelectorController::imageSelected);
  connect(mVideoButton, &QAbstractButton::clicked, this, &CaptureSelectorController::videoSelected);
  // Toggled, not clicked: a screen reader toggles a checkable button without clicking it. The
  // button also follows the webcam's state, so only a change of that state acts.
  connect(mWebcamButton, &QAbstractButton::toggled, this, [this](bool on) {
    // A state that differs from the parent's means the user toggled the button. An equal state
    // means setChecked merely followed the webcam (as in webcamSelected or adjustControls), so
    // only the tooltip changes.
    if (mParentObject != nullptr && on != mParentObject->webcamOn())
      webcamSelected();
    else
      setWebcamTooltip();
  });
  connect(mRedoButton, &QAbstractButton::clicked, this, &CaptureSelectorController::redoSelected);
  connect(mCancelButton, &QAbstractButton::clicked, this, &CaptureSelectorController::cancelSelected);
}

void CaptureSelectorController::imageSelected() {
  HVLogWithPrefix(LogCategory::UI, "CSC Image button clicked");
  // Re-enabled by showWindow the next time the panel appears.
  mImageButton->setEnabled(false);   // a second click must not capture twice
  if (mParentObject != nullptr) mParentObject->captureSelectorImage();
}

void CaptureSelectorController::videoSelected() {
  HVLogWithPrefix(LogCategory::UI, "CSC Video button clicked");
  const QString stored = mDefaults.stringForKey(QLatin1String(OvlUDAudioDeviceID));
  // An empty stored string counts as no stored device.
  const std::optional<QString> storedID = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
  // The server's list says whether inputs exist and whether the stored one is among them.
  std::unique_ptr<AudioSourceDirectory> directory = mAudio.directory ? mAudio.directory() : nullptr;
  // The chooser appears only when inputs exist and the stored one is not among them. With no
  // inputs at all, recording starts without asking.
  if (directory && AudioDeviceListController::systemHasAudioDevices(*directory) &&
      !AudioDeviceListController::deviceIsAvailable(*directory, storedID)) {
    showAudioDevicePopOverWithAudioDevice(storedID);
    return;
  }
  startVideoCapture();
}

void CaptureSelectorController::startVideoCapture() {
  if (mParentObject != nullptr) mParentObject->captureSelectorVideo();
}

void CaptureSelectorController::setButtonsEnabled(bool enabled) {
  for (VeskButton *button : {mImageButton, mVideoButton, mWebcamButton, mRedoButton, mCancelButton})
    button->setEnabled(enabled);
}

void CaptureSelectorController::showAudioDevicePopOverWithAudioDevice(const std::optional<QString> &uniqueID) {
  // One pop-over at a time. The panel's buttons stay disabled until closeAudioDevicePopOver
  // re-enables them.
  if (_audioDeviceSelector) return;
  setButtonsEnabled(false);
  _audioDeviceSelector = std::make_unique<AudioDeviceListController>(
      uniqueID, AudioDeviceListController::Style::PopOver, mDefaults, mAudio);
  _audioDeviceSelector->setDelegate(this);
  _audioDevicePopOverWindow =
      std::make_unique<MAAttachedWindow>(*_audioDeviceSelector->view(), QPointF(0, 0), window(), AttachedSide::Above, 10);
  WindowTitles::name(*_audioDevicePopOverWindow, QStringLiteral("AudioDevicePopOver"));
  _audioDevicePopOverWindow->setBorderColor(QColor::fromRgbF(0.25f, 0.25f, 0.25f, 1.0f));
  _audioDevicePopOverWindow->setBorderWidth(1);
  _audioDevicePopOverWindow->setBackgroundColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.9f));
  _audioDevicePopOverWindow->setLevel(BorderlessWindow::Level::Status);
  // Positioned before it is shown, so it never appears at the origin first.
  positionAudioPopOverRelativeToVideoButton();
  _audioDevicePopOverWindow->show();
  _audioDevicePopOverWindow->raise();
}

void CaptureSelectorController::positionAudioPopOverRelativeToVideoButton() {
  if (!_audioDevicePopOverWindow || !_audioDeviceSelector) return;
  // The button's centre, y up from the panel window's bottom-left corner, and on the screen.
  const QPointF centreQt = QPointF(mVideoButton->mapTo(window(), mVideoButton->rect().center()));
  // With y up from the window's bottom edge, the video button's centre (view at 6, button at 4,
  // height 30, so y = 25 down) becomes 62 − 25 = 37 in the 62-high window.
  const QPointF p(centreQt.x(), window()->height() - centreQt.y());
  const QPointF ps = window()->frame().topLeft() + p;
  // The side comes from the button's screen point, the chooser's size, the pop-over's margin and
  // arrow height, and the screen's visible frame.
  const AttachedSide side = AudioPopOverPlacement::sideForButtonCentre(
      ps, QSizeF(_audioDeviceSelector->view()->size()), _audioDevicePopOverWindow->viewMargin(),
      _audioDevicePopOverWindow->arrowHeight(), window()->screenVisibleFrame());
  _audioDevicePopOverWindow->setPoint(p, side);
}

void CaptureSelectorController::closeAudioDevicePopOver() {
  // With nothing open it returns at once, so the destructor, showWindow and close can call it
  // freely.
  if (!_audioDeviceSelector && !_audioDevicePopOverWindow) return;
  if (_audioDevicePopOverWindow) _audioDevicePopOverWindow->hide();
  if (_audioDeviceSelector) _audioDeviceSelector->invalidate();
  // The chooser's view lives in the pop-over window: the window goes first, then the chooser.
  // Both go after the current event, which may be a click inside the chooser.
  if (MAAttachedWindow *popOver = _audioDevicePopOverWindow.release()) popOver->deleteLater();
  if (AudioDeviceListController *chooser = _audioDeviceSelector.release()) chooser->deleteLater();
  setButtonsEnabled(true);
}

void CaptureSelectorController::audioDeviceSelected(const std::optional<QString> &uniqueID) {
  // A missing or empty ID leaves the stored device unchanged, but the pop-over still closes and
  // the video still starts.
  if (uniqueID && !uniqueID->isEmpty()) {
    mDefaults.setString(*uniqueID, QLatin1String(OvlUDAudioDeviceID));
    mDefaults.synchronize();
  }
  closeAudioDevicePopOver();
  // closeAudioDevicePopOver enabled every button. This puts back the video button's disabling when
  // the selection spans displays.
  adjustControls();
  startVideoCapture();
}

void CaptureSelectorController::webcamSelected() {
  HVLogWithPrefix(LogCategory::UI, "CSC Webcam button clicked");
  if (mParentObject != nullptr) mParentObject->toggleWebcam();
  // Reads back the parent's state instead of assuming the toggle worked. If setChecked re-fires
  // toggled, the handler sees equal states and only updates the tooltip.
  mWebcamButton->setChecked(mParentObject != nullptr && mParentObject->webcamOn());
  setWebcamTooltip();
}

void CaptureSelectorController::redoSelected() {
  HVLogWithPrefix(LogCategory::UI, "CSC Redo button clicked");
  if (mParentObject != nullptr) mParentObject->captureSelectorRedo();
}

void CaptureSelectorController::cancelSelected() {
  HVLogWithPrefix(LogCategory::UI, "CSC Cancel button clicked");
  if (mParentObject != nullptr) mParentObject->captureSelectorCancel();
}

void CaptureSelectorController::setCaptureSize(QSizeF size) {
  // Shown in the window's backing pixels with no decimals, as "width x height".
  const QSizeF pixels = NSViewAdditions::convertSizeToBacking_VESK(window(), size);
  mCaptureSize->setText(QStringLiteral("%1 x %2").arg(pixels.width(), 0, 'f', 0).arg(pixels.height(), 0, 'f', 0));
}

void CaptureSelectorController::setWebcamTooltip() {
  mWebcamButton->setToolTip(mWebcamButton->isChecked() ? QStringLiteral("Turn off Webcam") : QStringLiteral("Turn on Webcam"));
}

// Shifts Redo, Cancel and both size labels by dx and grows the view, the tooltip bar and the
// window by the same amount. With dx = −44 the window goes from 336 to 292 wide. Tooltip areas are
// then set again for the moved buttons.
void CaptureSelectorController::moveForWebcamButton(int dx) {
  for (QWidget *widget : std::initializer_list<QWidget *>{mRedoButton, mCancelButton, mCaptureSizeLabel,
                                                          mCaptureSize}) {
    widget->move(widget->x() + dx, widget->y());
  }
  mButtonView->resize(mButtonView->width() + dx, mButtonView->height());
  mCaptureTooltips->resize(mButtonView->width(), mCaptureTooltips->height());
  window()->resize(window()->width() + dx, window()->height());
  VeskButton::setTooltipsForButtonsInView(mButtonView);
}

void CaptureSelectorController::adjustControls() {
  // Asked with false, so the check reports nothing to the user.
  const bool canUseWebcam = mParentObject != nullptr && mParentObject->canUseWebcam(false);
  // Enabled even while hidden, so the button works whenever it is shown again.
  mWebcamButton->setEnabled(true);
  if (mParentObject != nullptr && mParentObject->selectionSpansDisplays()) {
    mVideoButton->setEnabled(false);
    mVideoButton->setToolTip(QStringLiteral("Cannot record two displays"));
  } else {
    mVideoButton->setEnabled(true);
    mVideoButton->setToolTip(QStringLiteral("Capture a Video"));
  }
  // The button shows whether the overlay is really on.
  mWebcamButton->setChecked(mParentObject != nullptr && mParentObject->webcamOn());
  setWebcamTooltip();
  // Acts only when visibility differs from what is wanted: hidden and usable shows it and shifts
  // +44, visible and unusable hides it and shifts −44. The shift is never applied twice.
  if (mWebcamButton->isHidden() == canUseWebcam) {
    mWebcamButton->setVisible(canUseWebcam);
    moveForWebcamButton(canUseWebcam ? kButtonStep : -kButtonStep);
  }
}

// Clears any leftover chooser and tooltip text, re-enables the image button disabled by an earlier
// click, and puts the keyboard on the first button before the window appears.
void CaptureSelectorController::showWindow() {
  closeAudioDevicePopOver();
  adjustControls();
  mCaptureTooltips->setText(QString(), 0);
  mImageButton->setEnabled(true);
  mKeyboard.showFirst();
  ButtonPanelController::showWindow();
}

void CaptureSelectorController::close() {
  closeAudioDevicePopOver();
  // The keyboard is cleared before the window closes.
  mKeyboard.clear();
  ButtonPanelController::close();
}

bool CaptureSelectorController::handleKey(const QKeyEvent &event) {
  // Keys act only while the panel is visible; otherwise false lets the caller handle them.
  if (!window()->isVisible()) return false;
  return mKeyboard.handleKey(event);
}

}  // namespace vesk
