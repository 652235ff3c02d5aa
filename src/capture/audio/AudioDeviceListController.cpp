/*
 * Shows a chooser of sound inputs, each with a live level meter, plus a mute toggle and Cancel and
 * Continue buttons. The constructor builds the widgets and syncs mute from the user defaults, then
 * a 50 ms single-shot timer fills the list: inputs are read from the directory, sorted by name and
 * given rows with meters. The remembered input is selected, else the system default, else the
 * first row; watching for device changes starts, and the meters refresh every 50 ms. A device
 * change rebuilds the list and keeps the selection. Continue, a double-click and Cancel report to
 * the delegate, Cancel as no device; invalidate stops the timers and drops the directory and
 * meters.
 */
#include "capture/audio/AudioDeviceListController.h"

#include "capture/audio/AudioLevelIndicator.h"
#include "capture/audio/PulseAudioPeakMeters.h"
#include "capture/audio/PulseAudioSourceDirectory.h"
#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "log/HVLog.h"
#include "platform/UserDefaults.h"
#include "widgets/NamedImage.h"
#include "widgets/VeskButton.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

// Q_INIT_RESOURCE has to run outside any namespace, hence this file-level helper, which the
// constructor calls once per process.
static void initChooserArt() { Q_INIT_RESOURCE(recording); }

namespace vesk {
namespace {

constexpr int kStartDelayMs = 50;
constexpr int kVolumeRefreshMs = 50;
constexpr int kRowHeight = 28;
constexpr int kViewWidth = 320;
constexpr int kVisibleRows = 5;
// Each list item carries its input's uniqueID under this role; the display role holds the name.
constexpr int kUniqueIDRole = Qt::UserRole + 1;

}  // namespace

// Each controller calls these factories for its own directory and meters, so every chooser has its
// own sound-server connection.
AudioDeviceServices AudioDeviceServices::system() {
  return {[] { return std::make_unique<PulseAudioSourceDirectory>(); },
          [] { return std::make_unique<PulseAudioPeakMeters>(); }};
}

std::vector<AudioSource> AudioDeviceListController::systemAudioDevices(AudioSourceDirectory &directory) {
  return directory.sources();
}

bool AudioDeviceListController::systemHasAudioDevices(AudioSourceDirectory &directory) {
  return !directory.sources().empty();
}

// A default ID counts only while it is among the current sources; an empty default gives none
// without a second lookup.
std::optional<QString> AudioDeviceListController::defaultSystemAudioDeviceID(AudioSourceDirectory &directory) {
  const QString id = directory.defaultSourceID();
  if (id.isEmpty()) return std::nullopt;
  const auto sources = directory.sources();
  const bool present = std::any_of(sources.begin(), sources.end(), [&](const AudioSource &s) { return s.uniqueID == id; });
  return present ? std::optional<QString>(id) : std::nullopt;
}

bool AudioDeviceListController::deviceIsAvailable(AudioSourceDirectory &directory,
                                                  const std::optional<QString> &uniqueID) {
  // No ID or an empty one is unavailable without querying the directory.
  if (!uniqueID || uniqueID->isEmpty()) return false;
  const auto sources = directory.sources();
  return std::any_of(sources.begin(), sources.end(), [&](const AudioSource &s) { return s.uniqueID == *uniqueID; });
}

AudioDeviceListController::AudioDeviceListController(std::optional<QString> selectedDevice, Style style,
                                                     UserDefaults &defaults, AudioDeviceServices services,
                                                     QObject *parent)
    : QObject(parent),
      mStyle(style),
      mDefaults(defaults),
      mDirectory(services.directory ? services.directory() : nullptr),
      mMeters(services.meters ? services.meters() : nullptr),
      mLastSelectedDeviceID(std::move(selectedDevice)) {
  // A function-local static, so the resource is registered once however many choosers are made.
  static const bool artReady = (initChooserArt(), true);
  Q_UNUSED(artReady);
  // The widgets must exist first, because the next two calls show and hide them.
  buildView(style);
  setAnimateProgress(true);
  syncMutedAudioParameter();
  // Filled a moment later, so the chooser shows at once; timers also run inside modal windows.
  mStartTimer.setSingleShot(true);
  mStartTimer.setInterval(kStartDelayMs);
  connect(&mStartTimer, &QTimer::timeout, this, &AudioDeviceListController::initializeDeviceDisplay);
  mStartTimer.start();
  // Repeating, but started only by startIndicatingVolume once there are rows to meter.
  mVolumeTimer.setInterval(kVolumeRefreshMs);
  connect(&mVolumeTimer, &QTimer::timeout, this, &AudioDeviceListController::updateVolumeIndicator);
}

AudioDeviceListController::~AudioDeviceListController() {
  invalidate();
  // mView becomes null once the widget is deleted elsewhere; a view placed in a window belongs to
  // that window, so only an unparented one is deleted here.
  if (mView && !mView->parent()) delete mView.data();
}

void AudioDeviceListController::buildView(Style style) {
  auto *view = new QWidget;
  mView = view;
  view->setObjectName(style == Style::PopOver ? QStringLiteral("AudioDevicePopOver") : QStringLiteral("AudioDeviceList"));
  view->setAccessibleName(veskText("Sound Input"));
  // Only the pop-over gets the dark palette and the frameless list.
  const bool dark = style == Style::PopOver;
  // A window of its own takes the keys as any window does; the pop-over gets them handed over.
  const Qt::FocusPolicy focus = dark ? Qt::NoFocus : Qt::StrongFocus;
  QPalette palette = view->palette();
  if (dark) {
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Highlight, QColor(70, 110, 170));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    view->setPalette(palette);
  }

  auto *layout = new QVBoxLayout(view);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  auto *title = new QLabel(veskText("Record sound from:"), view);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);

  mProgress = new QProgressBar(view);
  // A 0..0 range makes the bar an endless busy indicator rather than a percentage.
  mProgress->setRange(0, 0);
  mProgress->setTextVisible(false);
  mProgress->setMaximumHeight(6);
  mProgress->setAccessibleName(veskText("Looking for sound inputs"));
  layout->addWidget(mProgress);

  mList = new QListWidget(view);
  mList->setAccessibleName(veskText("Sound Inputs"));
  mList->setSelectionMode(QAbstractItemView::SingleSelection);
  mList->setFocusPolicy(focus);
  // Five rows of 28 plus 4 for the frame: 144 pixels.
  mList->setFixedHeight(kRowHeight * kVisibleRows + 4);
  mList->setFrameShape(dark ? QFrame::NoFrame : QFrame::StyledPanel);
  layout->addWidget(mList);

  mNoDevicesLabel = new QLabel(
      veskText("No sound input was found. The video will be recorded without sound."), view);
  mNoDevicesLabel->setWordWrap(true);
  mNoDevicesLabel->hide();
  layout->addWidget(mNoDevicesLabel);

  // Shown over the list while sound is off.
  mMuteBox = new QLabel(veskText("Sound will not be recorded"), mList);
  mMuteBox->setAlignment(Qt::AlignCenter);
  mMuteBox->setAutoFillBackground(true);
  QPalette boxPalette = mMuteBox->palette();
  boxPalette.setColor(QPalette::Window, QColor(0, 0, 0, 170));
  boxPalette.setColor(QPalette::WindowText, QColor(255, 210, 60));
  mMuteBox->setPalette(boxPalette);
  mMuteBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Covers the list: 320 minus the view's 8 + 8 margins gives 304 wide, and 144 high.
  mMuteBox->setGeometry(0, 0, kViewWidth - 16, kRowHeight * kVisibleRows + 4);
  mMuteBox->hide();

  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  mMuteButton = new VeskButton(view);
  mMuteButton->setCheckable(true);
  mMuteButton->setFixedSize(40, 26);
  mMuteButton->setFocusPolicy(focus);
  buttons->addWidget(mMuteButton);
  buttons->addStretch(1);
  mCancelButton = new VeskButton(view);
  mCancelButton->setText(veskText("Cancel"));
  mCancelButton->setToolTip(veskText("Cancel"));
  // Dark text would vanish on the pop-over's dark buttons.
  if (dark) mCancelButton->setTextColor(Qt::white);
  mContinueButton = new VeskButton(view);
  mContinueButton->setText(veskText("Continue"));
  mContinueButton->setToolTip(veskText("Continue"));
  mContinueButton->setTextColor(Qt::yellow);
  for (VeskButton *button : {mCancelButton, mContinueButton}) {
    button->setFixedSize(84, 26);
    button->setFocusPolicy(focus);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  view->setFixedWidth(kViewWidth);
  view->adjustSize();

  connect(mContinueButton, &QAbstractButton::clicked, this, &AudioDeviceListController::finishedSelectingDevice);
  connect(mCancelButton, &QAbstractButton::clicked, this, &AudioDeviceListController::cancelSelectingDevice);
  // Toggled, not clicked: a screen reader toggles a checkable button without clicking it. The
  // button also follows the stored setting, so only a change of that setting acts.
  connect(mMuteButton, &QAbstractButton::toggled, this, [this](bool on) {
    // syncMutedAudioParameter checks the button to match the stored value, and since that change
    // equals the setting it does not toggle again.
    if (on != (mDefaults.integerForKey(QLatin1String(OvlUDMuteAudio)) != 0)) toggleMutedAudio();
  });
  connect(mList, &QListWidget::itemDoubleClicked, this, &AudioDeviceListController::finishedSelectingDevice);
  mKeyboard.setButtons({mMuteButton, mCancelButton, mContinueButton});
}

bool AudioDeviceListController::handleKey(const QKeyEvent &event) {
  // The keypad modifier is ignored, so the arrows on the number pad count as plain keys.
  const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event.key() == Qt::Key_Up || event.key() == Qt::Key_Down)) {
    const int row = mList->currentRow() + (event.key() == Qt::Key_Down ? 1 : -1);
    // The arrows move the selection only while the buttons are enabled and within the list, yet
    // they are always consumed, even at either end or before the list is filled.
    if (mParameters.enabledButtons && row >= 0 && row < mList->count()) {
      mList->setCurrentRow(row);
      mList->item(row)->setSelected(true);
    }
    return true;
  }
  // The first other key shows the keyboard highlight on Continue, but only once the buttons are
  // enabled.
  if (!mKeyboard.current() && mParameters.enabledButtons) mKeyboard.show(mContinueButton);
  return mKeyboard.handleKey(event);
}

void AudioDeviceListController::setAnimateProgress(bool animate) {
  mParameters.animateProgress = animate;
  if (mProgress) mProgress->setVisible(animate);
}

void AudioDeviceListController::setEnabledButtons(bool enabled) {
  mParameters.enabledButtons = enabled;
  for (VeskButton *button : {mMuteButton, mCancelButton, mContinueButton})
    if (button) button->setEnabled(enabled);
  // The pop-over's keys start at Continue, as Return goes on with the input selected.
  if (enabled && mStyle == Style::PopOver && !mKeyboard.current()) mKeyboard.show(mContinueButton);
}

void AudioDeviceListController::setDevicesFound(bool found) {
  mParameters.devicesFound = found;
  if (mNoDevicesLabel) mNoDevicesLabel->setVisible(!found);
}

std::optional<QString> AudioDeviceListController::selectedDeviceID() const {
  if (!mList) return std::nullopt;
  const QList<QListWidgetItem *> selected = mList->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  // The list allows a single selection, so the first selected item is the choice.
  return selected.first()->data(kUniqueIDRole).toString();
}

void AudioDeviceListController::finishedSelectingDevice() {
  const std::optional<QString> chosen = selectedDeviceID();
  HVLogWithPrefix(LogCategory::UI, "Audio chooser: continue with %s", chosen ? qPrintable(*chosen) : "no device");
  // With no delegate nothing is reported. Continue with nothing selected reports no device, the
  // same as Cancel.
  if (mDelegate) mDelegate->audioDeviceSelected(chosen);
}

void AudioDeviceListController::cancelSelectingDevice() {
  HVLogWithPrefix(LogCategory::UI, "Audio chooser: cancelled");
  if (mDelegate) mDelegate->audioDeviceSelected(std::nullopt);
}

void AudioDeviceListController::toggleMutedAudio() {
  // Any non-zero stored value means muted; it is written back as 1 or 0 and saved before the
  // display follows.
  const qint64 muted = mDefaults.integerForKey(QLatin1String(OvlUDMuteAudio));
  mDefaults.setInteger(muted == 0 ? 1 : 0, QLatin1String(OvlUDMuteAudio));
  mDefaults.synchronize();
  syncMutedAudioParameter();
}

void AudioDeviceListController::syncMutedAudioParameter() {
  const bool muted = mDefaults.integerForKey(QLatin1String(OvlUDMuteAudio)) != 0;
  mParameters.mutedAudio = muted;
  if (mMuteBox) {
    // Raising keeps the box above the row widgets that later rows add to the list.
    mMuteBox->setVisible(muted);
    mMuteBox->raise();
  }
  if (mMuteButton) {
    mMuteButton->setChecked(muted);
    mMuteButton->setToolTip(muted ? veskText("Unmute") : veskText("Mute"));
    mMuteButton->setImage(QPixmap::fromImage(
        NamedImage::load(muted ? QStringLiteral("RecordMuted") : QStringLiteral("RecordMute"), mMuteButton->devicePixelRatioF())));
  }
  if (mList) {
    for (int row = 0; row < mList->count(); ++row) {
      if (auto *meter = mList->itemWidget(mList->item(row))->findChild<AudioLevelIndicator *>()) meter->setMutedDisplay(muted);
    }
  }
}

void AudioDeviceListController::initializeDeviceDisplay() {
  // Guards against a timeout that was already queued when invalidate stopped the timer.
  if (mInvalidated) return;
  refreshDeviceList();
  // The watch is registered only once, even though refreshes repeat; `this` is given as the
  // context for its callback.
  if (mDirectory && !mWatching) {
    mWatching = true;
    mDirectory->watch(this, [this] { handleDeviceChange(); });
  }
  // Selecting runs after the refresh so that the new rows can be matched.
  selectAudioDevice(mLastSelectedDeviceID);
  startIndicatingVolume();
  setAnimateProgress(false);
  setEnabledButtons(true);
}

void AudioDeviceListController::refreshDeviceList() {
  setAudioDevices(mDirectory ? systemAudioDevices(*mDirectory) : std::vector<AudioSource>{});
}

void AudioDeviceListController::setAudioDevices(std::vector<AudioSource> devices) {
  QCollator collator;
  // Names are compared case-insensitively by locale, so "built-in mic" sorts before "USB Audio";
  // the stable sort keeps equal names in the directory's order.
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(devices.begin(), devices.end(), [&](const AudioSource &a, const AudioSource &b) {
    return collator.compare(a.displayName, b.displayName) < 0;
  });
  mAudioDevices = std::move(devices);
  setDevicesFound(!mAudioDevices.empty());
  if (!mList) return;
  mList->clear();
  for (const AudioSource &device : mAudioDevices) {
    auto *item = new QListWidgetItem(device.displayName, mList);
    item->setData(kUniqueIDRole, device.uniqueID);
    item->setSizeHint(QSize(0, kRowHeight));
    // The row's text is the list's own; the row widget only adds the meter at its right.
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 6, 0);
    rowLayout->addStretch(1);
    auto *meter = new AudioLevelIndicator(row);
    meter->setAccessibleName(veskText("Level of %1").arg(device.displayName));
    meter->setFixedSize(110, 12);
    meter->setMutedDisplay(mParameters.mutedAudio);
    rowLayout->addWidget(meter);
    mList->setItemWidget(item, row);
  }
  // Raised again, because the new row widgets would otherwise cover the mute box.
  if (mMuteBox) mMuteBox->raise();
}

void AudioDeviceListController::selectAudioDevice(const std::optional<QString> &uniqueID) {
  if (!mList) return;
  const auto rowOf = [this](const std::optional<QString> &id) -> int {
    if (!id) return -1;
    for (int row = 0; row < mList->count(); ++row)
      if (mList->item(row)->data(kUniqueIDRole).toString() == *id) return row;
    return -1;
  };
  int row = rowOf(uniqueID);
  // Fallbacks: a remembered ID that has gone falls to the system default if listed, then to row 0;
  // an empty list ends with nothing selected.
  if (row < 0 && mDirectory) row = rowOf(defaultSystemAudioDeviceID(*mDirectory));
  if (row < 0 && mList->count() > 0) row = 0;
  // Cleared first, so when no row is found the old selection does not survive.
  mList->clearSelection();
  if (row >= 0) {
    mList->setCurrentRow(row);
    mList->item(row)->setSelected(true);
  }
}

void AudioDeviceListController::handleDeviceChange() {
  if (mInvalidated) return;
  HVLogWithPrefix(LogCategory::UI, "Audio chooser: sound inputs changed");
  setAnimateProgress(true);
  // The meters stop before the rows are rebuilt and get the new list afterwards.
  stopIndicatingVolume();
  // Remembering the current selection lets it survive the rebuild while that input is still
  // present.
  mLastSelectedDeviceID = selectedDeviceID();
  refreshDeviceList();
  selectAudioDevice(mLastSelectedDeviceID);
  startIndicatingVolume();
  setAnimateProgress(false);
}

void AudioDeviceListController::startIndicatingVolume() {
  if (mInvalidated) return;
  if (mMeters) {
    std::vector<QString> ids;
    for (const AudioSource &device : mAudioDevices) ids.push_back(device.uniqueID);
    // Every listed input is metered, not only the selected one.
    mMeters->setSources(ids);
  }
  mVolumeTimer.start();
}

void AudioDeviceListController::updateVolumeIndicator() {
  if (!mMeters || !mList) return;
  for (int row = 0; row < mList->count(); ++row) {
    QListWidgetItem *item = mList->item(row);
    QWidget *rowWidget = mList->itemWidget(item);
    auto *meter = rowWidget ? rowWidget->findChild<AudioLevelIndicator *>() : nullptr;
    if (!meter) continue;
    const float decibels = mMeters->maxDecibels(item->data(kUniqueIDRole).toString());
    // kNoLevel becomes no value, and a level the transformer cannot give shows as 0.
    const auto level = DecibelToAudioLevelTransformer::transformedValue(
        decibels == AudioLevelMeters::kNoLevel ? std::nullopt : std::optional<double>(decibels));
    meter->setLevel(level.value_or(0));
  }
}

AudioLevelIndicator *AudioDeviceListController::levelIndicatorFor(const QString &uniqueID) const {
  if (!mList) return nullptr;
  for (int row = 0; row < mList->count(); ++row) {
    QListWidgetItem *item = mList->item(row);
    if (item->data(kUniqueIDRole).toString() != uniqueID) continue;
    QWidget *rowWidget = mList->itemWidget(item);
    // Null when the ID is not listed or its row has no meter.
    return rowWidget ? rowWidget->findChild<AudioLevelIndicator *>() : nullptr;
  }
  return nullptr;
}

void AudioDeviceListController::stopIndicatingVolume() {
  mVolumeTimer.stop();
  // An empty source list ends all metering.
  if (mMeters) mMeters->setSources({});
}

void AudioDeviceListController::invalidate() {
  // Runs once: the destructor calls it as well, and a second call returns here.
  if (mInvalidated) return;
  mInvalidated = true;
  mStartTimer.stop();
  stopIndicatingVolume();
  // Events of the sound server stop with the connection.
  mDirectory.reset();
  // The guards on mDirectory and mMeters make later calls quiet once these are reset.
  mMeters.reset();
}

}  // namespace vesk
