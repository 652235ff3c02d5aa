#pragma once

#include "sharingsetup/VeskCommunicatorProtocol.h"

#include <QList>
#include <QPointer>

namespace vesk {

class ButtonBarSetupController;
class ButtonConfigManager;
class ProfileManager;
class UserDefaults;

// The model behind the sharing setup window: opens the window and announces each change the user
// makes there by a notification (PrefsAddButton, PrefsDeleteButton, PrefsUpdateButton,
// PrefsMoveButton; object: this instance), which the button list and the editors' share rows
// follow. The user info carries the index of the button the user acted on (ButtonConfigManager's
// keys), so that two equal buttons are told apart. GUI thread only.
class SharingSetup : public VeskCommunicatorProtocol {
 public:
  // User defaults the window reads.
  static inline const QString kDontShowDeleteKey = QStringLiteral("dontShowDelete");
  static inline const QString kMoreSharingKey = QStringLiteral("MoreSharing");

  // The program's one model.
  static SharingSetup &sharedSetup();

  SharingSetup() = default;
  ~SharingSetup() override;
  SharingSetup(const SharingSetup &) = delete;
  SharingSetup &operator=(const SharingSetup &) = delete;

  // Set by the application at start-up; must outlive the window.
  void setProfileManager(ProfileManager *profileManager) { mProfileManager = profileManager; }
  ProfileManager *profileManager() const { return mProfileManager; }
  // The list the window starts from (default: the program's) and the defaults it reads (default:
  // the program's); tests give their own.
  void setButtonConfigManager(ButtonConfigManager *buttons) { mButtons = buttons; }
  void setUserDefaults(UserDefaults *defaults) { mDefaults = defaults; }

  // Opens the window, building it from the list as it is now when none is open. Nothing happens
  // before the profile manager is set.
  void showSharingSetup();
  // The open window, or null.
  ButtonBarSetupController *buttonBarSetup() const;

  void add(const ButtonModel &button) override;
  void deleteButton(const ButtonModel &button, int index) override;
  void update(const ButtonModel &oldButton, const ButtonModel &newButton, int index) override;
  void move(const ButtonModel &button, int fromIndex, int toIndex) override;
  Profile::Ptr profileForGuid(const QString &guid) const override;
  QString guidForProfile(const Profile &profile) const override;
  QString registerProfile(const Profile::Ptr &profile) override;
  // The window goes (once the event that closed it has been handled); the next
  // showSharingSetup() builds a new one.
  void preferencesAreClosing() override;
  // The window goes at once: the application is quitting, or the profile store is going.
  void closeSharingSetup();

 private:
  ProfileManager *mProfileManager = nullptr;
  ButtonConfigManager *mButtons = nullptr;
  UserDefaults *mDefaults = nullptr;
  QPointer<ButtonBarSetupController> mButtonBarSetup;
};

}  // namespace vesk
