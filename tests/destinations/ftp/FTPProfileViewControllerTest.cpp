/*
 * Drives FTPProfileViewController through its widgets, found by accessible name, to check field
 * validation, how the type choice sets the port and the clipboard choice shows the embed
 * templates, the round trip of a profile with its keychain password, and the connection test
 * against local FTP and SFTP peers. Each test gets a fresh temporary home and pane from the
 * fixture; the connection test runs asynchronously, so results are read only after testInProgress
 * turns false. One test runs in a child process of its own, and some save screenshots of the pane
 * and its dialogs.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTcpServer>

#include "destinations/ftp/FTPHostKeyDialog.h"
#include "destinations/ftp/FTPProfile.h"
#include "destinations/ftp/FTPProfileViewController.h"
#include "support/destinations/FtpPeers.h"
#include "sharing/PasswordKeeper.h"
#include "support/ChildProcess.h"
#include "support/ModalDialogs.h"
#include "support/Screenshots.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/LabelValues.h"
#include "widgets/WidgetAccessibility.h"

namespace vesk {
namespace {

using test::FtpPeers;

// The helpers act on the fixture's pane only; a test that builds its own controller must search
// its widgets itself.
class FTPProfileViewControllerTest : public ::testing::Test {
 protected:
  // A control of the pane by its accessible name, as assistive tools and the end-to-end tests
  // find it.
  template <class Widget>
  Widget *control(const QString &name) {
    // The first widget of the type with a matching accessible name wins; if none matches, a
    // non-fatal failure is recorded and null comes back.
    for (Widget *widget : pane.view()->findChildren<Widget *>())
      if (widget->accessibleName() == name) return widget;
    ADD_FAILURE() << "no control " << qPrintable(name);
    return nullptr;
  }
  QLineEdit *field(const QString &name) { return control<QLineEdit>(name); }
  // Sets the five text fields in this order and leaves the type and clipboard choices as they are.
  void fill(const QString &server, const QString &port, const QString &folder, const QString &user,
            const QString &password) {
    field("Server")->setText(server);
    field("Port")->setText(port);
    field("Directory")->setText(folder);
    field("User Name")->setText(user);
    field("Password")->setText(password);
  }
  // The click only starts the test, so the message is read after waiting for testInProgress to
  // turn false.
  QString runTest() {
    control<QAbstractButton>("Test Connection")->click();
    EXPECT_TRUE(test::waitUntil([&] { return !pane.testInProgress(); }));
    return pane.testResultMessage();
  }

  // Declared before the pane, so the temporary home exists before the pane is built and outlives
  // it.
  test::TempHome home;
  FTPProfileViewController pane;
};

// Problems come back in field order; an empty port yields both its "defined" and its range
// message, the range is 1 to 49151 inclusive (0 and 49152 fail), and a user name of spaces counts
// as missing. Directory and password stay empty in every case and are never reported.
TEST_F(FTPProfileViewControllerTest, VerifySaysWhatToFixInFieldOrder) {
  const struct {
    QString server, port, user;
    QStringList problems;
  } cases[] = {
      {"",
       "",
       "",
       {"Server must be defined.", "Port must be defined.",
        "Port must be a number between 1 and 49151.", "User name must be defined."}},
      {"h", "abc", "ann", {"Port must be a number between 1 and 49151."}},
      {"h", "0", "ann", {"Port must be a number between 1 and 49151."}},
      {"h", "49152", "ann", {"Port must be a number between 1 and 49151."}},
      {"h", "49151", "ann", {}},
      {"h", "21", "   ", {"User name must be defined."}},
  };
  for (const auto &c : cases) {
    fill(c.server, c.port, QString(), c.user, QString());
    const auto verified = pane.verify();
    // A passing verify is compared as an empty list of problems.
    EXPECT_EQ(verified ? QStringList() : verified.error(), c.problems) << qPrintable(c.port);
  }
}

// Choosing SFTP sets the port to 22 and choosing FTP sets it back to 21; the template widget,
// found by object name, stays hidden unless "Embed Code" is chosen.
TEST_F(FTPProfileViewControllerTest, TheTypeSetsItsPortAndTheClipboardChoiceShowsTheTemplates) {
  auto *sftp = control<QRadioButton>("SFTP");
  auto *ftp = control<QRadioButton>("FTP");
  sftp->setChecked(true);
  EXPECT_EQ(field("Port")->text(), "22");
  EXPECT_EQ(pane.ftpTypeTag(), FTPProfileViewController::kSFTPTypeTag);
  ftp->setChecked(true);
  EXPECT_EQ(field("Port")->text(), "21");

  auto *templates = pane.view()->findChild<QWidget *>("embedCodeDetails");
  ASSERT_TRUE(templates);
  EXPECT_TRUE(templates->isHidden());
  control<QRadioButton>("Embed Code")->setChecked(true);
  EXPECT_EQ(pane.clipboardResultTag(), FTPProfileViewController::kEmbedCodeTag);
  EXPECT_FALSE(templates->isHidden());
  control<QRadioButton>("No Embed Code")->setChecked(true);
  EXPECT_TRUE(templates->isHidden());
}

TEST_F(FTPProfileViewControllerTest, AProfileMakesTheRoundTripWithItsPasswordInTheKeyring) {
  FTPProfile stored;
  stored.setFtpType(FTPProfile::Type::SFTP);
  stored.setHost("sftp.example.test");
  stored.setPort("2222");
  stored.setPath("/var/www");
  stored.setUserName("ann");
  stored.setStorePasswordInKeychain(true);
  stored.setIsEmbed(true);
  stored.setImageEmbedCode("<img src=\"[filename]\">");
  stored.setVideoEmbedCode("<video src=\"[filename]\">");
  // The password sits in the keychain under keychainHost(), here "sftp.example.test:2222", with
  // the user and share type, before the pane loads the profile.
  ASSERT_TRUE(
      PasswordKeeper::savePasswordToKeychain("old secret", stored.keychainHost(), "ann", "FTP"));
  // The pane works on a copy, so stored stays the expected value for the later isEqual.
  auto profile = stored.copy();
  ButtonModel button;
  button.setName("My server");
  pane.updateViewWithProfile(profile, button);
  EXPECT_EQ(field("Button Name")->text(), "My server");
  EXPECT_EQ(field("Port")->text(), "2222");
  // The password field is filled from the keychain, not from the profile.
  EXPECT_EQ(field("Password")->text(), "old secret");
  EXPECT_TRUE(control<QRadioButton>("SFTP")->isChecked());
  EXPECT_EQ(control<QPlainTextEdit>("Image Embed Code")->toPlainText(), "<img src=\"[filename]\">");

  // After editing, verify saves the new password to the keychain, while the result profile stays
  // equal to the stored one, since the password is not part of the profile.
  field("Password")->setText("new: secret");
  ASSERT_TRUE(pane.verify());
  const Profile::Ptr result = pane.resultProfile();
  EXPECT_TRUE(result->isEqual(stored));
  EXPECT_EQ(pane.resultButtonModel().name(), "My server");
  const auto password = PasswordKeeper::passwordForHost(stored.keychainHost(), "ann", "FTP");
  // Two levels of optional must both be set before the text is compared.
  ASSERT_TRUE(password && *password);
  EXPECT_EQ(**password, "new: secret");
  // The new password must not appear anywhere in the serialized profile.
  EXPECT_FALSE(result->serializeToDictionary().values().contains("new: secret"));
}

TEST_F(FTPProfileViewControllerTest, TheConnectionTestRunsAsideAndSaysWhatIsWrong) {
  FtpPeers peers;
  ASSERT_TRUE(peers.isRunning());
  ASSERT_TRUE(QDir().mkpath(peers.file("up")));
  const QString closedPort = QString::number(FtpPeers::unusedPort());
  const QString ftpPort = QString::number(peers.ftpPort());

  const struct {
    QString port, folder, password, message;
  } cases[] = {
      {closedPort, "up", FtpPeers::kPassword, "Connection failed. Please verify settings."},
      {ftpPort, "up", FtpPeers::kPassword, "Settings look good."},
      {ftpPort, "missing", FtpPeers::kPassword, "Directory does not exist."},
      {ftpPort, "up", "wrong", "Please check your username and password."},
      {"abc", "up", FtpPeers::kPassword, "Port must be a number between 1 and 49151."},
  };
  for (const auto &c : cases) {
    fill("127.0.0.1", c.port, c.folder, FtpPeers::kUser, c.password);
    EXPECT_EQ(runTest(), c.message) << qPrintable(c.port + " " + c.folder);
    EXPECT_TRUE(pane.view()->isEnabled());
  }

  // SFTP: the server's key is shown first; once trusted the test passes.
  control<QRadioButton>("SFTP")->setChecked(true);
  fill("127.0.0.1", QString::number(peers.sftpPort()), "/up", FtpPeers::kUser, FtpPeers::kPassword);
  QString shown;
  // The next modal window named "FTPHostKey" is answered here: its text is kept, the pane must be
  // disabled while it shows, and clicking trust lets the SFTP test go on.
  test::answerNextModal(
      [&](QWidget *window) {
        auto *dialog = qobject_cast<FTPHostKeyDialog *>(window);
        ASSERT_TRUE(dialog);
        shown = dialog->informativeText();
        EXPECT_FALSE(pane.view()->isEnabled()) << "the pane waits for the test";
        test::saveScreenshot(*window, "ftp-host-key");
        dialog->trustButton()->click();
      },
      "FTPHostKey");
  EXPECT_EQ(runTest(), "Settings look good.");
  // The dialog's text must carry the peer's own key fingerprint and its key type.
  EXPECT_TRUE(shown.contains(peers.hostKeyFingerprint())) << qPrintable(shown);
  EXPECT_TRUE(shown.contains("ssh-ed25519"));
  // The result a sighted user reads, a screen reader reads ("Test Result": "Settings look good.").
  WidgetAccessibility::install();
  // Shown only for the label check and hidden again afterwards.
  pane.view()->show();
  EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
  pane.view()->hide();
}

// The pane goes (the set-up closed, the program ending) while its SFTP test is about to ask
// whether to trust the server's new key: its going stops the test and joins it without serving
// the GUI thread, so the question is never shown and nothing waits for it. In a child of its own,
// whose time limit ends a join that would wait for ever.
TEST_F(FTPProfileViewControllerTest, APaneThatGoesWhileItsTestConnectsAsksNothing) {
  // The parent only runs this test again as a child and expects it to exit with 0; the body below
  // runs in the child.
  if (!test::isChildRun()) {
    EXPECT_EQ(test::runCurrentTestInChild({}, {}), 0);
    return;
  }
  FtpPeers peers;
  ASSERT_TRUE(peers.isRunning());
  // Records modal windows closed from here on; none may have been shown when the pane goes.
  const test::ModalWindowsClosed windows;
  // Held by a unique_ptr so it can be destroyed while its test is still connecting.
  auto going = std::make_unique<FTPProfileViewController>();
  // The fixture's helpers target the fixture's pane, so this controller's fields are set by a
  // local search.
  const auto set = [&](const QString &name, const QString &text) {
    for (QLineEdit *field : going->view()->findChildren<QLineEdit *>())
      if (field->accessibleName() == name) field->setText(text);
  };
  for (QRadioButton *type : going->view()->findChildren<QRadioButton *>())
    if (type->accessibleName() == "SFTP") type->setChecked(true);
  set("Server", "127.0.0.1");
  set("Port", QString::number(peers.sftpPort()));
  set("Directory", "/");
  set("User Name", FtpPeers::kUser);
  set("Password", FtpPeers::kPassword);
  for (QAbstractButton *button : going->view()->findChildren<QAbstractButton *>())
    if (button->accessibleName() == "Test Connection") button->click();
  // The destruction below must happen while the test is still in progress, or it would prove
  // nothing.
  ASSERT_TRUE(going->testInProgress());
  going.reset();
  // Calls already queued from the stopped test are run here; none may bring up a window.
  EXPECT_TRUE(test::waitForQueuedCalls());
  EXPECT_EQ(windows.closed(), QStringList());
  // The SFTP peer must never have accepted the password.
  EXPECT_FALSE(peers.events().join(' ').contains("sftp-password-ok"));
}

TEST_F(FTPProfileViewControllerTest, ThePaneIsDrawnForBothTypes) {
  QWidget *view = pane.view();
  fill("ftp.example.com", "21", "shots", "ann", "secret");
  // Width is fixed at 460 and height taken from the size hint, so each screenshot shows the whole
  // pane.
  view->resize(460, view->sizeHint().height());
  view->show();
  EXPECT_TRUE(test::saveScreenshot(*view, "ftp-pane-ftp"));
  control<QRadioButton>("SFTP")->setChecked(true);
  control<QRadioButton>("Embed Code")->setChecked(true);
  control<QPlainTextEdit>("Image Embed Code")
      ->setPlainText(
          "<img src=\"http://ex.test/shots/[filename]\" width=\"[width]\" height=\"[height]\">");
  field("Directory")->setText("/var/www/shots");
  // Events run for a while so the templates, just shown, are laid out before the pane is resized
  // to its new hint.
  test::runEventsFor(300);
  view->resize(460, view->sizeHint().height());
  EXPECT_TRUE(test::saveScreenshot(*view, "ftp-pane-sftp"));
}

}  // namespace
}  // namespace vesk
