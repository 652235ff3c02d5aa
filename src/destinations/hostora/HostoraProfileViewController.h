#pragma once

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "sharing/ProfileViewControllerBase.h"
#include "sharing/ShareError.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vesk {

class HostoraProfile;
class HostoraShareHandler2;

// The setup pane of the hosting service: the account the button uploads to ("Login"/"Change"),
// the service folder ("Folder", loaded from the service when first opened or on "Refresh"), link
// or embed code on the clipboard, and the comment options.
//
// The pane's widgets and state live on the GUI thread. Every service call (folder list, sign-in,
// user name, folder settings page) runs on the pane's one worker thread while the pane is
// disabled; its result comes back to the GUI thread. Destroying the pane ends a call in progress.
class HostoraProfileViewController : public ProfileViewControllerBase {
 public:
  // Tags of the clipboard items and of the folder items (embeddable or not).
  enum Tag { kTagLink = 30, kTagEmbedCode = 31, kFolderEmbeddable = 1, kFolderLinkOnly = -1 };
  static inline const QString kDefaultFolder = QStringLiteral("Vesk");
  static inline const QString kServiceDefaultFolder = QStringLiteral("Default");
  // Longest folder title shown whole; a longer one shows its ends around "...".
  static constexpr int kLongestShownTitle = 80;
  static constexpr int kShownTitleEnd = 39;

  // Asks the user to sign in (worker thread): the login result ("authCode", "emailAddress",
  // "userName", "storePasswordInKeychain") or nothing when they gave up. The account window
  // unless a test installs another.
  using SignIn = std::function<std::optional<QVariantMap>(const QString &email, bool useKeychain)>;
  // Shows an alert (GUI thread); a modal warning unless a test installs another.
  using Alert = std::function<void(const QString &title, const QString &text)>;

  HostoraProfileViewController();
  ~HostoraProfileViewController() override;

  const ProfileClass &profileClass() const override;
  QWidget *view() override { return mView; }
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  std::expected<void, QStringList> verify() override;
  Profile::Ptr resultProfile() override;

  void setSignIn(SignIn signIn);
  void setAlert(Alert alert) { mAlert = std::move(alert); }

  // The actions.
  void changeAccount();
  void refreshFolderList();
  void changeAllowCommenting();
  // Folder-list helpers.
  void addFolderToList(const QString &title, bool allowEmbed);
  void selectFolder(const QString &title);
  void allowEmbed(bool allow);
  // The title as the folder pop-up shows it.
  static QString shownFolderTitle(const QString &title);

  // True while a service call runs (the pane is disabled meanwhile).
  bool isBusy() const { return mBusy; }
  QString emailAddress() const { return mEmailAddress; }
  QString userName() const { return mUserName; }
  QString lastSelectedFolder() const { return mLastSelectedFolder; }
  bool storePasswordInKeychain() const { return mStorePasswordInKeychain; }

  QLineEdit *nameField() const { return mNameField; }
  QPushButton *changeAccountButton() const { return mChangeAccount; }
  QPushButton *refreshButton() const { return mRefreshFolderList; }
  QComboBox *folderPopUp() const { return mDestinationFolder; }
  QComboBox *clipboardPopUp() const { return mClipboardContents; }
  QCheckBox *allowCommentingBox() const { return mAllowCommenting; }
  QCheckBox *commentNotificationsBox() const { return mEmailCommentingNotifications; }

 private:
  struct FolderListResult;
  void buildView();
  // Runs `work` on the worker with the pane disabled, then `done` on the GUI thread. Nothing
  // happens while another call runs.
  void runOnWorker(std::function<std::function<void()>()> work);
  void loadFolderList(bool openWhenLoaded);
  void showFolderList(const std::expected<std::optional<QVariantList>, ShareError> &folders,
                      const QString &authCode, bool openWhenLoaded);
  void folderSelected();
  void openFolderSettings();
  void lookUpUserName();
  void showAccount();
  void updateButton(const QVariantMap &userInfo);
  int selectedTag(const QComboBox *popUp) const;

  QPointer<QWidget> mView;
  QLineEdit *mNameField = nullptr;
  QLabel *mAccountLabel = nullptr;
  QPushButton *mChangeAccount = nullptr;
  QComboBox *mClipboardContents = nullptr;
  QComboBox *mDestinationFolder = nullptr;
  QPushButton *mRefreshFolderList = nullptr;
  QCheckBox *mAllowCommenting = nullptr;
  QCheckBox *mEmailCommentingNotifications = nullptr;

  SignIn mSignIn;
  Alert mAlert;

  std::shared_ptr<HostoraProfile> mHrProfile;
  QString mLastSelectedFolder = kDefaultFolder;
  bool mFirstFolderDropDown = false;
  bool mIsLoggedIn = false;
  QString mAuthCode;
  QString mEmailAddress;
  QString mUserName;
  bool mStorePasswordInKeychain = true;

  bool mBusy = false;
  // Alive while the pane is: a result arriving after the pane went is dropped.
  std::shared_ptr<HostoraProfileViewController *> mSelf =
      std::make_shared<HostoraProfileViewController *>(this);
  // The service calls' handler, shared with the worker; its cancel ends a call in progress.
  std::shared_ptr<HostoraShareHandler2> mHandler;
  std::uint64_t mUpdateButtonObserver = 0;  // the PrefsUpdateButton observer's token
  std::jthread mWorker;  // last: joined first
};

}  // namespace vesk
