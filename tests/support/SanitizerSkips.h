#pragma once

// What a ThreadSanitizer build cannot run, for the tests that skip it there; plain and
// AddressSanitizer builds run them all.
namespace vesk::test {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

// Recordings grab and write each frame within its slot of the movie clock; ThreadSanitizer runs the
// writers several times slower than real time, so slots are missed and the lengths drift.
inline constexpr const char *kNoRealTimeRecording =
    "a real-time recording cannot keep its timing under ThreadSanitizer";

// glibc starts getaddrinfo_a()'s lookup thread behind ThreadSanitizer's back (no interceptor sees
// it), and that thread crashes in its first allocation: in a test, and in the program, whose
// account window checks the network with it.
inline constexpr const char *kNoSystemNameLookup =
    "the system name lookup cannot run under ThreadSanitizer";

// ThreadSanitizer holds a signal back until the thread reaches one of its own safe points; a call
// blocked in the kernel outside them (open() on a FIFO nobody writes) never lets the handler run.
inline constexpr const char *kNoSignalInBlockedCall =
    "ThreadSanitizer delivers no signal during a blocked open()";

}  // namespace vesk::test
