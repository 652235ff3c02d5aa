/*
 * Tests the Evernote share handler end to end against a fake service: sharing a capture as a note,
 * choosing its notebook, shaping its title, signing in with a stored password or through the
 * sign-in window, failing, cancelling, deleting, and keeping secrets out of files. Each operation
 * runs on a worker thread, as a share would, while the GUI thread keeps serving the sign-in window
 * and the clipboard. LoginWindowAnswers plays the user from a timer on that thread. A test queues
 * its window answers before starting an operation, then reads back the one notification it ended
 * with, the fake's recorded calls and the keychain. Each test has its own temporary home and a
 * unique user name, and must leave the fake with no recorded problems.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <deque>
#include <functional>
#include <thread>

#include "core/NotificationNames.h"
#include "destinations/evernote/EvernoteProfile.h"
#include "destinations/evernote/EvernoteShareHandler.h"
#include "log/HVLog.h"
#include "platform/UserDefaults.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "support/FolderContents.h"
#include "support/ProgramEnding.h"
#include "support/Screenshots.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/destinations/FakeEvernoteService.h"
#include "support/sharing/ShareHandlerHarness.h"
#include "support/sharing/ShareNotificationRecorder.h"
#include "support/sharing/ShareStart.h"

namespace vesk {
namespace {

using Fault = test::FakeEvernoteService::Fault;

// Answers the "YouTubeLogin" windows the handler shows, in order, from the GUI thread; a window
// with no answer left is a failure and is cancelled, so a test never hangs on it.
class LoginWindowAnswers {
 public:
  using Answer = std::function<void(QDialog *)>;
  // Polls every 10 ms on the thread that owns the timer, which in these tests is the GUI thread.
  LoginWindowAnswers() {
    mTimer.setInterval(10);
    QObject::connect(&mTimer, &QTimer::timeout, [this] { poll(); });
    mTimer.start();
  }
  // Answers are used first in, first out, one for each window shown.
  void add(Answer answer) { mAnswers.push_back(std::move(answer)); }
  // Counts each distinct sign-in window seen, whether it was answered or not.
  int shown() const { return mShown; }
  // What the windows showed when they opened.
  QStringList prefilledNames;
  // Whether the keychain box was ticked when each window opened, in the order the windows were
  // shown.
  std::vector<bool> prefilledKeychain;

  // Fills the fields by object name and presses the sign-in button; the names must match the
  // window's widgets, or findChild returns null.
  static Answer signIn(QString user, QString password, bool keyring) {
    return [=](QDialog *window) {
      window->findChild<QLineEdit *>("emailAddress")->setText(user);
      window->findChild<QLineEdit *>("password")->setText(password);
      window->findChild<QCheckBox *>("useKeychainButton")->setChecked(keyring);
      window->findChild<QPushButton *>("authenticate")->click();
    };
  }
  // Presses the window's own Cancel button, as a user would.
  static Answer cancel() {
    return [](QDialog *window) { window->findChild<QPushButton *>("cancel")->click(); };
  }

 private:
  // Ignores anything that is not a sign-in window, and the window already answered. mLast is a
  // QPointer, so once that window is destroyed it reads null, and a later window is not mistaken
  // for it.
  void poll() {
    auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!window || window->objectName() != "YouTubeLogin" || window == mLast) return;
    mLast = window;
    // The prefilled values are read before any answer changes them.
    ++mShown;
    prefilledNames.append(window->findChild<QLineEdit *>("emailAddress")->text());
    prefilledKeychain.push_back(window->findChild<QCheckBox *>("useKeychainButton")->isChecked());
    // With no answer queued, the window is rejected so the operation waiting on it ends instead of
    // hanging, and the test fails.
    if (mAnswers.empty()) {
      ADD_FAILURE() << "an unexpected sign-in window";
      window->reject();
      return;
    }
    // The answer is taken off the queue before it runs, so each answer runs once.
    Answer answer = std::move(mAnswers.front());
    mAnswers.pop_front();
    answer(window);
  }

  QTimer mTimer;
  std::deque<Answer> mAnswers;
  // Keeps one window from being answered again on every tick while it stays open.
  QPointer<QDialog> mLast;
  int mShown = 0;
};

// The name of the notification an operation ended with, and the error it carried; both are empty
// when no notification came.
struct Outcome {
  QString name;
  ShareError error;
  // A finished share and a finished delete both count as success.
  bool succeeded() const {
    return name == SHShareCompletedSuccessfully || name == SHDeleteCompletedSuccessfully;
  }
};

class EvernoteShareHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random eight-character suffix keeps each test's account, and so its keychain item, apart
    // from other tests'.
    account.userName = "ann-" + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
    fake.setAccount(account);
    // Two notebooks share the exact name "Work" and one differs only in case, so a test can tell
    // the first exact match from a case-insensitive match or a later one.
    fake.setNotebooks({{"work", "nb1"}, {"Work", "nb2"}, {"Work", "nb3"}});
    fake.installUserDefaults();
  }
  // Removes any keychain item the test stored for this user, ignoring whether one existed, then
  // checks that the fake recorded no problems.
  void TearDown() override {
    (void)PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        {}, userName(), EvernoteProfile::staticProfileClass().profileName));
    EXPECT_EQ(fake.problems(), std::vector<std::string>{});
  }

  QString userName() const { return QString::fromStdString(account.userName); }
  // The keychain lookup nests an optional inside an optional; here "no item" and "an item without
  // a password" both become nullopt.
  std::optional<QString> storedPassword() const {
    const auto found = PasswordKeeper::passwordForHost({}, userName(), "Evernote");
    return found ? *found : std::nullopt;
  }
  void storePassword(const QString &password) {
    ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(password, {}, userName(), "Evernote"));
  }
  // A default profile carrying the test's user, the notebook, and whether the password goes to the
  // keychain.
  std::shared_ptr<EvernoteProfile> profile(const QString &notebook = "Work", bool keyring = true) {
    auto made = std::static_pointer_cast<EvernoteProfile>(EvernoteProfile::defaultProfile());
    made->setUserName(userName());
    made->setNotebook(notebook);
    made->setShouldStorePasswordInKeychain(keyring);
    return made;
  }
  // Each call makes a new capture record of the harness's source PNG, with the given title.
  CaptureInfo::Ptr capture(const QString &title = "Quarterly chart") {
    return test::ShareHandlerHarness::capture(title, harness.sourcePng());
  }

  // Runs the operation on a share thread of its own, as the share manager does, serving the GUI
  // thread (sign-in window, clipboard) until its one outcome came.
  Outcome runOnWorker(const std::function<void()> &operation) {
    // The four notifications that end a share or a delete; whichever comes is the outcome.
    const QStringList names = {SHShareCompletedSuccessfully, SHShareFailed,
                               SHDeleteCompletedSuccessfully, SHDeleteFailed};
    test::ShareNotificationRecorder recorder(names);
    // Set by the worker once the operation returns. The wait needs both this flag and a
    // notification, so the worker is joined only after it has finished and its outcome is
    // recorded.
    std::atomic<bool> done = false;
    // std::jthread would also join on destruction; it is joined explicitly so the recorder is read
    // only after the worker has ended.
    std::jthread worker([&] {
      operation();
      done = true;
    });
    // waitUntil is what serves the GUI thread meanwhile; a timeout fails the expectation.
    EXPECT_TRUE(test::waitUntil([&] { return done.load() && recorder.count() > 0; }));
    worker.join();
    const auto notifications = recorder.notifications();
    // Exactly one notification is expected. With none, an empty Outcome comes back, and that is
    // not a success.
    EXPECT_EQ(notifications.size(), 1u);
    if (notifications.empty()) return {};
    const Notification &note = notifications.back();
    // The error travels in the notification's user info under the share-error key. When it is
    // absent, the empty QVariant yields a default ShareError.
    return {note.name, note.userInfo.value(ShareHandlerBase::kShareError).value<ShareError>()};
  }
  Outcome share(const CaptureInfo::Ptr &record, const Profile::Ptr &withProfile) {
    // The lambda captures by reference, which holds because runOnWorker joins the worker before it
    // returns.
    return runOnWorker([&] { test::startShare(handler, record, withProfile); });
  }
  Outcome remove(const CaptureInfo::Ptr &record, const Profile::Ptr &withProfile) {
    return runOnWorker([&] { handler.runDelete(record, withProfile); });
  }

  // Members are built in this order and destroyed in reverse, so the handler goes first and the
  // temporary home last.
  test::TempHome home;
  test::ShareHandlerHarness harness;
  test::FakeEvernoteService fake;
  test::FakeEvernoteService::Account account;
  LoginWindowAnswers logins;
  EvernoteShareHandler handler;
};

// With a password already in the keychain no window shows, and the fake sees authentication, the
// notebook list and the note's creation, in that order.
TEST_F(EvernoteShareHandlerTest, AStoredPasswordSharesTheNoteIntoTheExactNotebook) {
  storePassword(QString::fromStdString(account.password));
  const auto record = capture();
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  const Outcome outcome = share(record, profile("Work"));
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(outcome.succeeded()) << qPrintable(outcome.error.message);

  EXPECT_EQ(logins.shown(), 0);
  EXPECT_EQ(fake.methods(),
            (std::vector<std::string>{"authenticate", "listNotebooks", "createNote"}));
  const auto calls = fake.calls();
  // Authentication goes to the user store path; the notebook list and the note go to this
  // account's note store path.
  EXPECT_EQ(calls[0].path, "/edam/user");
  EXPECT_EQ(calls[1].path, "/edam/note/s7");
  EXPECT_EQ(calls[2].path, "/edam/note/s7");

  const auto notes = fake.createdNotes();
  ASSERT_EQ(notes.size(), 1u);
  const edam::Note &note = notes.front();
  EXPECT_EQ(note.title, "Quarterly chart");
  EXPECT_TRUE(note.__isset.notebookGuid);
  EXPECT_EQ(note.notebookGuid, "nb2");  // the first exact match, not "work" nor the later "Work"
  // Creation time is in milliseconds since the epoch, so it must lie between the two clock
  // readings taken around the share.
  EXPECT_GE(note.created, before);
  EXPECT_LE(note.created, after);
  EXPECT_GE(note.updated, note.created);
  ASSERT_EQ(note.resources.size(), 1u);
  const QByteArray png = test::ShareHandlerHarness::readAll(harness.sourcePng());
  EXPECT_EQ(note.resources[0].data.body, png.toStdString());
  EXPECT_EQ(note.resources[0].mime, "image/png");
  // The ENML body points at the image by the hex MD5 of its bytes, the same bytes that are sent as
  // the resource body.
  const std::string hex =
      QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex().toStdString();
  EXPECT_EQ(note.content,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n"
            "<en-note><en-media type=\"image/png\" hash=\"" +
                hex + "\"/></en-note>");

  // The record keeps the created note's guid under this key; the delete test later trashes that
  // same note.
  EXPECT_EQ(record->profileSpecificInfo(), (QVariantMap{{"noteBookGUID", "note-1"}}));
  EXPECT_TRUE(record->isAlreadyShared());
  // The clipboard text may arrive after the outcome, so it is polled for up to 5000 ms before the
  // check.
  test::waitUntil([] { return QGuiApplication::clipboard()->text() == "Evernote!"; }, 5000);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Evernote!");

  // Shared again: the note is there already.
  EXPECT_TRUE(share(record, profile("Work")).succeeded());
  // No call was added: the three from the first share are still all there is, and there is still
  // one note.
  EXPECT_EQ(fake.methods().size(), 3u);
  EXPECT_EQ(fake.createdNotes().size(), 1u);
}

// "WORK" matches "Work" only by case, "Personal" names no notebook, and an empty name asks for
// none; in each case the note is created with no notebook guid.
TEST_F(EvernoteShareHandlerTest, ANotebookMatchingOnlyInCaseOrNotAtAllSendsNone) {
  storePassword(QString::fromStdString(account.password));
  const QString notebooks[] = {QStringLiteral("WORK"), QStringLiteral("Personal"), QString()};
  test::forEachRow(notebooks, [&](const QString &notebook) {
    ASSERT_TRUE(share(capture(), profile(notebook)).succeeded());
    EXPECT_FALSE(fake.createdNotes().back().__isset.notebookGuid);
  });
  EXPECT_EQ(logins.shown(), 0);
}

// Worked cases: 300 x's are cut to 255, blank titles become Untitled, and a line break becomes a
// space. The last row comes out as the 254 x's alone, without the trailing space a plain
// 255-character cut would leave.
TEST_F(EvernoteShareHandlerTest, TitlesAreTrimmedCutAndNeverEmpty) {
  const struct {
    QString title;
    std::string sent;
  } cases[] = {
      {"  Chart \t", "Chart"},
      {"", "Untitled"},
      {" \n ", "Untitled"},
      {"line\nbreak", "line break"},
      {QString(300, 'x'), std::string(255, 'x')},
      {QString(254, 'x') + " yz", std::string(254, 'x')},
  };
  storePassword(QString::fromStdString(account.password));
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(qPrintable(c.title));
    ASSERT_TRUE(share(capture(c.title), profile()).succeeded());
    EXPECT_EQ(fake.createdNotes().back().title, c.sent);
  });
  // Never half of a character outside the basic plane.
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
  // The clef takes two UTF-16 units, so 254 x's plus the clef make 256, one over the limit; the
  // pair is dropped whole rather than split.
  const QString cut = EvernoteShareHandler::noteTitle(QString(254, 'x') + clef);
  EXPECT_EQ(cut, QString(254, 'x'));
}

TEST_F(EvernoteShareHandlerTest, WithoutAStoredPasswordTheWindowAsksAndOnlyAnAcceptedOneIsKept) {
  // A wrong password typed in fails the share and is not stored.
  logins.add([this](QDialog *window) {
    // The screenshot is taken while the window is open, before it is answered.
    EXPECT_TRUE(test::saveScreenshot(*window, "evernote-login"));
    LoginWindowAnswers::signIn(userName(), "wrong", true)(window);
  });
  Outcome outcome = share(capture(), profile());
  EXPECT_EQ(outcome.name, SHShareFailed);
  // Compared as dictionaries, the shown words are the unknown error's, while the kind below
  // records that the service refused the sign-in.
  EXPECT_EQ(outcome.error.toDictionary(),
            ShareFailureMessageFactory::unknownErrorMessage().toDictionary());
  EXPECT_EQ(outcome.error.kind, ShareError::Kind::AuthenticationRefused);
  EXPECT_EQ(storedPassword(), std::nullopt);
  EXPECT_EQ(logins.shown(), 1);
  // The window opens prefilled with the profile's user name and its keychain choice, which is
  // ticked here.
  EXPECT_EQ(logins.prefilledNames.value(0), userName());
  EXPECT_TRUE(logins.prefilledKeychain.at(0));

  // The right one is stored once the service took it.
  logins.add(
      LoginWindowAnswers::signIn(userName(), QString::fromStdString(account.password), true));
  outcome = share(capture(), profile());
  EXPECT_TRUE(outcome.succeeded());
  // The password reaches the keychain only after the service has accepted it.
  EXPECT_EQ(storedPassword(), QString::fromStdString(account.password));
  EXPECT_EQ(logins.shown(), 2);
}

TEST_F(EvernoteShareHandlerTest, ARefusedStoredPasswordShowsTheWindowOnce) {
  storePassword("an old password");
  // Cancel: the unknown error, the old password untouched.
  logins.add(LoginWindowAnswers::cancel());
  Outcome outcome = share(capture(), profile());
  EXPECT_EQ(outcome.name, SHShareFailed);
  EXPECT_EQ(outcome.error, ShareFailureMessageFactory::unknownErrorMessage());
  EXPECT_EQ(logins.shown(), 1);
  // One attempt is made with the stored password; cancelling the window makes no second attempt.
  EXPECT_EQ(fake.authenticateAttempts(), 1);
  EXPECT_TRUE(fake.createdNotes().empty());

  // The right password ticked replaces it; the next share needs no window.
  logins.add(
      LoginWindowAnswers::signIn(userName(), QString::fromStdString(account.password), true));
  EXPECT_TRUE(share(capture(), profile()).succeeded());
  EXPECT_EQ(logins.shown(), 2);
  // The password accepted from the window replaces the refused one in the keychain.
  EXPECT_EQ(storedPassword(), QString::fromStdString(account.password));
  EXPECT_TRUE(share(capture(), profile()).succeeded());
  // Still two windows: the third share signs in from the keychain.
  EXPECT_EQ(logins.shown(), 2);
}

TEST_F(EvernoteShareHandlerTest, TheWindowsChoicesGoIntoTheProfile) {
  // The profile holds only a notebook, so the window opens empty and unticked, and what is typed
  // into it is written back into that profile.
  const auto edited = std::make_shared<EvernoteProfile>(QVariantMap{{"notebook", "Work"}});
  logins.add(
      LoginWindowAnswers::signIn(userName(), QString::fromStdString(account.password), false));
  EXPECT_TRUE(share(capture(), edited).succeeded());
  EXPECT_EQ(edited->userName(), userName());
  EXPECT_FALSE(edited->shouldStorePasswordInKeychain());
  // With the box unticked, the accepted password is not kept.
  EXPECT_EQ(storedPassword(), std::nullopt);
  EXPECT_EQ(logins.prefilledNames.value(0), QString());
  EXPECT_FALSE(logins.prefilledKeychain.at(0));
}

TEST_F(EvernoteShareHandlerTest, AResultWithoutATokenAsksAgain) {
  storePassword(QString::fromStdString(account.password));
  // The fake answers authenticate without a token; the handler then asks through the window. Two
  // attempts are expected in all: the stored password's, then the typed one's.
  fake.setFault("authenticate", Fault::EmptyToken);
  logins.add(
      LoginWindowAnswers::signIn(userName(), QString::fromStdString(account.password), true));
  EXPECT_TRUE(share(capture(), profile()).succeeded());
  EXPECT_EQ(logins.shown(), 1);
  EXPECT_EQ(fake.authenticateAttempts(), 2);
}

// Every failure shows the unknown error's words; its kind is the exchange's end where the exchange
// failed (as for every web destination), unknown where the service or its reply did.
TEST_F(EvernoteShareHandlerTest, EveryFailingCallEndsInTheUnknownErrorAndNoNote) {
  using Kind = ShareError::Kind;
  // Each row names the failing call and how it fails. An HTTP 500 is a server refusal carrying its
  // status; a system exception, a cut-short reply or an over-long list is an unknown failure with
  // no status.
  const struct {
    const char *method;
    Fault fault;
    Kind kind;
    std::optional<int> httpStatus;
  } cases[] = {
      {"authenticate", Fault::SystemException, Kind::Unknown, {}},
      {"authenticate", Fault::CutShort, Kind::Unknown, {}},
      {"authenticate", Fault::HttpError, Kind::ServerRefused, 500},
      {"listNotebooks", Fault::SystemException, Kind::Unknown, {}},
      {"listNotebooks", Fault::CutShort, Kind::Unknown, {}},
      {"listNotebooks", Fault::HttpError, Kind::ServerRefused, 500},
      {"createNote", Fault::SystemException, Kind::Unknown, {}},
      {"listNotebooks", Fault::OverLongList, Kind::Unknown, {}},
  };
  storePassword(QString::fromStdString(account.password));
  const ShareError unknown = ShareFailureMessageFactory::unknownErrorMessage();
  for (const auto &c : cases) {
    // Labels the row in any failure message; the fault is printed as its number.
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(int(c.fault)));
    fake.setFault(c.method, c.fault);
    const auto record = capture();
    const Outcome outcome = share(record, profile());
    // The fault is cleared right after its share, so the next row starts against a working
    // service.
    fake.setFault(c.method, Fault::None);
    EXPECT_EQ(outcome.name, SHShareFailed);
    EXPECT_EQ(outcome.error.toDictionary(), unknown.toDictionary());
    EXPECT_EQ(outcome.error.kind, c.kind);
    EXPECT_EQ(outcome.error.httpStatus, c.httpStatus);
    // No note was made, so the record holds no guid.
    EXPECT_TRUE(record->profileSpecificInfo().isEmpty());
  }
  // A password is stored, so no row needed the window.
  EXPECT_EQ(logins.shown(), 0);
}

TEST_F(EvernoteShareHandlerTest, AnUntrustedServiceAndAPlainHttpHostAreRefused) {
  storePassword(QString::fromStdString(account.password));
  UserDefaults &defaults = UserDefaults::standard();
  // An empty setting leaves the system's certificate authorities, which do not vouch for the fake,
  // so the share fails as untrusted.
  defaults.setString(QString(), "EvernoteCACertificates");  // the system's authorities
  const Outcome untrusted = share(capture(), profile());
  EXPECT_EQ(untrusted.name, SHShareFailed);
  EXPECT_EQ(untrusted.error.kind, ShareError::Kind::Untrusted);
  defaults.setString(fake.caCertificatesFile(), "EvernoteCACertificates");
  // With the fake's authority back, a plain http host is still refused, and no request reaches the
  // fake.
  defaults.setString("http://" + fake.host(), "EvernoteAPIHost");
  EXPECT_EQ(share(capture(), profile()).name, SHShareFailed);
  EXPECT_TRUE(fake.calls().empty());
}

TEST_F(EvernoteShareHandlerTest, ACancelWhileTheWindowAsksClosesItAndCancelsTheShare) {
  // The answer cancels the share instead of touching the window; the handler is expected to close
  // the window itself.
  logins.add([this](QDialog *) { handler.cancelShare(); });
  // The keychain is off and nothing is stored yet, so the window shows.
  const Outcome outcome = share(capture(), profile("Work", false));
  EXPECT_EQ(outcome.error, ShareFailureMessageFactory::uploadCanceledMessage());
  EXPECT_EQ(logins.shown(), 1);
  // No call reached the fake, since the share ended while it was still asking.
  EXPECT_TRUE(fake.calls().empty());
  // The cancel was the share's: a delete afterwards still runs.
  storePassword(QString::fromStdString(account.password));
  const auto record = capture();
  ASSERT_TRUE(share(record, profile()).succeeded());
  // A cancel with no share running must not carry over to the delete that follows.
  handler.cancelShare();
  EXPECT_TRUE(remove(record, profile()).succeeded());
  EXPECT_EQ(fake.trashedNotes().size(), 1u);
}

// Once the program's ending has begun nobody answers the sign-in window: a share without a stored
// password shows none and ends as with its Cancel, the service never called. In a child of its
// own: the ending lasts for the process.
TEST_F(EvernoteShareHandlerTest, OnceTheProgramIsEndingNoSignInWindowShows) {
  if (test::endingTestRanInChild()) return;
  const test::EndingBegun windows;
  const Outcome outcome = share(capture(), profile());
  EXPECT_EQ(outcome.name, SHShareFailed);
  EXPECT_EQ(outcome.error, ShareFailureMessageFactory::unknownErrorMessage());  // as its Cancel
  EXPECT_EQ(logins.shown(), 0);
  // No window was open for the ending to close.
  EXPECT_EQ(windows.closed(), QStringList());
  EXPECT_TRUE(fake.calls().empty());
}

TEST_F(EvernoteShareHandlerTest, DeleteMovesTheNoteToTheTrash) {
  storePassword(QString::fromStdString(account.password));
  const auto record = capture();
  ASSERT_TRUE(share(record, profile()).succeeded());
  EXPECT_TRUE(remove(record, profile()).succeeded());
  // The trashed note is the one whose guid the share stored on the record.
  EXPECT_EQ(fake.trashedNotes(), std::vector<std::string>{"note-1"});
  EXPECT_EQ(fake.methods().back(), "deleteNote");
  // Already gone at the service: deleted all the same.
  EXPECT_TRUE(remove(record, profile()).succeeded());
  // A failing service fails the delete.
  fake.setFault("deleteNote", Fault::SystemException);
  const Outcome failed = remove(record, profile());
  EXPECT_EQ(failed.name, SHDeleteFailed);
  EXPECT_EQ(failed.error, DeleteFailureMessageFactory::unknownErrorMessage());
  // A cancelled sign-in is the delete's login-cancelled failure.
  fake.setFault("deleteNote", Fault::None);
  logins.add(LoginWindowAnswers::cancel());
  // With the keychain off, the handler asks through the window, which is cancelled here.
  const Outcome cancelled = remove(record, profile("Work", false));
  EXPECT_EQ(cancelled.error, DeleteFailureMessageFactory::loginCancelledMessage());
}

TEST_F(EvernoteShareHandlerTest, NoPasswordOrTokenIsWrittenAnywhere) {
  const std::uint32_t savedFlags = gLogFlags;
  // All log flags are on, so anything the handler logs is written during the test; the saved flags
  // are restored before any file is read.
  gLogFlags = 0xffffffff;
  logins.add(
      LoginWindowAnswers::signIn(userName(), QString::fromStdString(account.password), true));
  const auto record = capture();
  const auto edited = profile();
  ASSERT_TRUE(share(record, edited).succeeded());
  ASSERT_TRUE(remove(record, edited).succeeded());
  // A failing share is included so its error path is logged too.
  fake.setFault("createNote", Fault::SystemException);
  (void)share(capture(), edited);
  gLogFlags = savedFlags;
  // Puts the settings on disk before the scan, so the scan sees them.
  UserDefaults::standard().synchronize();

  // The secrets searched for are the account's password and the token the fake hands out.
  const QByteArrayList secrets = {QByteArray::fromStdString(account.password),
                                  QByteArray::fromStdString(account.token)};
  for (const QString &folder : {home.path(), harness.folder()})
    EXPECT_TRUE(test::noFileHoldsASecret(folder, secrets));
  // The profile's saved form holds neither secret.
  EXPECT_TRUE(test::holdsNoSecret(edited->serializeToDictionary(), secrets));
  // Only the note's guid is kept on the record.
  EXPECT_EQ(record->profileSpecificInfo().keys(), QStringList{"noteBookGUID"});
}

}  // namespace
}  // namespace vesk
