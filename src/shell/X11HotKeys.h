/*
 * Declares the X11 hot-key service. `mRefs` holds one grab per caller id, and `mHandler` is given
 * the id of each pressed key.
 */
#pragma once

#include <QHash>

#include "platform/HotKeyManager.h"
#include "launcher/HotKeyService.h"

namespace vesk {

// The controller's hot keys as X11 key grabs.
class X11HotKeys : public HotKeyService {
 public:
  X11HotKeys();
  std::expected<void, HotKeyError> registerHotKey(std::uint32_t id, KeyCombo combo,
                                                  const QString &signature) override;
  void unregisterHotKey(std::uint32_t id) override;
  void setPressHandler(std::function<void(std::uint32_t id)> handler) override;

 private:
  HotKeyManager mManager;
  // Caller id to the manager's reference for that grab.
  QHash<std::uint32_t, HotKeyRef> mRefs;
  std::function<void(std::uint32_t)> mHandler;
};

}  // namespace vesk
