/*
 * Keeps one PulseAudio peak-detecting record stream per measured input. Each stream's newest peak
 * goes into an atomic, which maxDecibels reads on the GUI thread while onRead runs on the loop's
 * thread. setSources connects on its first call only, keeps the streams still asked for and opens
 * the rest under the loop's lock.
 */
#include "capture/audio/PulseAudioPeakMeters.h"

#include "capturekit/PulseAudioLibrary.h"
#include "capturekit/PulseAudioLoop.h"
#include "log/HVLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesk {

PulseAudioPeakMeters::PulseAudioPeakMeters() : mLoop(std::make_unique<PulseAudioLoop>()) {}

PulseAudioPeakMeters::~PulseAudioPeakMeters() {
  // The streams close while the loop still exists, because closeAll takes its lock.
  closeAll();
  mLoop.reset();
}

float PulseAudioPeakMeters::decibelsOfPeak(float peak) {
  // Zero, negative (including the unread -1 start value) and non-finite peaks give kNoLevel; 0.5
  // gives about -6 dB.
  if (!(peak > 0.0f) || !std::isfinite(peak)) return kNoLevel;
  return 20.0f * std::log10(peak);
}

void PulseAudioPeakMeters::onRead(pa_stream *stream, std::size_t, void *data) {
  auto *meter = static_cast<Meter *>(data);
  const void *samples = nullptr;
  std::size_t length = 0;
  while (pulseAudio().pa_stream_readable_size(stream) > 0) {
    if (pulseAudio().pa_stream_peek(stream, &samples, &length) < 0) return;
    if (length == 0) return;
    // A hole arrives with null samples but a nonzero length, and it is still dropped below so the
    // loop moves on.
    if (samples != nullptr && length >= sizeof(float)) {
      // Each sample is already the peak of its stretch; the newest one is the level now.
      float peak = 0;
      // For a 12-byte fragment this copies the third float, at offset 8; memcpy avoids an
      // unaligned read.
      std::memcpy(&peak, static_cast<const char *>(samples) + (length / sizeof(float) - 1) * sizeof(float),
                  sizeof(float));
      meter->peak.store(std::clamp(std::fabs(peak), 0.0f, 1.0f));
    }
    pulseAudio().pa_stream_drop(stream);
  }
}

void PulseAudioPeakMeters::closeAll() {
  if (mMeters.empty()) return;
  PulseAudioLoop::Lock lock(*mLoop);
  for (auto &[id, meter] : mMeters) {
    if (!meter->stream) continue;
    // Clearing the callback under the lock keeps onRead from writing into a Meter that
    // mMeters.clear() frees after the unlock.
    pulseAudio().pa_stream_set_read_callback(meter->stream, nullptr, nullptr);
    pulseAudio().pa_stream_disconnect(meter->stream);
    pulseAudio().pa_stream_unref(meter->stream);
    meter->stream = nullptr;
  }
  lock.unlock();
  mMeters.clear();
}

void PulseAudioPeakMeters::setSources(const std::vector<QString> &uniqueIDs) {
  if (!mTriedToConnect) {
    mTriedToConnect = true;
    auto made = mLoop->connect("Vesk");
    mConnected = bool(made);
    if (!made)
      HVLogWithPrefix(LogCategory::UI, "Level meters: no sound server (%s)",
                      qPrintable(made.error().text));
  }
  // Streams of inputs no longer measured go; the others stay as they are.
  std::map<QString, std::unique_ptr<Meter>> kept;
  for (const QString &id : uniqueIDs) {
    // extract moves the node with its open stream and peak intact, so closeAll below closes only
    // the dropped inputs.
    if (auto found = mMeters.find(id); found != mMeters.end()) kept.insert(mMeters.extract(found));
  }
  closeAll();
  mMeters = std::move(kept);
  if (!mConnected) return;

  PulseAudioLoop::Lock lock(*mLoop);
  for (const QString &id : uniqueIDs) {
    if (mMeters.count(id) != 0) continue;
    auto meter = std::make_unique<Meter>();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 25, 1};
    meter->stream =
        pulseAudio().pa_stream_new(mLoop->context(), "Vesk level meter", &spec, nullptr);
    if (meter->stream) {
      pulseAudio().pa_stream_set_read_callback(meter->stream, &PulseAudioPeakMeters::onRead,
                                               meter.get());
      pa_buffer_attr attributes{};
      attributes.maxlength = uint32_t(-1);
      // One float per fragment makes each read callback carry a single peak.
      attributes.fragsize = sizeof(float);
      const QByteArray device = id.toUtf8();
      const auto flags = pa_stream_flags_t(PA_STREAM_DONT_MOVE | PA_STREAM_PEAK_DETECT | PA_STREAM_ADJUST_LATENCY);
      if (pulseAudio().pa_stream_connect_record(meter->stream, device.constData(), &attributes,
                                                flags) < 0) {
        HVLogWithPrefix(LogCategory::UI, "Level meters: cannot measure %s", device.constData());
        pulseAudio().pa_stream_set_read_callback(meter->stream, nullptr, nullptr);
        pulseAudio().pa_stream_unref(meter->stream);
        // The Meter is kept without a stream, so its peak stays -1 and maxDecibels gives kNoLevel
        // for this input.
        meter->stream = nullptr;
      }
    }
    mMeters.emplace(id, std::move(meter));
  }
}

float PulseAudioPeakMeters::maxDecibels(const QString &uniqueID) const {
  const auto found = mMeters.find(uniqueID);
  if (found == mMeters.end()) return kNoLevel;
  return decibelsOfPeak(found->second->peak.load());
}

}  // namespace vesk
