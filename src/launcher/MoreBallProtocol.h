#pragma once

#include <QRectF>

#include "launcher/HotKeyService.h"

namespace vesk {

class DebugSettings;

// What the more ball asks of the application controller. GUI thread.
class MoreBallProtocol {
 public:
  virtual ~MoreBallProtocol() = default;
  virtual DebugSettings &debugSettings() = 0;
  // The capture hot key: Carbon modifier flags and the key code (-1: none).
  virtual void registerHotKey(KeyCombo combo) = 0;
  // While the shortcut recorder records, so the old keys reach it.
  virtual void unregisterHotKey() = 0;
  // A small rectangle beside the launcher (y-up global coordinates) the ball grows out of and
  // shrinks into; empty for no animation.
  virtual QRectF animationDestFrameNearSun() = 0;
  // The update button (shown only when the controller lets it).
  virtual void userCheckForUpdate() {}
  // The launcher-kind check box changed "UseStatusMenuLauncher".
  virtual void menuBarSettingChanged() = 0;
};

}  // namespace vesk
