#pragma once

#include "capture/audio/AudioSourceDirectory.h"
#include "widgets/PanelKeyboard.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QWidget;

namespace vesk {

class AudioLevelIndicator;
class UserDefaults;
class VeskButton;

// Receives the chooser's answer.
class AudioDeviceListControllerDelegate {
 public:
  virtual ~AudioDeviceListControllerDelegate() = default;
  // The unique ID of the chosen input; none when the user cancelled or nothing was selected.
  virtual void audioDeviceSelected(const std::optional<QString> &uniqueID) = 0;
};

// Where the chooser's list and levels come from; tests put in their own.
struct AudioDeviceServices {
  std::function<std::unique_ptr<AudioSourceDirectory>()> directory;
  std::function<std::unique_ptr<AudioLevelMeters>()> meters;
  // PulseAudio.
  static AudioDeviceServices system();
};

// The chooser of the sound input that records the narration: every input with a live level meter,
// sorted by name, the stored one (else the system's default, else the first) selected, a switch
// to record without sound, and Cancel and Continue. Inputs that come or go while it is open
// rebuild the list, keeping the selection where it still exists. It reports the choice to its
// delegate and never stores it. Two looks: a list for a window, and a dark pop-over for the
// capture-type panel's video button, whose window never takes the keys: the panel hands them over
// (handleKey), Up and Down choose the input, and Tab, Left, Right and Return work its buttons from
// Continue, as on the panel. GUI thread only.
class AudioDeviceListController : public QObject {
  Q_OBJECT
 public:
  enum class Style { List, PopOver };
  // State the view shows.
  struct Parameters {
    bool animateProgress = false;   // the list is being built
    bool devicesFound = true;
    bool enabledButtons = false;
    bool mutedAudio = false;         // recording without sound
  };

  AudioDeviceListController(std::optional<QString> selectedDevice, Style style, UserDefaults &defaults,
                            AudioDeviceServices services = AudioDeviceServices::system(), QObject *parent = nullptr);
  ~AudioDeviceListController() override;

  QWidget *view() const { return mView; }
  void setDelegate(AudioDeviceListControllerDelegate *delegate) { mDelegate = delegate; }
  AudioDeviceListControllerDelegate *delegate() const { return mDelegate; }
  const std::vector<AudioSource> &audioDevices() const { return mAudioDevices; }
  const Parameters &parameters() const { return mParameters; }
  // The unique ID of the selected row, if any.
  std::optional<QString> selectedDeviceID() const;

  // A key handed over while the pop-over shows: true when it was the chooser's.
  bool handleKey(const QKeyEvent &event);

  // Actions.
  void finishedSelectingDevice();
  void cancelSelectingDevice();
  void toggleMutedAudio();
  // Stops listening for devices and metering; the owner calls it when done with the chooser.
  void invalidate();

  // Fills the list, starts watching for devices and the meters (0.05 s after creation).
  void initializeDeviceDisplay();
  void refreshDeviceList();
  void setAudioDevices(std::vector<AudioSource> devices);
  void selectAudioDevice(const std::optional<QString> &uniqueID);
  void handleDeviceChange();
  void syncMutedAudioParameter();
  void startIndicatingVolume();
  void updateVolumeIndicator();
  void stopIndicatingVolume();
  AudioLevelIndicator *levelIndicatorFor(const QString &uniqueID) const;

  // Over the system's inputs (a directory of the sound server's list; nothing is opened).
  static std::vector<AudioSource> systemAudioDevices(AudioSourceDirectory &directory);
  static bool systemHasAudioDevices(AudioSourceDirectory &directory);
  static std::optional<QString> defaultSystemAudioDeviceID(AudioSourceDirectory &directory);
  static bool deviceIsAvailable(AudioSourceDirectory &directory, const std::optional<QString> &uniqueID);

 private:
  void buildView(Style style);
  void setAnimateProgress(bool animate);
  void setEnabledButtons(bool enabled);
  void setDevicesFound(bool found);

  AudioDeviceListControllerDelegate *mDelegate = nullptr;
  Style mStyle;
  UserDefaults &mDefaults;
  std::unique_ptr<AudioSourceDirectory> mDirectory;
  std::unique_ptr<AudioLevelMeters> mMeters;
  std::vector<AudioSource> mAudioDevices;
  std::optional<QString> mLastSelectedDeviceID;
  Parameters mParameters;
  bool mWatching = false;
  bool mInvalidated = false;
  QTimer mStartTimer;
  QTimer mVolumeTimer;

  QPointer<QWidget> mView;   // owned by the caller's window once shown; deleted with this otherwise
  QListWidget *mList = nullptr;
  QLabel *mNoDevicesLabel = nullptr;
  QLabel *mMuteBox = nullptr;
  QProgressBar *mProgress = nullptr;
  VeskButton *mMuteButton = nullptr;
  VeskButton *mCancelButton = nullptr;
  VeskButton *mContinueButton = nullptr;
  PanelKeyboard mKeyboard;
};

}  // namespace vesk
