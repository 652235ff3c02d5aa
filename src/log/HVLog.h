#pragma once

#include <atomic>
#include <cstdint>

// Log categories: bits of gLogFlags. A line is written when any bit of its category is set in the
// mask at the moment of the call.
namespace vesk::LogCategory {
inline constexpr std::uint32_t Error = 0x1;           // "E"
inline constexpr std::uint32_t Normal = 0x2;          // "N"
inline constexpr std::uint32_t Verbose = 0x4;         // "V"
inline constexpr std::uint32_t Beta = 0x8;            // "B"
inline constexpr std::uint32_t RESTCall = 0x10000;    // "R", file "VeskRESTCall"
inline constexpr std::uint32_t UI = 0x1000000;        // "U"
inline constexpr std::uint32_t Bin = 0x2000000;       // "C", file "OrvaneBin"
inline constexpr std::uint32_t Pref = 0x4000000;      // "P", file "VeskPrefLog"
inline constexpr std::uint32_t History = 0x8000000;   // "H", file "VeskHistoryLog"
inline constexpr std::uint32_t Sharing = 0x10000000;  // "S", file "VeskSharingLog"
}  // namespace vesk::LogCategory

extern std::atomic<std::uint32_t> gLogFlags;

// printf-style; %s takes UTF-8 text (use qPrintable / .toUtf8().constData()). Secret values in
// key=value, JSON, XML and property-list forms are redacted before the line reaches a file.
void HVLogWithPrefix(std::uint32_t category, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
