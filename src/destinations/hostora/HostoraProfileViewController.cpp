/*
 * Builds and runs the hosting button's setup pane: an account row, a folder pop-up filled from the
 * service, the clipboard choice and the comment boxes. Values are shown from the given profile,
 * and resultProfile() builds a new default profile from the pane's state. Every service or sign-in
 * call goes through runOnWorker(), which greys the pane and runs the work on a jthread under that
 * thread's stop scope. The returned completion runs back on the GUI thread, and only while the
 * weak reference to mSelf still locks. Only one such call runs at a time; a second one is dropped
 * while mBusy is set.
 */
#include "destinations/hostora/HostoraProfileViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QUrl>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "core/NotificationNames.h"
#include "destinations/PaneRows.h"
#include "destinations/hostora/HostoraProfile.h"
#include "destinations/hostora/HostoraShareHandler2.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "destinations/hostoraaccount/HostoraLoginKeys.h"
#include "hosting/HostoraOMatic.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "sharing/ButtonConfigManager.h"
#include "sharingsetup/SetupPaneParts.h"
#include "widgets/DesktopLinks.h"

namespace vesk {

namespace {

// Each folder item keeps its full title under kTitleRole, because the shown text may be shortened.
// Under kFolderTagRole it keeps a tag: embeddable, link-only or the edit entry. The clipboard
// items use kFolderTagRole for their link or embed tag.
constexpr int kTitleRole = Qt::UserRole;
constexpr int kFolderTagRole = Qt::UserRole + 1;
// Marks the "Edit folders..." entry. addFolderToList() and folderSelected() find that entry by
// this tag.
constexpr int kEditFoldersTag = 2;  // "Edit folders..."

// The folder pop-up: its first opening loads the service's list first.
class FolderPopUp : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Answers whether the list may open now.
  std::function<bool()> beforeOpening;
  // Opens only when no hook is set or the hook answers true. When the hook refuses,
  // showFolderList() opens the list itself later.
  void showPopup() override {
    if (!beforeOpening || beforeOpening()) QComboBox::showPopup();
  }
};

}  // namespace

// The pane starts with a default profile and its own share handler. setSignIn({}) installs the
// default sign-in before the view exists.
HostoraProfileViewController::HostoraProfileViewController()
    : mHrProfile(std::static_pointer_cast<HostoraProfile>(HostoraProfile::defaultProfile())),
      mHandler(std::make_shared<HostoraShareHandler2>()) {
  setSignIn({});
  // Connection problems are reported through mAlert, a modal warning box parented to the view.
  mAlert = [this](const QString &title, const QString &message) {
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok, mView);
    box.setObjectName(QStringLiteral("ConnectionProblem"));
    box.exec();
  };
  buildView();
  // Delivered on the main thread, so updateButton() changes the pane from the same thread as every
  // other pane method.
  mUpdateButtonObserver = NotificationCenter::defaultCenter().addObserver(
      PrefsUpdateButton, [this](const Notification &n) { updateButton(n.userInfo); }, nullptr, this,
      NotificationCenter::Delivery::MainThread);
}

// The order matters. Resetting mSelf first makes any completion still queued find the pane gone.
// The stop request and cancelShare() then end the worker's calls. Assigning an empty jthread joins
// the worker before the view is deleted.
HostoraProfileViewController::~HostoraProfileViewController() {
  NotificationCenter::defaultCenter().removeObserver(mUpdateButtonObserver);
  mSelf.reset();
  // A call in progress ends: its network calls obey the worker's stop, an account window it waits
  // for is closed.
  mWorker.request_stop();
  mHandler->cancelShare();
  mWorker = {};
  delete mView.data();
}

const ProfileClass &HostoraProfileViewController::profileClass() const {
  return HostoraProfile::staticProfileClass();
}

// An empty sign-in is replaced by one that logs in through a fresh HostoraLoginHandler with the
// given address and an empty password. The same function is kept for changeAccount() and handed to
// the share handler.
void HostoraProfileViewController::setSignIn(SignIn signIn) {
  if (!signIn) {
    signIn = [](const QString &email, bool useKeychain) {
      return HostoraLoginHandler().login(true, true, email, QString(), useKeychain);
    };
  }
  mSignIn = signIn;
  mHandler->setSignInPrompt(std::move(signIn));
}

void HostoraProfileViewController::buildView() {
  mView = new QWidget;
  mView->setObjectName(QStringLiteral("HostoraProfileView"));
  auto *layout = new QVBoxLayout(mView);

  auto *form = new QFormLayout;
  mNameField = PaneRows::addButtonNameRow(*form, mView, *this);
  auto *account = new QHBoxLayout;
  mAccountLabel = new QLabel(mView);
  mAccountLabel->setAccessibleName(veskText("Account"));
  mChangeAccount = new QPushButton(veskText("Login"), mView);
  mChangeAccount->setObjectName(QStringLiteral("ib_changeAccount"));
  mChangeAccount->setAccessibleName(mChangeAccount->text());
  account->addWidget(mAccountLabel, 1);
  account->addWidget(mChangeAccount);
  form->addRow(veskText("Account:"), account);

  auto *folderRow = new QHBoxLayout;
  // Kept as a FolderPopUp in folders so beforeOpening can be set once the rest of the view is
  // built.
  auto *folders = new FolderPopUp(mView);
  mDestinationFolder = folders;
  mDestinationFolder->setObjectName(QStringLiteral("ib_destinationFolder"));
  mDestinationFolder->setAccessibleName(veskText("Folder"));
  // Long titles are shortened in the list; the closed pop-up keeps the pane a sensible width.
  mDestinationFolder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The closed pop-up is sized to show about 24 characters.
  mDestinationFolder->setMinimumContentsLength(24);
  mRefreshFolderList = new QPushButton(veskText("Refresh"), mView);
  mRefreshFolderList->setAccessibleName(mRefreshFolderList->text());
  folderRow->addWidget(mDestinationFolder, 1);
  folderRow->addWidget(mRefreshFolderList);
  form->addRow(veskText("Folder:"), folderRow);

  mClipboardContents = new QComboBox(mView);
  mClipboardContents->setObjectName(QStringLiteral("ib_clipboardContents"));
  mClipboardContents->setAccessibleName(veskText("Clipboard"));
  mClipboardContents->addItem(veskText("Link"));
  // The clipboard items share kFolderTagRole with the folder items, so selectedTag() can read
  // either pop-up.
  mClipboardContents->setItemData(0, int(kTagLink), kFolderTagRole);
  mClipboardContents->addItem(veskText("Embed Code"));
  mClipboardContents->setItemData(1, int(kTagEmbedCode), kFolderTagRole);
  form->addRow(veskText("Clipboard:"), mClipboardContents);
  layout->addLayout(form);

  mAllowCommenting = new QCheckBox(veskText("Allow comments"), mView);
  mAllowCommenting->setAccessibleName(mAllowCommenting->text());
  mEmailCommentingNotifications = new QCheckBox(veskText("E-mail me new comments"), mView);
  mEmailCommentingNotifications->setAccessibleName(mEmailCommentingNotifications->text());
  layout->addWidget(mAllowCommenting);
  layout->addWidget(mEmailCommentingNotifications);
  layout->addWidget(SetupPaneParts::makeHelpLink(mView), 0, Qt::AlignRight);
  layout->addStretch();
  // Fills the account row from the starting state, before any profile is shown.
  showAccount();

  // After a profile is shown, the first opening loads the list and refuses to open.
  // showFolderList() then sets mFirstFolderDropDown and opens the pop-up itself, and later
  // openings go straight through.
  folders->beforeOpening = [this] {
    if (mFirstFolderDropDown) return true;
    loadFolderList(true);
    return false;
  };
  // The connections use mView as their context, so they end when the view is deleted.
  QObject::connect(mChangeAccount, &QPushButton::clicked, mView, [this] { changeAccount(); });
  QObject::connect(mRefreshFolderList, &QPushButton::clicked, mView,
                   [this] { refreshFolderList(); });
  QObject::connect(mAllowCommenting, &QCheckBox::toggled, mView,
                   [this] { changeAllowCommenting(); });
  QObject::connect(mDestinationFolder, &QComboBox::currentIndexChanged, mView,
                   [this] { folderSelected(); });
}

// A call made while another one runs is dropped, not queued. The work returns the completion to
// run on the GUI thread. The pane is enabled again before done() runs, so done() can start the
// next call, as changeAccount() does with refreshFolderList(). Assigning mWorker joins the
// previous worker, which by then has posted its completion.
void HostoraProfileViewController::runOnWorker(std::function<std::function<void()>()> work) {
  if (mBusy) return;
  mBusy = true;
  if (mView) mView->setEnabled(false);
  std::weak_ptr<HostoraProfileViewController *> self = mSelf;
  mWorker = std::jthread([work = std::move(work), self](std::stop_token stop) {
    // Every service call made here ends when the pane goes.
    const HostoraOMatic::ThreadStopScope scope(stop);
    std::function<void()> done = work();
    MainThread::run([self, done = std::move(done)] {
      const auto alive = self.lock();
      if (!alive) return;
      HostoraProfileViewController &pane = **alive;
      pane.mBusy = false;
      if (pane.mView) pane.mView->setEnabled(true);
      done();
    });
  });
}

void HostoraProfileViewController::showAccount() {
  // The button reads Change or Login, and the label shows the address or "Not signed in",
  // depending on mIsLoggedIn.
  mChangeAccount->setText(mIsLoggedIn ? veskText("Change") : veskText("Login"));
  mChangeAccount->setAccessibleName(mChangeAccount->text());
  mAccountLabel->setText(mIsLoggedIn ? mEmailAddress : veskText("Not signed in"));
  // The label's name is "Account": assistive tools read the address from its description.
  mAccountLabel->setAccessibleDescription(mAccountLabel->text());
}

int HostoraProfileViewController::selectedTag(const QComboBox *popUp) const {
  // Gives 0 when the current item has no tag, as in an empty pop-up.
  return popUp->currentData(kFolderTagRole).toInt();
}

void HostoraProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                         const ButtonModel &button) {
  setButtonBeingEdited(button);
  setButtonName(button.name().isEmpty() ? veskText("Share via Hostora") : button.name());

  // mHrProfile becomes given->copy(), or a default profile when the given one is not a
  // HostoraProfile. The account, clipboard, comment and folder values are read from the given
  // profile when there is one.
  auto given = std::dynamic_pointer_cast<HostoraProfile>(profile);
  auto shown = given ? std::static_pointer_cast<HostoraProfile>(given->copy()) : nullptr;
  mHrProfile =
      shown ? shown : std::static_pointer_cast<HostoraProfile>(HostoraProfile::defaultProfile());
  const HostoraProfile &source = given ? *given : *mHrProfile;
  // The whole account comes from the profile: a renamed button keeps its keychain choice.
  mEmailAddress = source.userEmailAddress();
  // Signed in means only that an address is stored; the auth code may still be empty.
  mIsLoggedIn = !mEmailAddress.isEmpty();
  mAuthCode = source.authCode();
  mUserName = source.userName();
  mStorePasswordInKeychain = source.storePasswordInKeychain();
  if (!mIsLoggedIn) mEmailAddress.clear();
  showAccount();

  {
    // Signals are blocked while filling, so showing a profile does not run folderSelected() or
    // changeAllowCommenting() as if the user had chosen. For that reason the notification box is
    // greyed by hand just below.
    const QSignalBlocker blocker(mClipboardContents);
    mClipboardContents->setCurrentIndex(mClipboardContents->findData(
        int(source.isEmbed() ? kTagEmbedCode : kTagLink), kFolderTagRole));
  }
  {
    const QSignalBlocker blocker(mAllowCommenting);
    mAllowCommenting->setChecked(source.allowCommenting());
  }
  mEmailCommentingNotifications->setChecked(source.emailCommentingNotifications());
  mEmailCommentingNotifications->setEnabled(source.allowCommenting());

  mLastSelectedFolder = source.destinationFolder();
  {
    const QSignalBlocker blocker(mDestinationFolder);
    mDestinationFolder->clear();
    // Until the service's list is loaded, only the profile's own folder is listed. A profile with
    // "Trips" shows just "Trips"; an empty title or the service's own default adds nothing, so
    // kDefaultFolder is used instead.
    addFolderToList(mLastSelectedFolder, source.folderAbleToEmbed());
    // A profile without a folder, or with the service's own default, uploads to ours.
    if (mDestinationFolder->count() == 0) {
      mLastSelectedFolder = kDefaultFolder;
      addFolderToList(kDefaultFolder, true);
    }
    mDestinationFolder->setCurrentIndex(0);
  }
  allowEmbed(source.folderAbleToEmbed());
  // Reset so that the next opening of the pop-up fetches the list for this account.
  mFirstFolderDropDown = false;
  // A signed-in profile with no user name starts a look-up on the worker, which greys the pane
  // while it runs.
  if (mIsLoggedIn && mUserName.isEmpty()) lookUpUserName();
}

QString HostoraProfileViewController::shownFolderTitle(const QString &title) {
  // A title longer than kLongestShownTitle keeps kShownTitleEnd characters from each end around
  // "...", so the shown text is 2 × kShownTitleEnd + 3 characters long.
  if (title.size() <= kLongestShownTitle) return title;
  return title.left(kShownTitleEnd) + QStringLiteral("...") + title.right(kShownTitleEnd);
}

void HostoraProfileViewController::addFolderToList(const QString &title, bool allowEmbed) {
  // Skips an empty title, the service's own default and a title already listed, so adding the same
  // folder twice still leaves one entry.
  if (title.isEmpty() || title == kServiceDefaultFolder ||
      mDestinationFolder->findData(title, kTitleRole) >= 0) {
    return;
  }
  const QSignalBlocker blocker(mDestinationFolder);
  // kDefaultFolder always goes first. Any other folder goes just before the separator: with [A, B,
  // separator, Edit] the edit entry is at 3, so the new item is inserted at 2. With no edit entry
  // it is appended.
  const int index = title == kDefaultFolder ? 0 : [this] {
    // Before the separator and "Edit folders..." when they are there.
    const int edit = mDestinationFolder->findData(kEditFoldersTag, kFolderTagRole);
    return edit > 0 ? edit - 1 : mDestinationFolder->count();
  }();
  mDestinationFolder->insertItem(index, shownFolderTitle(title), title);
  mDestinationFolder->setItemData(index, allowEmbed ? kFolderEmbeddable : kFolderLinkOnly,
                                  kFolderTagRole);
  // The full title goes into the tooltip only when the shown text was shortened.
  if (title.size() > kLongestShownTitle)
    mDestinationFolder->setItemData(index, title, Qt::ToolTipRole);
}

void HostoraProfileViewController::selectFolder(const QString &title) {
  int index = mDestinationFolder->findData(title, kTitleRole);
  // Falls back to our default folder when the title is not listed. If that is missing too, the
  // index is -1 and nothing is selected.
  if (index < 0) index = mDestinationFolder->findData(kDefaultFolder, kTitleRole);
  {
    const QSignalBlocker blocker(mDestinationFolder);
    mDestinationFolder->setCurrentIndex(index);
  }
  allowEmbed(selectedTag(mDestinationFolder) == kFolderEmbeddable);
}

void HostoraProfileViewController::allowEmbed(bool allow) {
  // Greys the Embed Code item through the combo's standard item model. When embedding is not
  // allowed, the choice is also switched to Link without firing signals; allowing it again does
  // not switch back.
  auto *model = qobject_cast<QStandardItemModel *>(mClipboardContents->model());
  if (QStandardItem *embed =
          model ? model->item(mClipboardContents->findData(int(kTagEmbedCode), kFolderTagRole))
                : nullptr) {
    embed->setEnabled(allow);
  }
  if (!allow) {
    const QSignalBlocker blocker(mClipboardContents);
    mClipboardContents->setCurrentIndex(
        mClipboardContents->findData(int(kTagLink), kFolderTagRole));
  }
}

void HostoraProfileViewController::refreshFolderList() { loadFolderList(false); }

void HostoraProfileViewController::loadFolderList(bool openWhenLoaded) {
  // Works on a copy of the shown profile carrying the pane's current account. The fetch may leave
  // a new auth code in that copy, and the completion passes it on.
  auto profile = std::static_pointer_cast<HostoraProfile>(mHrProfile->copy());
  profile->setUserEmailAddress(mEmailAddress);
  profile->setAuthCode(mAuthCode);
  profile->setStorePasswordInKeychain(mStorePasswordInKeychain);
  std::shared_ptr<HostoraShareHandler2> handler = mHandler;
  // The worker reads only the captured handler and profile. this is used only in the completion,
  // which runs on the GUI thread while the pane is alive.
  runOnWorker([this, handler, profile, openWhenLoaded]() -> std::function<void()> {
    const auto folders = handler->getFolderListForProfile(profile);
    const QString authCode = profile->authCode();
    return [this, folders, authCode, openWhenLoaded] {
      showFolderList(folders, authCode, openWhenLoaded);
    };
  });
}

void HostoraProfileViewController::showFolderList(
    const std::expected<std::optional<QVariantList>, ShareError> &folders, const QString &authCode,
    bool openWhenLoaded) {
  // An empty auth code from the fetch keeps the one already held.
  if (!authCode.isEmpty()) mAuthCode = authCode;
  {
    const QSignalBlocker blocker(mDestinationFolder);
    mDestinationFolder->clear();
    // Only a successful answer that carries a list rebuilds the service's folders and adds the
    // separator and "Edit folders...". After a failure or an answer with no list, only our default
    // folder remains.
    if (folders && *folders) {
      for (const QVariant &folder : **folders) {
        const QVariantMap info = folder.toMap();
        const QString access = info.value(QStringLiteral("accessLevel")).toString().toLower();
        addFolderToList(info.value(QStringLiteral("title")).toString(),
                        access == u"public" || access == u"hidden");
      }
      mDestinationFolder->insertSeparator(mDestinationFolder->count());
      mDestinationFolder->addItem(veskText("Edit folders..."));
      mDestinationFolder->setItemData(mDestinationFolder->count() - 1, kEditFoldersTag,
                                      kFolderTagRole);
    }
    // Ours is always offered, first, whatever the service answered.
    addFolderToList(kDefaultFolder, true);
  }
  // Restores the earlier choice, or our default folder when the new list lacks it.
  selectFolder(mLastSelectedFolder);
  mFirstFolderDropDown = true;
  // Only no-network and connection failures raise the alert; other errors just leave the shorter
  // list. The pop-up opens by itself only when the load came from a first opening and the view is
  // visible.
  if (!folders && (folders.error().kind == ShareError::Kind::NoNetwork ||
                   folders.error().kind == ShareError::Kind::ConnectionFailed)) {
    mAlert(veskText("Connection Problem"),
           veskText("Vesk couldn't connect to Hostora. Unable to retrieve folder list."));
  } else if (openWhenLoaded && mView && mView->isVisible()) {
    mDestinationFolder->showPopup();
  }
}

void HostoraProfileViewController::folderSelected() {
  // Choosing "Edit folders..." puts the previous folder back and opens the service's folder page
  // instead of selecting the entry.
  if (selectedTag(mDestinationFolder) == kEditFoldersTag) {
    selectFolder(mLastSelectedFolder);
    openFolderSettings();
    return;
  }
  mLastSelectedFolder = mDestinationFolder->currentData(kTitleRole).toString();
  allowEmbed(selectedTag(mDestinationFolder) == kFolderEmbeddable);
}

void HostoraProfileViewController::openFolderSettings() {
  // Uses the pane's auth code, or the shown profile's when the pane has none.
  const QString authCode = mAuthCode.isEmpty() ? mHrProfile->authCode() : mAuthCode;
  const QString email = mEmailAddress;
  runOnWorker([this, authCode, email]() -> std::function<void()> {
    const std::optional<QString> url =
        HostoraOMatic::hostoraOMatic()->urlOfFolderConfigOnHostoraWithAuthCode(authCode, email);
    return [this, url] {
      // A missing or empty URL is reported as a connection problem.
      if (url && !url->isEmpty()) {
        DesktopLinks::openWebPage(QUrl(*url));
      } else {
        mAlert(veskText("Connection Problem"),
               veskText("Vesk couldn't connect to Hostora. Unable to create folder."));
      }
    };
  });
}

void HostoraProfileViewController::changeAccount() {
  // The values are copied before starting, so the worker never reads members. A sign-in that
  // returns no result leaves the pane unchanged; a result replaces the whole account and reloads
  // the folders.
  const QString email = mEmailAddress;
  const bool keychain = mStorePasswordInKeychain;
  SignIn signIn = mSignIn;
  runOnWorker([this, signIn, email, keychain]() -> std::function<void()> {
    const std::optional<QVariantMap> result = signIn(email, keychain);
    return [this, result] {
      if (!result) return;
      mAuthCode = result->value(kHostoraLoginKeys_AuthCode).toString();
      mEmailAddress = result->value(kHostoraLoginKeys_EmailAddress).toString();
      mUserName = result->value(kHostoraLoginKeys_UserName).toString();
      mStorePasswordInKeychain = result->value(kHostoraLoginKeys_StorePasswordInKeychain).toBool();
      mIsLoggedIn = !mEmailAddress.isEmpty();
      showAccount();
      refreshFolderList();
    };
  });
}

void HostoraProfileViewController::lookUpUserName() {
  const QString email = mEmailAddress;
  runOnWorker([this, email]() -> std::function<void()> {
    const std::optional<QString> name = HostoraOMatic::hostoraOMatic()->userNameFromEmail(email);
    return [this, email, name] {
      // The name is kept only if the address is still the one looked up and no user name has been
      // set since.
      if (name && email == mEmailAddress && mUserName.isEmpty()) mUserName = *name;
    };
  });
}

void HostoraProfileViewController::changeAllowCommenting() {
  // Turning comments off also unticks and greys e-mail notifications. Turning them on enables the
  // box again but leaves it unticked.
  const bool allow = mAllowCommenting->isChecked();
  mEmailCommentingNotifications->setEnabled(allow);
  if (!allow) mEmailCommentingNotifications->setChecked(false);
}

void HostoraProfileViewController::updateButton(const QVariantMap &userInfo) {
  // Follows a button saved with a new profile. When the old button equals the one being edited,
  // the edited button takes the new button's profile GUID. Info that lacks either button is
  // ignored.
  const QVariant oldButton = userInfo.value(ButtonConfigManager::kOldButton);
  const QVariant newButton = userInfo.value(ButtonConfigManager::kNewButton);
  if (!oldButton.canConvert<ButtonModel>() || !newButton.canConvert<ButtonModel>()) return;
  if (!oldButton.value<ButtonModel>().isEqualToButtonModel(buttonBeingEdited())) return;
  ButtonModel edited = buttonBeingEdited();
  edited.setProfileGuid(newButton.value<ButtonModel>().profileGuid());
  setButtonBeingEdited(edited);
}

std::expected<void, QStringList> HostoraProfileViewController::verify() {
  (void)ProfileViewControllerBase::verify();
  QStringList errors;
  if (mEmailAddress.isEmpty()) {
    errors.append(
        veskText("You must login or create your Hostora account before creating this button."));
  }
  if (!errors.isEmpty()) return std::unexpected(errors);
  return {};
}

Profile::Ptr HostoraProfileViewController::resultProfile() {
  // Starts from a fresh default profile and writes each pane value into it. Settings the pane does
  // not handle come from the defaults, not from the profile that was shown.
  auto profile = std::static_pointer_cast<HostoraProfile>(HostoraProfile::defaultProfile());
  profile->setAuthCode(mAuthCode);
  profile->setUserEmailAddress(mEmailAddress);
  // Looked up on the worker when the account was shown; the share's sign-in fills in one missing.
  profile->setUserName(mUserName);
  profile->setStorePasswordInKeychain(mStorePasswordInKeychain);
  profile->setIsEmbed(selectedTag(mClipboardContents) == kTagEmbedCode);
  profile->setAllowCommenting(mAllowCommenting->isChecked());
  profile->setEmailCommentingNotifications(mEmailCommentingNotifications->isChecked());
  // Uses the full title from kTitleRole, not the possibly shortened text that is shown.
  profile->setDestinationFolder(mDestinationFolder->currentData(kTitleRole).toString());
  profile->setFolderAbleToEmbed(selectedTag(mDestinationFolder) == kFolderEmbeddable);
  return profile;
}

}  // namespace vesk
