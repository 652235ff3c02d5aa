#pragma once

#include "platform/X11Access.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

#include <cstdint>
#include <expected>
#include <vector>

namespace vesk {

// Names a hot key to its handler: a four-character signature ("htk1", "dbk1") and a number.
struct HotKeyID {
  QString signature;
  std::uint32_t id = 0;
  friend bool operator==(const HotKeyID &, const HotKeyID &) = default;
};

// A registered hot key, to unregister it with.
enum class HotKeyRef : std::uint64_t {};

// Global hot keys: a key grabbed on the root window of Qt's own X connection (a grab on any other
// connection never reaches Qt's event loop), for every lock state, so CapsLock or NumLock being on
// makes no difference. Presses arrive through a native event filter and are emitted as
// hotKeyPressed on the GUI thread; key auto-repeat is swallowed, so holding the keys fires once.
// GUI thread only. The owner decides what a press does (and whether a modal window blocks it).
class HotKeyManager : public QObject, private QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  explicit HotKeyManager(QObject *parent = nullptr);
  ~HotKeyManager() override;  // releases every grab

  // Grabs the key `keyCode` (positional virtual key code) with `carbonModifiers` (Carbon modifier
  // flags; other bits are ignored). Fails, without keeping a partial grab, when X11 is not there,
  // the key is unknown or not on this keyboard, this manager already holds the combination, or
  // another program holds it.
  std::expected<HotKeyRef, QString> registerHotKey(int keyCode, std::uint32_t carbonModifiers,
                                                   const HotKeyID &hotKeyID);

  // Releases the grab; an unknown (already unregistered) reference is an error.
  std::expected<void, QString> unregisterHotKey(HotKeyRef ref);

  // The ids of the registered hot keys, in registration order.
  std::vector<HotKeyID> registeredHotKeys() const;

 Q_SIGNALS:
  void hotKeyPressed(const vesk::HotKeyID &hotKeyID);

 private:
  struct Registration {
    HotKeyRef ref{};
    HotKeyID hotKeyID;
    std::uint8_t x11KeyCode = 0;
    std::uint16_t x11Modifiers = 0;
    std::vector<std::uint16_t> lockVariants;  // grabbed alongside x11Modifiers
    std::uint32_t lastReleaseTime = 0;         // to tell auto-repeat (release + press at once)
  };

  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
  void ungrab(const Registration &registration);

  std::vector<Registration> mRegistrations;
  X11ModifierMasks mMasks;  // of the keymap the latest grab was made with
  std::uint64_t mNextRef = 1;
  bool mFilterInstalled = false;
};

}  // namespace vesk
