/*
 * Lists the sound server's input sources and its default source, and forwards source add and
 * remove events to a GUI-thread callback. Each query connects lazily through connected() and takes
 * the loop's lock. It then starts a PulseAudio operation whose callback fills a request object on
 * the caller's stack and signals the mainloop, and blocks in waitFor until the operation ends or
 * the context fails. watch stores the receiver and callback under mWatchMutex, because the
 * subscription callback reads them on the server's thread, and then subscribes to source events.
 */
#include "capture/audio/PulseAudioSourceDirectory.h"

#include "capturekit/PulseAudioLibrary.h"
#include "capturekit/PulseAudioLoop.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"

#include <QObject>

namespace vesk {
namespace {

// Waits (holding the loop's lock) until `operation` has finished or the connection has failed.
void waitFor(pa_threaded_mainloop *mainloop, pa_context *context, pa_operation *operation) {
  // A null operation (the request could not be sent) counts as finished, so the caller returns
  // whatever its request object already holds, which is empty.
  if (!operation) return;
  // Checking the context as well as the operation means a dropped connection ends the wait instead
  // of leaving the thread waiting for a signal that never comes.
  while (pulseAudio().pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
         PA_CONTEXT_IS_GOOD(pulseAudio().pa_context_get_state(context))) {
    pulseAudio().pa_threaded_mainloop_wait(mainloop);
  }
  pulseAudio().pa_operation_unref(operation);
}

// Filled by the list callback on the loop's thread; it lives on the querying thread's stack, so
// the query must not return before waitFor does.
struct SourceListRequest {
  pa_threaded_mainloop *mainloop;
  std::vector<AudioSource> sources;
};

struct DefaultSourceRequest {
  pa_threaded_mainloop *mainloop;
  QString name;
};

}  // namespace

PulseAudioSourceDirectory::PulseAudioSourceDirectory() : mLoop(std::make_unique<PulseAudioLoop>()) {}

PulseAudioSourceDirectory::~PulseAudioSourceDirectory() {
  // The loop's destructor disconnects first: no event reaches this object afterwards.
  mLoop.reset();
}

bool PulseAudioSourceDirectory::connected() {
  // Connecting is tried at most once per object: a failure is logged once, and every later call
  // returns false without retrying.
  if (!mTriedToConnect) {
    mTriedToConnect = true;
    auto made = mLoop->connect("Vesk");
    mConnected = bool(made);
    if (!made)
      HVLogWithPrefix(LogCategory::UI, "Audio devices: no sound server (%s)",
                      qPrintable(made.error().text));
  }
  // A connection that succeeded but whose context has since failed or terminated also reports not
  // connected.
  return mConnected && PA_CONTEXT_IS_GOOD(pulseAudio().pa_context_get_state(mLoop->context()));
}

std::vector<AudioSource> PulseAudioSourceDirectory::sources() {
  if (!connected()) return {};
  SourceListRequest request{mLoop->mainloop(), {}};
  PulseAudioLoop::Lock lock(*mLoop);
  pa_operation *operation = pulseAudio().pa_context_get_source_info_list(
      mLoop->context(),
      [](pa_context *, const pa_source_info *info, int eol, void *data) {
        auto *request = static_cast<SourceListRequest *>(data);
        // The callback runs once per source and once more with eol set (or with no info); only
        // that last call wakes the waiting thread.
        if (eol != 0 || info == nullptr) {
          pulseAudio().pa_threaded_mainloop_signal(request->mainloop, 0);
          return;
        }
        const QString name = QString::fromUtf8(info->name ? info->name : "");
        // The name is the source's ID, so a source without one cannot be listed.
        if (name.isEmpty()) return;
        const QString description = QString::fromUtf8(info->description ? info->description : "");
        // A source with an empty description is shown under its name, which then serves as both ID
        // and label.
        request->sources.push_back({name, description.isEmpty() ? name : description});
      },
      &request);
  waitFor(mLoop->mainloop(), mLoop->context(), operation);
  return request.sources;
}

QString PulseAudioSourceDirectory::defaultSourceID() {
  if (!connected()) return {};
  DefaultSourceRequest request{mLoop->mainloop(), {}};
  PulseAudioLoop::Lock lock(*mLoop);
  pa_operation *operation = pulseAudio().pa_context_get_server_info(
      mLoop->context(),
      [](pa_context *, const pa_server_info *info, void *data) {
        auto *request = static_cast<DefaultSourceRequest *>(data);
        // The name stays empty when the server reports no default source.
        if (info != nullptr && info->default_source_name != nullptr)
          request->name = QString::fromUtf8(info->default_source_name);
        // Signals even when info is null, so waitFor wakes in every case.
        pulseAudio().pa_threaded_mainloop_signal(request->mainloop, 0);
      },
      &request);
  waitFor(mLoop->mainloop(), mLoop->context(), operation);
  return request.name;
}

void PulseAudioSourceDirectory::watch(QObject *receiver, std::function<void()> changed) {
  {
    std::lock_guard guard(mWatchMutex);
    // A later watch call replaces the earlier receiver and callback; only one watcher is kept.
    mReceiver = receiver;
    mChanged = std::move(changed);
  }
  if (!connected()) return;
  PulseAudioLoop::Lock lock(*mLoop);
  pulseAudio().pa_context_set_subscribe_callback(
      mLoop->context(),
      [](pa_context *, pa_subscription_event_type_t event, uint32_t, void *data) {
        // Only additions and removals of sources pass: change events and every other facility are
        // dropped.
        const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility != PA_SUBSCRIPTION_EVENT_SOURCE || type == PA_SUBSCRIPTION_EVENT_CHANGE)
          return;
        auto *self = static_cast<PulseAudioSourceDirectory *>(data);
        std::lock_guard guard(self->mWatchMutex);
        if (!self->mReceiver || !self->mChanged) return;
        // A receiver gone by the time the GUI thread gets to it is not called.
        MainThread::run([receiver = self->mReceiver, changed = self->mChanged] {
          if (receiver) changed();
        });
      },
      this);
  // The subscription's result is not awaited: the operation is unreferenced at once and events
  // start arriving whenever the server answers.
  if (pa_operation *operation = pulseAudio().pa_context_subscribe(
          mLoop->context(), PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr)) {
    pulseAudio().pa_operation_unref(operation);
  }
}

}  // namespace vesk
