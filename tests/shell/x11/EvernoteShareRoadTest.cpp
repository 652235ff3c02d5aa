// The Evernote button of the built program, set up beforehand as the sharing set-up writes it (a
// profile file and a button), pressed in the image editor: the note reaches the loopback fake of
// the service, the clipboard says "Evernote!", the history keeps the note's GUID, and no password
// or token is written anywhere.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QUuid>

#include "destinations/evernote/EvernoteProfile.h"
#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"
#include "support/Wait.h"
#include "support/destinations/FakeEvernoteService.h"
#include "support/destinations/ProgramButton.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;

class EvernoteShareRoad : public vesk::test::VeskDriver {
 protected:
  void SetUp() override {
    account.userName = "road-" + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
    fake.setAccount(account);
    fake.setNotebooks({{"work", "nb1"}, {"Work", "nb2"}, {"Work", "nb3"}});
  }
  void TearDown() override {
    VeskDriver::TearDown();
    (void)vesk::PasswordKeeper::deleteKeychainItemFor(
        vesk::PasswordKeeper::generateKeychainIdentifier(
            {}, QString::fromStdString(account.userName), "Evernote"));
  }

  // As the sharing set-up leaves it: the Evernote profile and its button after the others, written
  // by the program's own stores into the program's home.
  void setUpEvernoteButton(bool storedPassword) {
    auto evernote = std::make_shared<vesk::EvernoteProfile>(
        QVariantMap{{"userName", QString::fromStdString(account.userName)},
                    {"notebook", "Work"},
                    {"shouldStorePasswordInKeychain", storedPassword}});
    ASSERT_FALSE(vesk::test::addProgramButton(environment(), evernote, "Evernote").isEmpty());

    addPrefs({{"EvernoteAPIHost", fake.host()},
              {"EvernoteConsumerKey", QString::fromStdString(fake.kConsumerKey)},
              {"EvernoteConsumerSecret", QString::fromStdString(fake.kConsumerSecret)},
              {"EvernoteCACertificates", fake.caCertificatesFile()}});
    if (!storedPassword) return;
    ASSERT_TRUE(vesk::PasswordKeeper::savePasswordToKeychain(
        QString::fromStdString(account.password), {}, QString::fromStdString(account.userName),
        "Evernote"));
  }

  // A first start, the button written, and the program started again with a capture in its editor.
  void startWithEvernoteButtonInTheEditor(bool storedPassword) {
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    stopVesk();
    setUpEvernoteButton(storedPassword);
    ASSERT_FALSE(HasFatalFailure());
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    captureIntoEditor("Evernote");
  }

  vesk::test::FakeEvernoteService fake;
  vesk::test::FakeEvernoteService::Account account;
};

TEST_F(EvernoteShareRoad, TheEvernoteButtonStoresTheCaptureAsANote) {
  startWithEvernoteButtonInTheEditor(true);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Evernote"}), 0);
  ASSERT_EQ(atspi({"wait", "Uploaded to Evernote"}), 0) << log().constData();
  EXPECT_TRUE(waitFor([] { return QGuiApplication::clipboard()->text() == "Evernote!"; }, 15000));

  EXPECT_EQ(fake.methods(),
            (std::vector<std::string>{"authenticate", "listNotebooks", "createNote"}));
  const auto notes = fake.createdNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].notebookGuid, "nb2");
  EXPECT_EQ(notes[0].resources.size(), 1u);
  EXPECT_EQ(fake.problems(), std::vector<std::string>{});

  // The history keeps the note's GUID; nothing anywhere keeps the password or the token.
  EXPECT_TRUE(waitFor([&] { return vesk::test::everyFileIn(historyDir()).contains("note-1"); }));
  stopVesk();
  const QByteArray written = vesk::test::everyFileIn(home.path());
  EXPECT_TRUE(written.contains("noteBookGUID"));
  EXPECT_TRUE(vesk::test::noFileHoldsASecret(
      home.path(),
      {QByteArray::fromStdString(account.password), QByteArray::fromStdString(account.token)}));
}

// Without a stored password the share asks in the sign-in window, which names the service in its
// title and its text; the password typed there signs in.
TEST_F(EvernoteShareRoad, WithoutAStoredPasswordTheEvernoteLoginWindowAsksForIt) {
  startWithEvernoteButtonInTheEditor(false);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Evernote"}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("Evernote Login"); })) << log().constData();
  EXPECT_EQ(atspi({"wait", "Enter the password of your Evernote account."}), 0);
  keepScreenshot(windowFrame("Evernote Login"), "EvernoteLogin-Xvfb.png");
  ASSERT_EQ(atspi({"set", "Password:", QString::fromStdString(account.password)}), 0);
  ASSERT_EQ(atspi({"press", "OK"}), 0);
  ASSERT_EQ(atspi({"wait", "Uploaded to Evernote"}), 0) << log().constData();
  EXPECT_EQ(fake.createdNotes().size(), 1u);
}

}  // namespace
