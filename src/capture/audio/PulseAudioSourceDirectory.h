#pragma once

#include "capture/audio/AudioSourceDirectory.h"

#include <QPointer>

#include <memory>
#include <mutex>

namespace vesk {

class PulseAudioLoop;

// The sound inputs of the user's PulseAudio server (PipeWire's pulse server works too): the
// server's source list and default source, and its source events for hot-plugging. Queries wait
// for the server's answer; without a server every list is empty. GUI thread; the server's events
// arrive on its own thread and are passed on as queued calls.
class PulseAudioSourceDirectory : public AudioSourceDirectory {
 public:
  PulseAudioSourceDirectory();
  ~PulseAudioSourceDirectory() override;

  std::vector<AudioSource> sources() override;
  QString defaultSourceID() override;
  void watch(QObject *receiver, std::function<void()> changed) override;

 private:
  bool connected();

  std::unique_ptr<PulseAudioLoop> mLoop;
  bool mConnected = false;
  bool mTriedToConnect = false;
  std::mutex mWatchMutex;   // the watcher is read on the server's thread
  QPointer<QObject> mReceiver;
  std::function<void()> mChanged;
};

}  // namespace vesk
