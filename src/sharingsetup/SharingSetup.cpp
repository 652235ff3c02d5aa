/*
 * SharingSetup is the process-wide model for the sharing setup window. It builds the window on
 * demand from the injected button list and defaults, or from the program's own. Each user edit is
 * logged and posted through the default NotificationCenter with a ButtonConfigManager-keyed user
 * info, instead of changing the list directly. Profile lookups are passed to the profile manager
 * and fall back to null or an empty string when it is not set. The window is held in a QPointer,
 * so a controller destroyed elsewhere reads as absent.
 */
#include "sharingsetup/SharingSetup.h"

#include "core/NotificationNames.h"
#include "log/HVLog.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "sharingsetup/ButtonBarSetupController.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileManager.h"

#include <QVariant>

namespace vesk {

namespace {
// Wraps an index for the user info.
QVariant index(int i) { return QVariant(i); }
}  // namespace

SharingSetup &SharingSetup::sharedSetup() {
  // C++ initialises a function-local static once, even under concurrent first calls.
  static SharingSetup setup;  // created once, thread-safe
  return setup;
}

SharingSetup::~SharingSetup() = default;

ButtonBarSetupController *SharingSetup::buttonBarSetup() const { return mButtonBarSetup; }

void SharingSetup::showSharingSetup() {
  if (!mProfileManager) return;
  // A controller already built is shown again instead of rebuilt, so it keeps whatever state it
  // had since it was opened.
  if (!mButtonBarSetup) {
    ButtonConfigManager &buttons =
        mButtons ? *mButtons : ButtonConfigManager::sharedButtonConfigManager();
    UserDefaults &defaults = mDefaults ? *mDefaults : UserDefaults::standard();
    // The window starts from a snapshot of the button list. Later changes reach it only through
    // the notifications.
    mButtonBarSetup =
        new ButtonBarSetupController(*this, buttons.buttons(), mProfileManager->loader(), defaults);
  }
  mButtonBarSetup->showWindow();
}

void SharingSetup::add(const ButtonModel &button) {
  // Each change is logged before it is posted.
  HVLogWithPrefix(LogCategory::UI, "SharingSetup: PrefsAddButton %s",
                  qPrintable(button.description()));
  NotificationCenter::defaultCenter().post(
      QString::fromLatin1(PrefsAddButton), this,
      {{ButtonConfigManager::kButton, QVariant::fromValue(button)}});
}

void SharingSetup::deleteButton(const ButtonModel &button, int i) {
  HVLogWithPrefix(LogCategory::UI, "SharingSetup: PrefsDeleteButton %s at %d",
                  qPrintable(button.description()), i);
  NotificationCenter::defaultCenter().post(
      QString::fromLatin1(PrefsDeleteButton), this,
      {{ButtonConfigManager::kButton, QVariant::fromValue(button)},
       {ButtonConfigManager::kButtonIndex, index(i)}});
}

void SharingSetup::update(const ButtonModel &oldButton, const ButtonModel &newButton, int i) {
  HVLogWithPrefix(LogCategory::UI, "SharingSetup: PrefsUpdateButton %s at %d",
                  qPrintable(newButton.description()), i);
  NotificationCenter::defaultCenter().post(
      QString::fromLatin1(PrefsUpdateButton), this,
      {{ButtonConfigManager::kOldButton, QVariant::fromValue(oldButton)},
       {ButtonConfigManager::kNewButton, QVariant::fromValue(newButton)},
       {ButtonConfigManager::kButtonIndex, index(i)}});
}

void SharingSetup::move(const ButtonModel &button, int fromIndex, int toIndex) {
  HVLogWithPrefix(LogCategory::UI, "SharingSetup: PrefsMoveButton %s from %d to %d",
                  qPrintable(button.description()), fromIndex, toIndex);
  NotificationCenter::defaultCenter().post(
      QString::fromLatin1(PrefsMoveButton), this,
      {{ButtonConfigManager::kButton, QVariant::fromValue(button)},
       {ButtonConfigManager::kOriginIndex, index(fromIndex)},
       {ButtonConfigManager::kDestinationIndex, index(toIndex)}});
}

Profile::Ptr SharingSetup::profileForGuid(const QString &guid) const {
  // An empty guid returns null without asking the manager.
  return mProfileManager && !guid.isEmpty() ? mProfileManager->profileForGUID(guid) : nullptr;
}

QString SharingSetup::guidForProfile(const Profile &profile) const {
  return mProfileManager ? mProfileManager->guidForProfile(profile) : QString();
}

QString SharingSetup::registerProfile(const Profile::Ptr &profile) {
  return mProfileManager ? mProfileManager->registerShareProfile(profile) : QString();
}

void SharingSetup::preferencesAreClosing() {
  // deleteLater() keeps the controller alive until control returns to the event loop, so it is not
  // destroyed inside its own handler. The pointer is cleared at once, so the next show builds a
  // new one.
  if (mButtonBarSetup) mButtonBarSetup->deleteLater();
  mButtonBarSetup = nullptr;
}

void SharingSetup::closeSharingSetup() {
  // Deleting a null pointer does nothing, so this can be called when no window is open.
  delete mButtonBarSetup.data();
  mButtonBarSetup = nullptr;
}

}  // namespace vesk
