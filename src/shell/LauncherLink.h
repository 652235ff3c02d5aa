#pragma once

#include <QObject>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "launcher/HotKeyService.h"
#include "launcher/LauncherProtocol.h"
#include "launcher/MoreBallProtocol.h"

namespace vesk {

class DebugSettings;
class MoreBall;
class SunLauncher;
class SystemTrayPresence;
class UserDefaults;
class VeskToastAnchor;
class VeskUpdater;

// The application's link to its launcher: the docked sun (or its status-bar menu), the more ball
// and the global hot keys, the capture key and the four debug keys. Requests from them leave as
// signals. GUI thread.
class LauncherLink : public QObject, public LauncherProtocol, public MoreBallProtocol {
  Q_OBJECT
 public:
  struct Environment {
    UserDefaults &defaults;
    HotKeyService &hotKeys;
    // True while an alert or other modal window is up (the capture hot key is ignored then).
    std::function<bool()> hasModalWindow;
    // Ends the application (the debug key "2").
    std::function<void()> terminate;
    // Asked by the more ball's "Check for Update" and the menu's "Check for Updates...", which show
    // only with one, in a build that updates, when the site configuration allows.
    VeskUpdater *updater = nullptr;
    // The more ball's "Usage Reporting...": shows the consent window. Without it the button hides.
    std::function<void()> usageReporting = {};
  };

  explicit LauncherLink(Environment environment);
  ~LauncherLink() override;

  // The launch: the debug settings, read from the user defaults.
  void applicationDidFinishLaunching();
  // The set-up: the more ball (whose shortcut recorder registers the stored capture hot key), then
  // the launcher.
  void createMoreBall();
  void createLauncher();
  void registerDebugHotKeys();

  // The launcher and the more ball, from the set-up on (null before).
  SunLauncher *sunLauncher() const { return mSunLauncher.get(); }
  MoreBall *moreBall() const { return mMoreBall.get(); }
  // Whether the launcher is the status-bar menu rather than the sun.
  bool usingStatusMenu() const;
  const VeskToastAnchor *toastAnchor() const;
  // The docked sun's window (y-up); nothing in the status-bar form or before the launcher exists.
  std::optional<QRectF> launcherFrame() const;
  bool hasCaptureHotKey() const { return mCaptureHotKey.has_value(); }

  // A capture ended (image, recording or cancel): the launcher hidden for it comes back.
  void captureEnded();

  // LauncherProtocol: a capture hides the launcher until captureEnded().
  void selectionShouldShow() override;
  void binShouldShow() override;
  void moreballShouldShow() override;
  void splashHasFinished() override;

  // MoreBallProtocol.
  DebugSettings &debugSettings() override { return *mDebugSettings; }
  void registerHotKey(KeyCombo combo) override;
  void unregisterHotKey() override;
  QRectF animationDestFrameNearSun() override;
  void menuBarSettingChanged() override;
  void userCheckForUpdate() override;

  // Hot-key dispatch by the id each key was registered under (LauncherLinkHotKeys.cpp): the
  // capture key or one of the four debug keys.
  void hotKeyPressed(std::uint32_t id);
  void doDebugHotkey(std::uint32_t id);

 Q_SIGNALS:
  // The capture hot key, the capture ball or the "Capture" menu item.
  void captureRequested();
  // Once, when the launcher is first shown.
  void launcherShown();
  // The History ball, the "History" menu item or its debug key.
  void historyRequested();

 private:
  bool updatesShown() const;
  // Made when first asked for.
  SystemTrayPresence &tray();

  Environment mEnv;
  std::unique_ptr<DebugSettings> mDebugSettings;
  std::unique_ptr<SystemTrayPresence> mTray;  // followed by the ball's box and the launcher's form
  std::unique_ptr<MoreBall> mMoreBall;
  std::unique_ptr<SunLauncher> mSunLauncher;
  std::optional<KeyCombo> mCaptureHotKey;  // the capture key while it is grabbed
  bool mHotKeyHandlerInstalled = false;    // once installed, kept for the life of the link
};

}  // namespace vesk
