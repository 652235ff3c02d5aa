#pragma once

#include <QString>
#include <cstdint>
#include <expected>
#include <functional>

namespace vesk {

// A key combination as the shortcut recorder hands it over: modifier flags already in hot-key
// (Carbon) form and the positional virtual key code (KeyTranslation), -1 for none.
struct KeyCombo {
  std::uint32_t flags = 0;
  std::int16_t code = -1;
  friend bool operator==(const KeyCombo &, const KeyCombo &) = default;
};

// Why a hot key could not be registered.
struct HotKeyError {
  enum class Kind {
    NoDisplay,  // no X11 display to grab keys on
    Refused,    // the key is unknown or not on this keyboard, or the combination is already held
  };

  Kind kind = Kind::Refused;
  QString text;  // names the combination and why, for the log
};

// Global hot keys as the application controller uses them. Presses arrive on the GUI thread
// through the handler.
class HotKeyService {
 public:
  virtual ~HotKeyService() = default;
  virtual std::expected<void, HotKeyError> registerHotKey(std::uint32_t id, KeyCombo combo,
                                                          const QString &signature) = 0;
  virtual void unregisterHotKey(std::uint32_t id) = 0;
  virtual void setPressHandler(std::function<void(std::uint32_t id)> handler) = 0;
};

}  // namespace vesk
