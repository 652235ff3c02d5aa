#pragma once

#include <QVariant>
#include <QVariantMap>

#include <span>
#include <string_view>

namespace vesk {

// The kind of movie a recording makes, stored under "PrefFormat" as its number. Readers compare
// with these values; any other stored number is none of them.
enum class VideoFormat : qint64 { Unset = 0, SWF = 1, MPEG4 = 2 };

constexpr VideoFormat videoFormatFromStored(qint64 stored) { return static_cast<VideoFormat>(stored); }
constexpr qint64 storedVideoFormat(VideoFormat format) { return static_cast<qint64>(format); }

// How a user default is read and written.
enum class DefaultType { Bool, Integer, String, Array, Data, Any };

// One user default of the program: its key, its type, the value registered at start-up (invalid:
// read and written, never registered) and the check a stored value must pass to be used (null: any
// value of the type). Destinations keep their own keys (service addresses, keys) in their folders.
struct ApplicationDefault {
  std::string_view key;
  DefaultType type;
  QVariant registered;
  bool (*check)(const QVariant &value) = nullptr;

  bool accepts(const QVariant &value) const { return check == nullptr || check(value); }
};

// Every user default the program shares between its parts (the keys of core/DefaultsKeys.h).
// Built on first use; used on the GUI thread and read-only after.
std::span<const ApplicationDefault> applicationDefaults();

// The row of `key`, which must be one of the table's.
const ApplicationDefault &applicationDefault(std::string_view key);

// The values start-up registers (the rows with a registered value).
QVariantMap registeredApplicationDefaults();

}  // namespace vesk
