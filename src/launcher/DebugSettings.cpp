/*
 * Builds the debug menu from items that each pair an action with an optional user-default key and
 * an optional validator. addDebugItem stores each item in a fixed array, keyed by the QAction's
 * data tag minus kTagBase. It then runs the action once with mInitializingMenu set, so the check
 * mark follows the stored value without changing it. Later triggers run the action with
 * initializing false, and doDebugMenuItem stores whatever valid value the action leaves.
 * Validators run again each time the menu is about to show.
 */
#include "launcher/DebugSettings.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenu>

#include "core/DefaultsKeys.h"
#include "log/HVLog.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "widgets/DesktopLinks.h"

namespace vesk {

double gHoverCountThreshold = 0.01;

DebugSettings::DebugSettings(UserDefaults &defaults) : mDefaults(defaults) {}

QString DebugSettings::releaseNotesPath() { return QStringLiteral(":/ReadMe.rtf"); }

bool DebugSettings::toggleSetting(QVariant &value, bool initializing) {
  // Read as boolForKey reads it: a string that is not a number (nor "YES"/"true") is NO.
  const bool current = UserDefaults::boolFromValue(value);
  // While the menu is built, the value is cleared so doDebugMenuItem stores nothing; the item only
  // shows the current state.
  if (initializing) {
    value = QVariant();
    return current;
  }
  // On a real toggle, the value is flipped and stored. For example, a stored true becomes false
  // and the item unchecks.
  value = !current;
  return !current;
}

bool DebugSettings::handleLog(std::uint32_t bit, QVariant &value, bool initializing) {
  const bool on = toggleSetting(value, initializing);
  // gLogFlags changes only on a real toggle. The stored setting is not applied to the flags while
  // the menu is built.
  if (!initializing) {
    if (on) {
      gLogFlags.fetch_or(bit);
    } else {
      // ~bit clears only this category's bit and leaves the other categories as they are.
      gLogFlags.fetch_and(~bit);
    }
  }
  return on;
}

bool DebugSettings::toggleScaleOrScroll(QVariant &, bool initializing) {
  // The initial check state is fixed here; the switch itself is not read.
  if (initializing) {
    return false;
  }
  const bool on = !ScaleInsteadOfScroll.load();
  ScaleInsteadOfScroll = on;
  return on;
}

bool DebugSettings::toggleAnimateFilmStrips(QVariant &, bool initializing) {
  if (initializing) {
    return true;
  }
  const bool on = !animateFilmStrips.load();
  animateFilmStrips = on;
  return on;
}

void DebugSettings::setupDebugMenu(QMenu *menu) {
  // Items are numbered from zero on each build. mInitializingMenu stays true until the last item
  // has run its first pass.
  mNumDebugItems = 0;
  mInitializingMenu = true;

  addDebugItem(
      menu, "Release Notes",
      [](QVariant &, bool initializing) {
        if (!initializing) {
          // The notes live in the program's resources; the desktop opens a copy of them.
          const auto dir = Paths::ensureTemporaryDir();
          // When the temporary folder cannot be made, the path is empty and QFile::copy is not
          // attempted.
          const QString copy = dir ? *dir + "/Vesk ReadMe.rtf" : QString();
          // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
          QFile::remove(copy);
          if (dir && QFile::copy(releaseNotesPath(), copy)) {
            DesktopLinks::openFile(copy);
          }
        }
        // Always false, so this item never shows a check mark. It has no key, so nothing is
        // stored.
        return false;
      },
      QString(), [] { return QFile::exists(releaseNotesPath()); }, "r");
  menu->addSeparator();
  addDebugItem(
      menu, "Show Splash Screen",
      [this](QVariant &value, bool initializing) {
        const bool skip = toggleSetting(value, initializing);
        // The launcher's handler is called only on a real toggle, and only once it has been wired.
        if (!initializing && mSkipSplash) {
          mSkipSplash(skip);
        }
        // The preference holds "skip" and the item shows its opposite, so a checked item means the
        // splash screen shows.
        return !skip;
      },
      OvlUDSkipSplashScreen, nullptr, QString());
  addDebugItem(menu, "Use Status Menu Launcher", toggleSetting, OvlUDUseStatusMenuLauncherKey,
               nullptr, QString());
  menu->addSeparator();

  QMenu *logMenu = menu->addMenu("Enable Logs");
  logMenu->setTitle("Enable Logs");
  logMenu->setObjectName("Log Menu");
  addDebugItem(
      logMenu, "Verbose",
      [](QVariant &v, bool init) { return handleLog(LogCategory::Verbose, v, init); },
      OvlUDLogVerbose, nullptr, "1");
  addDebugItem(
      logMenu, "Bin", [](QVariant &v, bool init) { return handleLog(LogCategory::Bin, v, init); },
      OvlUDLogBin, nullptr, "2");
  addDebugItem(
      logMenu, "User Interface",
      [](QVariant &v, bool init) { return handleLog(LogCategory::UI, v, init); }, OvlUDLogUI,
      nullptr, "3");

  addDebugItem(
      menu, "AutoExpose",
      [](QVariant &value, bool initializing) {
        const bool on = toggleSetting(value, initializing);
        if (!initializing) {
          // Each toggle, on or off, resets the hover threshold to 0.01 seconds.
          gHoverCountThreshold = 0.01;
        }
        return on;
      },
      OvlUDAutoExpose, nullptr, QString());

  mInitializingMenu = false;
}

void DebugSettings::addDebugItem(QMenu *menu, const QString &title, ItemAction action,
                                 const QString &prefKey, Validator validator,
                                 const QString &keyEquivalent) {
  // Items past kMaxDebugItems are dropped without notice; they get no QAction.
  if (mNumDebugItems >= kMaxDebugItems) {
    return;
  }
  const int i = mNumDebugItems++;
  QAction *item = menu->addAction(title);
  if (!keyEquivalent.isEmpty()) {
    // Control plus the first key of the sequence, so "r" becomes Ctrl+R.
    item->setShortcut(QKeySequence(Qt::CTRL | QKeySequence(keyEquivalent)[0].key()));
  }
  item->setCheckable(true);
  // The tag maps the QAction back to its slot: item i carries kTagBase + i, so the third item
  // carries 15002.
  item->setData(kTagBase + i);
  mDebugItems[i] = DebugItem{std::move(action), std::move(validator), prefKey};
  QObject::connect(item, &QAction::triggered, [this, item] { doDebugMenuItem(item); });
  // Connected once per item, so each showing of the menu revalidates every item on it.
  QObject::connect(menu, &QMenu::aboutToShow, [this, item] { item->setEnabled(validateMenuItem(item)); });
  item->setEnabled(validateMenuItem(item));
  // This first pass runs with mInitializingMenu true and sets the initial check mark.
  doDebugMenuItem(item);
}

void DebugSettings::doDebugMenuItem(QAction *item) {
  const int index = item->data().toInt() - kTagBase;
  // Tags outside the registered range are ignored.
  if (index < 0 || index >= mNumDebugItems) {
    return;
  }
  DebugItem &entry = mDebugItems[index];
  // Items without a key get an invalid value, so nothing is ever written for them.
  QVariant value = entry.prefKey.isEmpty() ? QVariant() : mDefaults.objectForKey(entry.prefKey);
  if (entry.action) {
    item->setChecked(entry.action(value, mInitializingMenu));
  }
  // This also stores during the first pass if an action leaves a valid value there; toggleSetting
  // clears its value at that point.
  if (value.isValid() && !entry.prefKey.isEmpty()) {
    mDefaults.setObject(value, entry.prefKey);
    mDefaults.synchronize();
  }
}

bool DebugSettings::validateMenuItem(const QAction *item) const {
  const int index = item->data().toInt() - kTagBase;
  if (index < 0 || index >= mNumDebugItems) {
    // An unknown item is treated as enabled.
    return true;
  }
  const DebugItem &entry = mDebugItems[index];
  // An item without a validator is always enabled.
  return entry.validator ? entry.validator() : true;
}

}  // namespace vesk
