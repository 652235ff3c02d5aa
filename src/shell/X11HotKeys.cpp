/*
 * Maps the `HotKeyService` interface onto `HotKeyManager` grabs. Each grab's `HotKeyRef` is kept
 * in `mRefs` under the caller's id, so registering again or unregistering finds it. A press is
 * passed to the handler as that id.
 */
#include "shell/X11HotKeys.h"

#include "platform/X11Access.h"

namespace vesk {

X11HotKeys::X11HotKeys() {
  // Without a handler, presses are dropped.
  QObject::connect(&mManager, &HotKeyManager::hotKeyPressed, [this](const HotKeyID &hotKey) {
    if (mHandler) {
      mHandler(hotKey.id);
    }
  });
}

std::expected<void, HotKeyError> X11HotKeys::registerHotKey(std::uint32_t id, KeyCombo combo,
                                                            const QString &signature) {
  // Registering an id again first releases its earlier grab, so each id holds at most one grab.
  unregisterHotKey(id);
  auto ref = mManager.registerHotKey(combo.code, combo.flags, HotKeyID{signature, id});
  if (!ref) {
    // A refusal counts as `NoDisplay` when X11 itself is unavailable, otherwise as `Refused` for
    // this key combo.
    const auto kind =
        X11Access::isAvailable() ? HotKeyError::Kind::Refused : HotKeyError::Kind::NoDisplay;
    return std::unexpected(HotKeyError{kind, ref.error()});
  }
  mRefs.insert(id, *ref);
  return {};
}

void X11HotKeys::unregisterHotKey(std::uint32_t id) {
  if (const auto it = mRefs.constFind(id); it != mRefs.constEnd()) {
    (void)mManager.unregisterHotKey(*it);
    mRefs.erase(it);
  }
}

void X11HotKeys::setPressHandler(std::function<void(std::uint32_t id)> handler) {
  mHandler = std::move(handler);
}

}  // namespace vesk
