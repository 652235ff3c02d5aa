#pragma once

#include <QRectF>
#include <functional>
#include <optional>

namespace vesk {

class Bin;
class ProfileLoader;
class ProfileManager;
class ShareHandlerRegistry;
class ShareMonitorPresenter;
class UserDefaults;
class VeskToastAnchor;

// What the application controller's roads share. The controller owns it and fills in the pieces as
// start-up makes them: the destinations at the launch, the history at the set-up. A road reads a
// piece only on a user's action, which the set-up comes before. GUI thread.
struct RoadServices {
  UserDefaults &defaults;
  // The update gate: true once an announced update is overdue, which holds back sharing and
  // removing deleted captures from the history.
  std::function<bool()> needsUpdate;
  // How failures, alerts and the delete-batch alert are shown.
  std::function<ShareMonitorPresenter &()> presenter;
  // Where toasts go: beside the launcher, or the screen's corner while there is none.
  std::function<const VeskToastAnchor *()> toastAnchor;
  // The docked launcher's window (y-up), which editors keep clear of; nothing in the tray.
  std::function<std::optional<QRectF>()> launcherFrame;
  ProfileLoader *profileLoader = nullptr;
  ShareHandlerRegistry *shareHandlers = nullptr;
  ProfileManager *profileManager = nullptr;
  Bin *bin = nullptr;
};

}  // namespace vesk
