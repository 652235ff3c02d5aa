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
  static const bool artReady = (initCaptureArt(), true);
  Q_UNUSED(artReady);
  buildInterface();
  interfaceLoaded();
  VeskButton::setTooltipsForButtonsInView(ib_CaptureTooltips->parentWidget());
  NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(VeskButtonMouseNotification),
      [this](const Notification &n) {
        if (n.userInfo.value(QStringLiteral("superview")).toULongLong() !=
            quintptr(ib_CaptureTooltips->parentWidget())) {
          return;
        }
        if (ib_WebcamButton->isHidden() && n.object == ib_WebcamButton) return;
        const bool entering = n.userInfo.value(QStringLiteral("entering")).toBool();
        ib_CaptureTooltips->setText(entering ? n.userInfo.value(QStringLiteral("text")).toString() : QString(),
                                    n.userInfo.value(QStringLiteral("xcenter")).toFloat());
      },
      nullptr, this);
  adjustControls();
}

CaptureSelectorController::~CaptureSelectorController() {
  NotificationCenter::defaultCenter().removeOwner(this);
  closeAudioDevicePopOver();
}

void CaptureSelectorController::buildInterface() {
  QWidget *content = window();
  ib_ButtonView = new StretchedImageView(content);
  ib_ButtonView->setObjectName(QStringLiteral("ib_ButtonView"));
  ib_ButtonView->setGeometry(kMargin, 6, 8 + 5 * kButtonStep + kSizeWidth, 50);

  ib_ImageButton = makeButton(ib_ButtonView, "CaptureImage", localized("Capture an Image"), 0);
  ib_VideoButton = makeButton(ib_ButtonView, "CaptureVideo", QStringLiteral("Capture a Video"), 1);
  ib_WebcamButton = makeButton(ib_ButtonView, "CaptureWebcam", QStringLiteral("Turn on Webcam"), 2);
  ib_WebcamButton->setCheckable(true);
  ib_RedoButton = makeButton(ib_ButtonView, "CaptureRedo", localized("Select Again"), 3);
  ib_CancelButton = makeButton(ib_ButtonView, "CaptureCancel", localized("Cancel"), 4);

  QPalette white;
  white.setColor(QPalette::WindowText, Qt::white);
  ib_CaptureSizeLabel = new QLabel(localized("Size"), ib_ButtonView);
  ib_CaptureSizeLabel->setPalette(white);
  QFont small = ib_CaptureSizeLabel->font();
  small.setPixelSize(10);
  ib_CaptureSizeLabel->setFont(small);
  ib_CaptureSizeLabel->setGeometry(4 + 5 * kButtonStep, 2, kSizeWidth, 13);
  ib_CaptureSize = new QLabel(ib_ButtonView);
  ib_CaptureSize->setObjectName(QStringLiteral("ib_CaptureSize"));
  ib_CaptureSize->setPalette(white);
  QFont bold = ib_CaptureSize->font();
  bold.setPixelSize(13);
  bold.setBold(true);
  ib_CaptureSize->setFont(bold);
  ib_CaptureSize->setGeometry(4 + 5 * kButtonStep, 15, kSizeWidth, 18);

  ib_CaptureTooltips = new TooltipBarView(ib_ButtonView);
  ib_CaptureTooltips->setGeometry(0, 36, ib_ButtonView->width(), 14);

  window()->resize(ib_ButtonView->width() + 2 * kMargin, 62);

  connect(ib_ImageButton, &QAbstractButton::clicked, this, &CaptureSelectorController::imageSelected);
  connect(ib_VideoButton, &QAbstractButton::clicked, this, &CaptureSelectorController::videoSelected);
  connect(ib_WebcamButton, &QAbstractButton::clicked, this, &CaptureSelectorController::webcamSelected);
  connect(ib_RedoButton, &QAbstractButton::clicked, this, &CaptureSelectorController::redoSelected);
  connect(ib_CancelButton, &QAbstractButton::clicked, this, &CaptureSelectorController::cancelSelected);
}

void CaptureSelectorController::imageSelected() {
  HVLogWithPrefix(LogCategory::UI, "CSC Image button clicked");
  ib_ImageButton->setEnabled(false);   // a second click must not capture twice
  if (mParentObject != nullptr) mParentObject->captureSelectorImage();
}

void CaptureSelectorController::videoSelected() {
  HVLogWithPrefix(LogCategory::UI, "CSC Video button clicked");
  const QString stored = mDefaults.stringForKey(QLatin1String(OvlUDAudioDeviceID));
  const std::optional<QString> storedID = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
  // The server's list says whether inputs exist and whether the stored one is among them.
  std::unique_ptr<AudioSourceDirectory> directory = mAudio.directory ? mAudio.directory() : nullptr;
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
  for (VeskButton *button : {ib_ImageButton, ib_VideoButton, ib_WebcamButton, ib_RedoButton, ib_CancelButton})
    button->setEnabled(enabled);
}

void CaptureSelectorController::showAudioDevicePopOverWithAudioDevice(const std::optional<QString> &uniqueID) {
  if (_audioDeviceSelector) return;
  setButtonsEnabled(false);
  _audioDeviceSelector = std::make_unique<AudioDeviceListController>(
      uniqueID, AudioDeviceListController::Style::PopOver, mDefaults, mAudio);
  _audioDeviceSelector->setDelegate(this);
  _audioDevicePopOverWindow =
      std::make_unique<MAAttachedWindow>(*_audioDeviceSelector->view(), QPointF(0, 0), window(), AttachedSide::Above, 10);
  _audioDevicePopOverWindow->setWindowTitle(QStringLiteral("AudioDevicePopOver"));
  _audioDevicePopOverWindow->setBorderColor(QColor::fromRgbF(0.25f, 0.25f, 0.25f, 1.0f));
  _audioDevicePopOverWindow->setBorderWidth(1);
  _audioDevicePopOverWindow->setBackgroundColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.9f));
  _audioDevicePopOverWindow->setLevel(BorderlessWindow::Level::Status);
  positionAudioPopOverRelativeToVideoButton();
  _audioDevicePopOverWindow->show();
  _audioDevicePopOverWindow->raise();
}

void CaptureSelectorController::positionAudioPopOverRelativeToVideoButton() {
  if (!_audioDevicePopOverWindow || !_audioDeviceSelector) return;
  // The button's centre, y up from the panel window's bottom-left corner, and on the screen.
  const QPointF centreQt = QPointF(ib_VideoButton->mapTo(window(), ib_VideoButton->rect().center()));
  const QPointF p(centreQt.x(), window()->height() - centreQt.y());
  const QPointF ps = window()->frame().topLeft() + p;
  const AttachedSide side = AudioPopOverPlacement::sideForButtonCentre(
      ps, QSizeF(_audioDeviceSelector->view()->size()), _audioDevicePopOverWindow->viewMargin(),
      _audioDevicePopOverWindow->arrowHeight(), window()->screenVisibleFrame());
  _audioDevicePopOverWindow->setPoint(p, side);
}

void CaptureSelectorController::closeAudioDevicePopOver() {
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
  if (uniqueID && !uniqueID->isEmpty()) {
    mDefaults.setString(*uniqueID, QLatin1String(OvlUDAudioDeviceID));
    mDefaults.synchronize();
  }
  closeAudioDevicePopOver();
  adjustControls();
  startVideoCapture();
}

void CaptureSelectorController::webcamSelected() {
  HVLogWithPrefix(LogCategory::UI, "CSC Webcam button clicked");
  if (mParentObject != nullptr) mParentObject->toggleWebcam();
  ib_WebcamButton->setChecked(mParentObject != nullptr && mParentObject->webcamOn());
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
  const QSizeF pixels = NSViewAdditions::convertSizeToBacking_VESK(window(), size);
  ib_CaptureSize->setText(QStringLiteral("%1 x %2").arg(pixels.width(), 0, 'f', 0).arg(pixels.height(), 0, 'f', 0));
}

void CaptureSelectorController::setWebcamTooltip() {
  ib_WebcamButton->setToolTip(ib_WebcamButton->isChecked() ? QStringLiteral("Turn off Webcam") : QStringLiteral("Turn on Webcam"));
}

void CaptureSelectorController::moveForWebcamButton(int dx) {
  for (QWidget *widget : std::initializer_list<QWidget *>{ib_RedoButton, ib_CancelButton, ib_CaptureSizeLabel,
                                                          ib_CaptureSize}) {
    widget->move(widget->x() + dx, widget->y());
  }
  ib_ButtonView->resize(ib_ButtonView->width() + dx, ib_ButtonView->height());
  ib_CaptureTooltips->resize(ib_ButtonView->width(), ib_CaptureTooltips->height());
  window()->resize(window()->width() + dx, window()->height());
  VeskButton::setTooltipsForButtonsInView(ib_ButtonView);
}

void CaptureSelectorController::adjustControls() {
  const bool canUseWebcam = mParentObject != nullptr && mParentObject->canUseWebcam(false);
  ib_WebcamButton->setEnabled(true);
  if (mParentObject != nullptr && mParentObject->selectionSpansDisplays()) {
    ib_VideoButton->setEnabled(false);
    ib_VideoButton->setToolTip(QStringLiteral("Cannot record two displays"));
  } else {
    ib_VideoButton->setEnabled(true);
    ib_VideoButton->setToolTip(QStringLiteral("Capture a Video"));
  }
  // The button shows whether the overlay is really on.
  ib_WebcamButton->setChecked(mParentObject != nullptr && mParentObject->webcamOn());
  setWebcamTooltip();
  if (ib_WebcamButton->isHidden() == canUseWebcam) {
    ib_WebcamButton->setVisible(canUseWebcam);
    moveForWebcamButton(canUseWebcam ? kButtonStep : -kButtonStep);
  }
}

void CaptureSelectorController::showWindow() {
  closeAudioDevicePopOver();
  adjustControls();
  ib_CaptureTooltips->setText(QString(), 0);
  ib_ImageButton->setEnabled(true);
  ButtonPanelController::showWindow();
}

void CaptureSelectorController::close() {
  closeAudioDevicePopOver();
  ButtonPanelController::close();
}

}  // namespace vesk
