#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>

#include "core/NotificationNames.h"
#include "destinations/hostora/HostoraProfile.h"
#include "destinations/hostora/HostoraProfileViewController.h"
#include "hosting/MasterHostoraInfo.h"
#include "platform/DesktopOpener.h"
#include "platform/NotificationCenter.h"
#include "support/Screenshots.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/destinations/HostoraDestinationTestBed.h"

namespace vesk {
namespace {

using Pane = HostoraProfileViewController;
using test::kEmail;
using test::kUserName;
using Kind = test::FakeFault::Kind;

class HostoraProfileViewControllerTest : public ::testing::Test {
 protected:
  test::HostoraDestinationTestBed t;
  // Held by pointer so a test can destroy the pane while a call is still waiting.
  std::unique_ptr<Pane> pane = std::make_unique<Pane>();
  QStringList alerts;
  std::atomic<int> signIns = 0;

  void SetUp() override {
    // Clears the shared default account so no test starts with an account left by another.
    MasterHostoraInfo::sharedMasterInfo().setDefaultAccountInfo({});
    pane->setAlert(
        [this](const QString &title, const QString &text) { alerts.append(title + ": " + text); });
    // The account window as the user fills it in: alice signs in.
    pane->setSignIn([this](const QString &, bool) -> std::optional<QVariantMap> {
      ++signIns;
      return QVariantMap{{"authCode", t.bed.fake.authCodeFor(kUserName)},
                         {"emailAddress", kEmail},
                         {"userName", kUserName},
                         {"storePasswordInKeychain", false}};
    });
  }

  // Returns waitFor's result, so callers can ASSERT on it instead of running on while the pane is
  // still busy.
  bool idle() {
    return test::waitFor([&] { return !pane->isBusy(); });
  }

  // Gives the popup's texts in order, including the trailing "Edit folders..." item.
  QStringList folderTitles() const {
    QStringList titles;
    for (int i = 0; i < pane->folderPopUp()->count(); ++i)
      titles.append(pane->folderPopUp()->itemText(i));
    return titles;
  }
  // findText gives -1 for a title that is not listed, and setting index -1 leaves the combo box
  // with no selection.
  void pickFolder(const QString &title) {
    pane->folderPopUp()->setCurrentIndex(pane->folderPopUp()->findText(title));
  }
  // Looks up the embed item by its tag in role UserRole+1 and reports whether that item is
  // enabled; qobject_cast returns null unless the model is a QStandardItemModel.
  bool embedOffered() const {
    auto *model = qobject_cast<QStandardItemModel *>(pane->clipboardPopUp()->model());
    return model->item(pane->clipboardPopUp()->findData(int(Pane::kTagEmbedCode), Qt::UserRole + 1))
        ->isEnabled();
  }
};

TEST_F(HostoraProfileViewControllerTest, SignedOutANewButtonCannotBeSaved) {
  pane->updateViewWithProfile(nullptr, ButtonModel());
  EXPECT_EQ(pane->changeAccountButton()->text(), "Login");
  EXPECT_EQ(pane->changeAccountButton()->accessibleName(), "Login");
  EXPECT_EQ(pane->nameField()->text(), "Share via Hostora");
  // Before sign-in, only the pane's own folder is listed.
  EXPECT_EQ(folderTitles(), QStringList{"Vesk"});
  const auto verified = pane->verify();
  ASSERT_FALSE(verified);
  EXPECT_EQ(
      verified.error(),
      QStringList{"You must login or create your Hostora account before creating this button."});
}

// Change signs in and loads the account's folders: ours first and once, never the service's
// "Default", long titles shortened in the middle, a private folder only as a link.
TEST_F(HostoraProfileViewControllerTest, ChangeSignsInAndListsTheFolders) {
  // The 81-character title is shortened to 39 a's, "...", and 39 z's, which is also 81 characters;
  // the 80-character title of b's is kept whole.
  const QString longTitle = QString(40, 'a') + "-" + QString(40, 'z');  // 81 characters
  // The service lists "Default" and "Vesk"; the pane must show Vesk once and at the top, and leave
  // Default out.
  t.bed.fake.addGroup(kUserName, "Default");
  t.bed.fake.addGroup(kUserName, "Vesk");
  t.bed.fake.addGroup(kUserName, "Apples");
  t.bed.fake.addGroup(kUserName, "Secret", 1, "Private");
  t.bed.fake.addGroup(kUserName, longTitle);
  t.bed.fake.addGroup(kUserName, QString(80, 'b'));
  pane->updateViewWithProfile(nullptr, ButtonModel());

  QTest::mouseClick(pane->changeAccountButton(), Qt::LeftButton);
  // The condition also waits for more than one item, because the list shows Vesk alone until the
  // folders arrive.
  ASSERT_TRUE(test::waitFor([&] { return !pane->isBusy() && pane->folderPopUp()->count() > 1; }));
  EXPECT_EQ(signIns, 1);
  EXPECT_EQ(pane->changeAccountButton()->text(), "Change");
  EXPECT_EQ(pane->emailAddress(), kEmail);
  const QStringList titles = folderTitles();
  EXPECT_EQ(titles.first(), "Vesk");
  EXPECT_EQ(titles.count("Vesk"), 1);
  EXPECT_FALSE(titles.contains("Default"));
  EXPECT_TRUE(titles.contains(QString(39, 'a') + "..." + QString(39, 'z')));
  EXPECT_TRUE(titles.contains(QString(80, 'b')));
  EXPECT_EQ(titles.last(), "Edit folders...");
  EXPECT_EQ(pane->folderPopUp()->currentText(), "Vesk");

  // Embed is chosen first, so picking the private folder must both disable embed and move the
  // choice to the link tag.
  pane->clipboardPopUp()->setCurrentIndex(1);
  pickFolder("Secret");
  EXPECT_FALSE(embedOffered());
  EXPECT_EQ(pane->clipboardPopUp()->currentData(Qt::UserRole + 1).toInt(), int(Pane::kTagLink));
  pickFolder("Apples");
  EXPECT_TRUE(embedOffered());

  QTest::keyClicks(pane->nameField(), " now");
  ASSERT_TRUE(pane->verify());
  const auto profile = std::static_pointer_cast<HostoraProfile>(pane->resultProfile());
  // The auth code stays on the in-memory profile but is absent from its serialized settings.
  EXPECT_FALSE(profile->authCode().isEmpty());  // for this run only
  const QVariantMap stored = profile->serializeToDictionary();
  EXPECT_EQ(stored.value("userEmailAddress").toString(), kEmail);
  EXPECT_EQ(stored.value("destinationFolder").toString(), "Apples");
  EXPECT_EQ(stored.value("userName").toString(), kUserName);
  EXPECT_FALSE(stored.value("storePasswordInKeychain").toBool());
  EXPECT_FALSE(stored.contains("authCode"));
  EXPECT_EQ(pane->resultButtonModel().name(), "Share via Hostora now");
  EXPECT_EQ(pane->resultButtonModel().iconPath(), "bShare");

  // The view is sized to its contents before the screenshot so nothing is clipped.
  pane->view()->adjustSize();
  EXPECT_TRUE(test::saveScreenshot(*pane->view(), "HostoraProfileView"));
}

// Renaming a button shows its profile and saves it again: the account, its user name and the
// keychain choice stay as they were.
TEST_F(HostoraProfileViewControllerTest, RenamingKeepsTheAccountAndItsKeychainChoice) {
  // Runs once with the keychain choice off and once with it on.
  test::forEachRow({false, true}, [&](const bool keychain) {
    auto profile = test::HostoraDestinationTestBed::profile(kEmail, "Apples");
    profile->setUserName(kUserName);
    profile->setStorePasswordInKeychain(keychain);
    profile->setIsEmbed(true);
    profile->setAllowCommenting(true);
    ButtonModel button("GUID-7");
    button.setName("Old");
    // A saved profile shows "Change" without any sign-in. The clipboard popup is on embed, and
    // comment notifications are enabled because commenting is allowed.
    pane->updateViewWithProfile(profile, button);
    EXPECT_EQ(pane->changeAccountButton()->text(), "Change");
    EXPECT_EQ(pane->clipboardPopUp()->currentIndex(), 1);
    EXPECT_TRUE(pane->commentNotificationsBox()->isEnabled());
    pane->nameField()->selectAll();
    QTest::keyClicks(pane->nameField(), "New");
    ASSERT_TRUE(pane->verify());
    const auto result = pane->resultProfile();
    // Equality with the original shows the account, user name and keychain choice came through the
    // edit unchanged.
    EXPECT_TRUE(result->isEqual(*profile));
    EXPECT_EQ(pane->resultButtonModel().name(), "New");
  });
  EXPECT_EQ(signIns, 0);
}

TEST_F(HostoraProfileViewControllerTest, CommentNotificationsFollowCommenting) {
  pane->updateViewWithProfile(test::HostoraDestinationTestBed::profile(), ButtonModel());
  // The profile has no user name, so the pane fetches it from the service and the test waits for
  // that to finish.
  ASSERT_TRUE(idle());  // the account's user name is looked up
  EXPECT_EQ(pane->userName(), kUserName);
  EXPECT_FALSE(pane->commentNotificationsBox()->isEnabled());
  pane->allowCommentingBox()->setChecked(true);
  pane->commentNotificationsBox()->setChecked(true);
  EXPECT_TRUE(pane->commentNotificationsBox()->isEnabled());
  // Turning commenting off both disables and unchecks the notifications box.
  pane->allowCommentingBox()->setChecked(false);
  EXPECT_FALSE(pane->commentNotificationsBox()->isEnabled());
  EXPECT_FALSE(pane->commentNotificationsBox()->isChecked());
}

TEST_F(HostoraProfileViewControllerTest, AFolderListThatCannotBeHadKeepsVesk) {
  auto profile = test::HostoraDestinationTestBed::profile(kEmail, "Apples");
  profile->setAuthCode(t.bed.fake.authCodeFor(kUserName));
  profile->setUserName(kUserName);
  pane->updateViewWithProfile(profile, ButtonModel());
  // With the network off, the refresh leaves Vesk as the only folder and raises one alert.
  t.network->online = false;
  QTest::mouseClick(pane->refreshButton(), Qt::LeftButton);
  ASSERT_TRUE(idle());
  EXPECT_EQ(folderTitles(), QStringList{"Vesk"});
  EXPECT_EQ(pane->folderPopUp()->currentText(), "Vesk");
  EXPECT_EQ(alerts, QStringList{"Connection Problem: Vesk couldn't connect to Hostora. Unable to "
                                "retrieve folder list."});
  // The folder the user had chosen is selected again once it is listed.
  t.network->online = true;
  t.bed.fake.addGroup(kUserName, "Apples");
  QTest::mouseClick(pane->refreshButton(), Qt::LeftButton);
  ASSERT_TRUE(idle());
  EXPECT_EQ(pane->folderPopUp()->currentText(), "Apples");
}

// "Edit folders..." opens the account's folder page signed in, and the chosen folder stays chosen.
TEST_F(HostoraProfileViewControllerTest, EditFoldersOpensTheFolderPageAndKeepsTheChoice) {
  QStringList opened;
  // Records each URL instead of opening it; the scope guard restores the opener even if an ASSERT
  // returns early.
  DesktopOpener::setStandIn([&](const QUrl &url) {
    opened.append(url.toString());
    return true;
  });
  const auto restore = qScopeGuard([] { DesktopOpener::setStandIn({}); });
  t.bed.fake.addGroup(kUserName, "Apples");
  auto profile = test::HostoraDestinationTestBed::profile(kEmail, "Apples");
  profile->setAuthCode(t.bed.fake.authCodeFor(kUserName));
  profile->setUserName(kUserName);
  pane->updateViewWithProfile(profile, ButtonModel());
  pane->refreshFolderList();
  ASSERT_TRUE(idle());
  // The edit item does not stay selected: the popup goes back to Apples at once, and the page is
  // opened only after the pane is idle.
  pickFolder("Edit folders...");
  EXPECT_EQ(pane->folderPopUp()->currentText(), "Apples");
  ASSERT_TRUE(idle());
  ASSERT_EQ(opened.size(), 1);
  // Only the scheme is checked; the rest of the URL is printed if the check fails.
  EXPECT_TRUE(opened.front().startsWith("http")) << opened.front().toStdString();
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(pane->lastSelectedFolder(), "Apples");
}

// The button being edited follows a change the sharing set-up announces for it.
TEST_F(HostoraProfileViewControllerTest, TheEditedButtonFollowsAnAnnouncedUpdate) {
  ButtonModel edited("OLD");
  edited.setName("Mine");
  edited.setIconPath("bShare");
  // No profile is given, but the button has the GUID "OLD" that the announcement names.
  pane->updateViewWithProfile(nullptr, edited);
  ButtonModel updated = edited;
  updated.setProfileGuid("NEW");
  // The check follows the post with no waiting, so the pane must take the new button while the
  // post call runs.
  NotificationCenter::defaultCenter().post(
      PrefsUpdateButton, nullptr,
      {{"oldButton", QVariant::fromValue(edited)}, {"newButton", QVariant::fromValue(updated)}});
  EXPECT_EQ(pane->buttonBeingEdited().profileGuid(), "NEW");
}

// A service that stops answering leaves the GUI thread free: the pane is disabled while it waits,
// and closing it ends the call.
TEST_F(HostoraProfileViewControllerTest, AStalledServiceFreezesNothing) {
  auto profile = test::HostoraDestinationTestBed::profile(kEmail, "Apples");
  profile->setAuthCode(t.bed.fake.authCodeFor(kUserName));
  profile->setUserName(kUserName);
  pane->updateViewWithProfile(profile, ButtonModel());
  test::FakeFault stall;
  stall.method = QStringLiteral("Hostora.MediaGroup.GetList");
  stall.kind = Kind::Stall;
  // The stall lasts 60 seconds, far longer than any wait in this test.
  stall.stallMs = 60'000;
  t.bed.fake.injectFault(stall);
  pane->refreshFolderList();
  // Busy and disabled right after refreshFolderList returns, so that call does not wait for the
  // reply.
  EXPECT_TRUE(pane->isBusy());
  EXPECT_FALSE(pane->view()->isEnabled());
  // Waits until the request has reached the fake, so the stall is really in progress before the
  // timer test.
  ASSERT_TRUE(
      test::waitFor([&] { return !t.bed.fake.requestsFor("Hostora.MediaGroup.GetList").empty(); }));
  // The event loop keeps running: a timer set now fires while the call waits.
  bool fired = false;
  QTimer::singleShot(50, [&] { fired = true; });
  EXPECT_TRUE(test::waitFor([&] { return fired; }));
  // Still busy after the timer fired, so the timer ran while the request was stalled, not after it
  // ended.
  EXPECT_TRUE(pane->isBusy());
  pane.reset();  // ends the stalled call
}

}  // namespace
}  // namespace vesk
