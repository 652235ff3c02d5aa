#pragma once

#include <optional>

#include <QString>

#include "capture/audio/AudioDeviceListController.h"

class QWidget;

namespace vesk {

class UserDefaults;

// The more ball's "Select Audio Input...": the sound-input chooser in a modal window "Audio Input
// Selection". The chooser's answer ends the window; a chosen input's unique ID is stored under
// `audioDeviceID`, a cancel (or the window closed) stores nothing. GUI thread.
class AudioInputSelection : public AudioDeviceListControllerDelegate {
 public:
  // Runs the window until the user chooses or cancels; answers what was stored, if anything.
  static std::optional<QString> run(UserDefaults &defaults, QWidget *parent,
                                    AudioDeviceServices services = AudioDeviceServices::system());

  void audioDeviceSelected(const std::optional<QString> &uniqueID) override;

 private:
  AudioInputSelection(UserDefaults &defaults, QWidget *window)
      : mDefaults(defaults), mWindow(window) {}

  UserDefaults &mDefaults;
  QWidget *mWindow;
  std::optional<QString> mStored;
};

}  // namespace vesk
