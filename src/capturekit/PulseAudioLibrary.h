#pragma once

#include "platform/SharedLibraries.h"

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <QByteArray>

#include <array>

namespace vesk {

// Every PulseAudio function the program calls, each with the library that holds it. Adding a call
// means adding its name here; the table below and the look-up are generated from this list.
#define VESK_PULSEAUDIO_FUNCTIONS(X)             \
  X(LibPulse, pa_bytes_to_usec)                  \
  X(LibPulse, pa_context_connect)                \
  X(LibPulse, pa_context_disconnect)             \
  X(LibPulse, pa_context_errno)                  \
  X(LibPulse, pa_context_get_server_info)        \
  X(LibPulse, pa_context_get_source_info_list)   \
  X(LibPulse, pa_context_get_state)              \
  X(LibPulse, pa_context_new)                    \
  X(LibPulse, pa_context_rttime_new)             \
  X(LibPulse, pa_context_set_state_callback)     \
  X(LibPulse, pa_context_set_subscribe_callback) \
  X(LibPulse, pa_context_subscribe)              \
  X(LibPulse, pa_context_unref)                  \
  X(LibPulse, pa_operation_get_state)            \
  X(LibPulse, pa_operation_unref)                \
  X(LibPulse, pa_rtclock_now)                    \
  X(LibPulse, pa_stream_connect_record)          \
  X(LibPulse, pa_stream_disconnect)              \
  X(LibPulse, pa_stream_drop)                    \
  X(LibPulse, pa_stream_get_device_name)         \
  X(LibPulse, pa_stream_get_latency)             \
  X(LibPulse, pa_stream_get_sample_spec)         \
  X(LibPulse, pa_stream_get_state)               \
  X(LibPulse, pa_stream_new)                     \
  X(LibPulse, pa_stream_peek)                    \
  X(LibPulse, pa_stream_readable_size)           \
  X(LibPulse, pa_stream_set_read_callback)       \
  X(LibPulse, pa_stream_set_state_callback)      \
  X(LibPulse, pa_stream_unref)                   \
  X(LibPulse, pa_strerror)                       \
  X(LibPulse, pa_threaded_mainloop_free)         \
  X(LibPulse, pa_threaded_mainloop_get_api)      \
  X(LibPulse, pa_threaded_mainloop_lock)         \
  X(LibPulse, pa_threaded_mainloop_new)          \
  X(LibPulse, pa_threaded_mainloop_signal)       \
  X(LibPulse, pa_threaded_mainloop_start)        \
  X(LibPulse, pa_threaded_mainloop_stop)         \
  X(LibPulse, pa_threaded_mainloop_unlock)       \
  X(LibPulse, pa_threaded_mainloop_wait)         \
  X(LibPulse, pa_usec_to_bytes)                  \
  X(LibPulseSimple, pa_simple_drain)             \
  X(LibPulseSimple, pa_simple_flush)             \
  X(LibPulseSimple, pa_simple_free)              \
  X(LibPulseSimple, pa_simple_new)               \
  X(LibPulseSimple, pa_simple_write)

// The PulseAudio client libraries, opened with dlopen() on first use rather than linked: linked,
// they would make every start map some 15 shared libraries (libsndfile and its codecs...) although
// only recordings, the level meters, the list of inputs and the movie preview's sound use them.
// Immutable once opened: any thread may call through the table.
class PulseAudioLibrary : public SharedLibraryTable<PulseAudioLibrary> {
  VESK_SHARED_LIBRARY_TABLE(PulseAudioLibrary, "PulseAudio", VESK_PULSEAUDIO_FUNCTIONS)

  enum Library { LibPulse, LibPulseSimple, LibraryCount };
  // The sonames of the libraries the program is built against.
  static std::array<QByteArray, LibraryCount> sonames();
};

// The table PulseAudioLibrary::load() opened (see SharedLibraryTable::loaded()).
inline const PulseAudioLibrary &pulseAudio() { return PulseAudioLibrary::loaded(); }

}  // namespace vesk
