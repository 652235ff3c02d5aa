#pragma once

#include "core/DebugSwitches.h"

#include <QString>
#include <QVariant>
#include <array>
#include <functional>

class QAction;
class QMenu;

namespace vesk {

class UserDefaults;

// The more ball's debug menu: items bound to user defaults whose check marks follow them.
class DebugSettings {
 public:
  // An item action gets the preference's current value (invalid when unset) and whether the menu is
  // being built; it answers the item's check state and may replace the value to be stored (an
  // invalid value stores nothing).
  using ItemAction = std::function<bool(QVariant &value, bool initializing)>;
  using Validator = std::function<bool()>;

  static constexpr int kMaxDebugItems = 100;
  static constexpr int kTagBase = 15000;

  explicit DebugSettings(UserDefaults &defaults);

  void setupDebugMenu(QMenu *menu);
  bool validateMenuItem(const QAction *item) const;

  // Wired by the launcher once it exists.
  void setSkipSplashScreenHandler(std::function<void(bool)> handler) { mSkipSplash = std::move(handler); }

  int numDebugItems() const { return mNumDebugItems; }

  // The shared steps of the item actions.
  static bool toggleSetting(QVariant &value, bool initializing);
  static bool handleLog(std::uint32_t bit, QVariant &value, bool initializing);

  // Actions kept for the editors' and recording frame's switches (core/DebugSwitches.h); no menu
  // item invokes them.
  static bool toggleScaleOrScroll(QVariant &value, bool initializing);
  static bool toggleAnimateFilmStrips(QVariant &value, bool initializing);

 private:
  struct DebugItem {
    ItemAction action;
    Validator validator;
    QString prefKey;
  };

  void addDebugItem(QMenu *menu, const QString &title, ItemAction action, const QString &prefKey,
                    Validator validator, const QString &keyEquivalent);
  void doDebugMenuItem(QAction *item);
  static QString releaseNotesPath();

  UserDefaults &mDefaults;
  int mNumDebugItems = 0;
  bool mInitializingMenu = false;
  std::array<DebugItem, kMaxDebugItems> mDebugItems;
  std::function<void(bool)> mSkipSplash;
};

// The launcher's hover threshold (seconds), reset by "AutoExpose".
extern double gHoverCountThreshold;

}  // namespace vesk
