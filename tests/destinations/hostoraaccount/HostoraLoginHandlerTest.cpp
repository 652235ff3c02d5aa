// The sign-in loop against the loopback fake, with the account window scripted: account creation,
// log-in, alerts and retries, the keyring, the country list, the default account of the first
// start.

#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "core/DefaultsKeys.h"
#include "core/NotificationNames.h"
#include "destinations/hostoraaccount/HostoraAccount.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "hosting/MasterHostoraInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/FolderContents.h"
#include "support/TableRows.h"
#include "support/destinations/HostoraDestinationTestBed.h"

namespace vesk {
namespace {

using test::FakeFault;
using test::kEmail;
using test::kUserName;
using Kind = test::FakeFault::Kind;

// The account window as a script: each run gives the next result; what the flow showed is kept.
class ScriptedAccountWindow : public HostoraAccountWindowDriver {
 public:
  // Each override records its arguments in the public members below, so tests can check what the
  // handler asked of the window and in what order. setups keeps every setup call.
  void setup(bool createMode, HostoraAccountUse use) override {
    setups.push_back({createMode, use});
  }
  void setCountryNames(const QStringList &names) override { countryNames = names; }
  void present(const std::optional<QVariantMap> &info) override { presented.push_back(info); }
  // Every run is logged with its info and reachability, then hands out the next queued result. An
  // empty queue gives nullopt, the same as a window ended from outside, so queueing too few
  // results ends the handler's loop there.
  std::optional<QVariantMap> run(const std::optional<QVariantMap> &info,
                                 bool serviceReachable) override {
    infos.push_back(info);
    reachable.push_back(serviceReachable);
    if (results.empty()) return std::nullopt;
    std::optional<QVariantMap> next = results.front();
    results.pop_front();
    return next;
  }
  // Records the address the handler moved the form to when it switched to log-in.
  void switchToLogIn(const QString &email) override { switchedToLogIn.append(email); }
  void showAlert(const QString &message, const QString &informativeText) override {
    alerts.append({message, informativeText});
  }
  void setBusy(bool busy) override { busyChanges.push_back(busy); }
  // close and abort only count or flag; no window really ends. Any effect an abort has on later
  // runs therefore comes from the handler itself.
  void close() override { ++closes; }
  void abort() override { aborted = true; }
  // The completion is stored, not called, so a test decides when the tutorial ends by calling
  // tutorialDone itself.
  void beginIntroTutorial(std::function<void()> done) override { tutorialDone = std::move(done); }
  void shrinkWindowAfterTutorial() override { ++shrinks; }

  // Results are taken from the front, one per run.
  std::deque<std::optional<QVariantMap>> results;
  std::vector<std::pair<bool, HostoraAccountUse>> setups;
  std::vector<std::optional<QVariantMap>> infos;
  std::vector<std::optional<QVariantMap>> presented;
  std::vector<bool> reachable;
  QStringList countryNames;
  QStringList switchedToLogIn;
  QList<QPair<QString, QString>> alerts;
  std::vector<bool> busyChanges;
  int closes = 0;
  int shrinks = 0;
  bool aborted = false;
  std::function<void()> tutorialDone;
};

// Builds the map a create-mode form ends with (accountMode 0). The country is an index into the
// names the handler gave the window, and noInternet is false.
QVariantMap createResult(const QString &email, const QString &name, const QString &password,
                         int country = 0, bool keychain = true) {
  return {{"accountMode", 0}, {"emailAddress", email},  {"userName", name},
          {"pass", password}, {"countryCode", country}, {"storePasswordInKeychain", keychain},
          {"noInternet", false}};
}

// Builds a log-in form's map (accountMode 1), without userName or countryCode. The keychain choice
// is true unless given.
QVariantMap logInResult(const QString &email, const QString &password, bool keychain = true) {
  return {{"accountMode", 1},
          {"emailAddress", email},
          {"pass", password},
          {"storePasswordInKeychain", keychain},
          {"noInternet", false}};
}

// t is declared before handler, so the test bed is built first and destroyed last. The test keeps
// its own copy of window's shared pointer so it can read what the handler recorded.
class HostoraLoginHandlerTest : public ::testing::Test {
 protected:
  test::HostoraDestinationTestBed t;
  std::shared_ptr<ScriptedAccountWindow> window = std::make_shared<ScriptedAccountWindow>();
  HostoraLoginHandler handler{window};
};

TEST_F(HostoraLoginHandlerTest, CreatingAnAccountSignsItInAndKeepsThePasswordInTheKeyringOnly) {
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("new");
  // Index 1 picks the second name the handler gives the window. The country list checked below
  // shows that is France, sent to the service as "FR".
  window->results.push_back(createResult(email, "Newcomer", "fresh-secret-1", 1));
  handler.setupHostoraAccountWindow(true);
  const auto result = handler.runHostoraAccountWindowWithInfo(std::nullopt);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->value("authCode").toString().isEmpty());
  EXPECT_EQ(result->value("emailAddress").toString(), email);
  EXPECT_EQ(result->value("userName").toString(), "Newcomer");
  // The result carries the auth code and names but not the password. The password goes only to the
  // keyring, and holdsNoSecret then scans every file under the home for it.
  EXPECT_FALSE(result->contains("pass"));
  EXPECT_EQ(window->countryNames, (QStringList{"Canada", "France", "United States"}));
  EXPECT_EQ(t.bed.fake.requestsFor("Hostora.Admin.User.Create").back().value("country"), "FR");
  EXPECT_EQ(t.storedPassword(email), QString("fresh-secret-1"));
  EXPECT_TRUE(window->alerts.isEmpty());
  EXPECT_TRUE(test::holdsNoSecret(t.everyFileOfTheHome(), {"fresh-secret-1"}));
  // Checks every request the fake received, not only the creation.
  t.bed.expectEveryRequestSignedAndClean();
}

TEST_F(HostoraLoginHandlerTest, ARefusedCreationShowsWhyAndRunsTheWindowAgainWithWhatWasTyped) {
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("again");
  // kEmail already belongs to a user at the fake, so this first creation is refused with the
  // in-use text.
  const QVariantMap inUse = createResult(kEmail, "Another", "fresh-secret-2");
  window->results.push_back(inUse);
  window->results.push_back(createResult(email, "Another", "fresh-secret-2", 0, false));
  handler.setupHostoraAccountWindow(true);
  const auto result = handler.runHostoraAccountWindowWithInfo(std::nullopt);
  ASSERT_TRUE(result);
  ASSERT_EQ(window->alerts.size(), 1);
  EXPECT_EQ(window->alerts[0].first, "Unable to create a Hostora account");
  EXPECT_EQ(window->alerts[0].second,
            QString("The email address %1 is already in use.").arg(kEmail));
  // The first run gets no info. The second is fed the refused result itself, so the form reopens
  // with what was typed.
  ASSERT_EQ(window->infos.size(), 2u);
  EXPECT_FALSE(window->infos[0]);
  EXPECT_EQ(window->infos[1], inUse);
  EXPECT_EQ(t.storedPassword(email), std::nullopt);  // the box was not ticked
}

TEST_F(HostoraLoginHandlerTest, ARefusedLogInShowsTheServicesWordsAndTheUserNameComesFromTheService) {
  window->results.push_back(logInResult(kEmail, "not the password", false));
  window->results.push_back(logInResult(kEmail, test::kPassword, false));
  handler.setupHostoraAccountWindow(false);
  // The info only prefills the first run. Both queued log-ins carry a keychain choice of false.
  const auto result = handler.runHostoraAccountWindowWithInfo(
      QVariantMap{{"emailAddress", kEmail}, {"storePasswordInKeychain", true}});
  ASSERT_TRUE(result);
  ASSERT_EQ(window->alerts.size(), 1);
  EXPECT_EQ(window->alerts[0], qMakePair(QString("Unable to sign in."),
                                         QString("Please verify email and password.")));
  // The scripted results carry no userName, so the one returned here comes from the service's
  // reply for kEmail.
  EXPECT_EQ(result->value("userName").toString(), kUserName);
  EXPECT_FALSE(result->value("authCode").toString().isEmpty());
  EXPECT_FALSE(result->contains("pass"));
}

// A log-in the service fails without refusing the password (a reply without a code or an error,
// an empty 500, an error of its own without words of the table's) is told as a failed log-in,
// never in the upload's words nor as a result without a code; the window comes back.
TEST_F(HostoraLoginHandlerTest, ALogInTheServiceFailsIsToldAsAFailedLogIn) {
  const QString signIn = QStringLiteral("Hostora.Auth.GetCode");
  const QString alive = QStringLiteral("Hostora.Info.Alive");
  const struct {
    const char *name;
    FakeFault fault;
  } rows[] = {
      {"a reply without code or error", {signIn, Kind::Replace, 1, 1, 0, "<authCode></authCode>"}},
      {"an empty 500", {.method = signIn, .kind = Kind::EmptyReply, .status = 500}},
      {"the service's error in a 500", {.method = signIn, .code = 99, .status = 500}},
      {"an empty 500 to the alive check",
       {.method = alive, .kind = Kind::EmptyReply, .status = 500}},
  };
  test::forEachRow(rows, [&](const auto &row) {
    t.bed.fake.injectFault(row.fault);
    // Each row gets a fresh window and handler, so alerts do not pile up across rows. Two
    // identical log-ins are queued: the first meets the fault and the second signs in, which shows
    // the window came back after the alert.
    auto scripted = std::make_shared<ScriptedAccountWindow>();
    scripted->results.push_back(logInResult(kEmail, test::kPassword, false));
    scripted->results.push_back(logInResult(kEmail, test::kPassword, false));
    HostoraLoginHandler oneRun(scripted);
    oneRun.setupHostoraAccountWindow(false);
    const auto result = oneRun.runHostoraAccountWindowWithInfo(std::nullopt);
    // Faults are cleared after each run, so the next row starts from the fake's normal replies.
    t.bed.fake.clearFaults();
    ASSERT_EQ(scripted->alerts.size(), 1);
    EXPECT_EQ(scripted->alerts[0],
              qMakePair(QString("Hostora log in failed"),
                        QString("Failed to log in to Hostora. Retry or return to button setup and "
                                "try to log in again.")));
    ASSERT_TRUE(result);
    // A non-empty authCode shows that the failing attempt never let out a result without a code.
    EXPECT_FALSE(result->value("authCode").toString().isEmpty());
  });
}

// The account was made but its first sign-in failed: the window comes back in log-in mode for
// that address, rather than offering to make the account a second time.
TEST_F(HostoraLoginHandlerTest, AMadeAccountWhoseSignInFailsIsSignedInToNotMadeAgain) {
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("half");
  // The fault is placed on GetCode, so the creation goes through but its first sign-in fails.
  t.bed.fake.injectFault({"Hostora.Auth.GetCode", Kind::ErrorCode, 2, 1, 99});
  window->results.push_back(createResult(email, "Halfway", "fresh-secret-3", 0, false));
  window->results.push_back(logInResult(email, "fresh-secret-3", false));
  handler.setupHostoraAccountWindow(true);
  const auto result = handler.runHostoraAccountWindowWithInfo(std::nullopt);
  ASSERT_TRUE(result);
  // The window was switched to log-in for the new address and Create ran once, so the second run
  // signed in rather than creating again. The user name comes back from the service.
  EXPECT_EQ(window->switchedToLogIn, QStringList{email});
  EXPECT_EQ(t.bed.fake.requestsFor("Hostora.Admin.User.Create").size(), 1u);
  EXPECT_EQ(result->value("userName").toString(), "Halfway");
}

TEST_F(HostoraLoginHandlerTest, RetryWithoutInternetRunsTheWindowAgainWithTheSameInfo) {
  const QVariantMap info{{"emailAddress", kEmail}, {"storePasswordInKeychain", true}};
  // A result with noInternet true is not processed as a log-in, even with accountMode 1 and no
  // address. The window simply runs again.
  window->results.push_back(QVariantMap{{"accountMode", 1}, {"noInternet", true}});
  window->results.push_back(logInResult(kEmail, test::kPassword, false));
  handler.setupHostoraAccountWindow(false);
  ASSERT_TRUE(handler.runHostoraAccountWindowWithInfo(info));
  // Both runs saw the original info, not the noInternet result.
  ASSERT_EQ(window->infos.size(), 2u);
  EXPECT_EQ(window->infos[0], info);
  EXPECT_EQ(window->infos[1], info);
}

// A host whose name resolves but whose service does not answer is as unreachable as one whose
// name does not: the window opens with the no-Internet sheet (whose Skip is the first start's way
// on), and a call that goes unanswered brings the sheet back instead of a form that must fail.
TEST_F(HostoraLoginHandlerTest, AServiceThatDoesNotAnswerOpensTheWindowWithTheNoInternetSheet) {
  const QString countries = QStringLiteral("Hostora.Admin.Account.GetCountryList");
  struct Case {
    const char *what;
    std::optional<FakeFault> fault;
    bool online;
    bool reachable;
  };
  // Per case, online sets the test network (false makes the host name fail to resolve), and
  // reachable is what the single run must be told.
  for (const Case &c : {
           Case{"answered", std::nullopt, true, true},
           Case{"name does not resolve", std::nullopt, false, false},
           Case{"connection dropped", FakeFault{countries, Kind::Close, 1, 100}, true, false},
           Case{"a refusal", FakeFault{countries, Kind::ErrorCode, 1, 100}, true, true},
           // The service's own error, numbered as the call layer numbers no answer: it answered.
           Case{"a refusal numbered 30001", FakeFault{countries, Kind::ErrorCode, 1, 100, 30001},
                true, true},
       }) {
    // Forgetting the country list makes each case fetch it again, so the fault placed on that call
    // is really met.
    HostoraLoginHandler::forgetCountryList();
    t.bed.fake.clearFaults();
    if (c.fault) t.bed.fake.injectFault(*c.fault);
    t.network->online = c.online;
    auto scripted = std::make_shared<ScriptedAccountWindow>();
    // A lone accountMode 2 result ends the run as Skip does. Every case therefore gives nullopt,
    // with the user having chosen no account.
    scripted->results.push_back(QVariantMap{{"accountMode", 2}});
    HostoraLoginHandler oneRun(scripted);
    oneRun.setupHostoraAccountWindow(true, HostoraAccountUse::FirstLaunch);
    EXPECT_FALSE(oneRun.runHostoraAccountWindowWithInfo(std::nullopt)) << c.what;
    EXPECT_TRUE(oneRun.userChoseNoAccount()) << c.what;
    // A dropped connection and an unresolved name both give false. Error replies, including one
    // numbered 30001, give true, because the service answered.
    EXPECT_EQ(scripted->reachable, std::vector<bool>{c.reachable}) << c.what;
  }
  t.bed.fake.clearFaults();
  t.network->online = true;

  // A creation the service never answers: no alert, the sheet again.
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("unanswered");
  // The Create call's connection is closed. The first run was told reachable, the second is told
  // false, and its Skip ends the loop with no alert shown.
  t.bed.fake.injectFault({"Hostora.Admin.User.Create", Kind::Close, 1, 100});
  window->results.push_back(createResult(email, "Unanswered", "fresh-secret-6"));
  window->results.push_back(QVariantMap{{"accountMode", 2}});
  handler.setupHostoraAccountWindow(true, HostoraAccountUse::FirstLaunch);
  EXPECT_FALSE(handler.runHostoraAccountWindowWithInfo(std::nullopt));
  EXPECT_TRUE(window->alerts.isEmpty());
  EXPECT_EQ(window->reachable, (std::vector<bool>{true, false}));
}

// A log-in that gets nothing from the service, or hears that it is not alive, brings the
// no-Internet sheet back; any answer of the service's own is an alert in its words, whatever its
// number.
TEST_F(HostoraLoginHandlerTest, ALogInThatGetsNoAnswerBringsTheSheetBackAndARefusalAnAlert) {
  const QString signIn = QStringLiteral("Hostora.Auth.GetCode");
  const struct {
    const char *name;
    FakeFault fault;
    bool alerted;
  } rows[] = {
      {"connection dropped", FakeFault{signIn, Kind::Close, 1, 100}, false},
      {"not alive",
       FakeFault{"Hostora.Info.Alive", Kind::Replace, 1, 100, 0,
                 "<aliveResponse>maintenance</aliveResponse>"},
       false},
      {"a refusal numbered 30001", FakeFault{signIn, Kind::ErrorCode, 1, 100, 30001}, true},
  };
  // Each row gets a fresh handler whose first run meets the fault. The queued accountMode 2 then
  // ends the loop, so no row yields a result.
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    HostoraLoginHandler::forgetCountryList();
    // Faults go into the fixture's shared bed and are cleared after each run.
    t.bed.fake.injectFault(row.fault);
    auto scripted = std::make_shared<ScriptedAccountWindow>();
    scripted->results.push_back(logInResult(kEmail, test::kPassword, false));
    scripted->results.push_back(QVariantMap{{"accountMode", 2}});
    HostoraLoginHandler oneRun(scripted);
    oneRun.setupHostoraAccountWindow(false);
    EXPECT_FALSE(oneRun.runHostoraAccountWindowWithInfo(std::nullopt));
    t.bed.fake.clearFaults();
    // A dropped connection and a not-alive reply show no alert. The 30001 refusal shows one alert,
    // and its second run is told the service is reachable.
    EXPECT_EQ(scripted->alerts.size(), row.alerted ? 1 : 0);
    // The second run opens with the sheet after a call that got no answer.
    EXPECT_EQ(scripted->reachable, (std::vector<bool>{true, row.alerted}));
  }
}

// The country index means something only in the create form; elsewhere, or out of range, it is
// never used to index the list.
TEST_F(HostoraLoginHandlerTest, TheCountryIndexIsCheckedAndOnlyUsedToCreate) {
  // Index 12 is past the three country names, so no country is looked up and an empty one is sent.
  // The request still carries passwordHash.
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("far");
  QVariantMap logIn = logInResult(kEmail, test::kPassword, false);
  // A countryCode in a log-in result must not be used to index the list, so 57 here must leave the
  // run successful.
  logIn.insert("countryCode", 57);
  window->results.push_back(createResult(email, "Faraway", "fresh-secret-4", 12, false));
  handler.setupHostoraAccountWindow(true);
  ASSERT_TRUE(handler.runHostoraAccountWindowWithInfo(std::nullopt));
  EXPECT_EQ(t.bed.fake.requestsFor("Hostora.Admin.User.Create").back().value("country"), "");
  EXPECT_TRUE(t.bed.fake.requestsFor("Hostora.Admin.User.Create").back().has("passwordHash"));

  window->results.push_back(logIn);
  ASSERT_TRUE(handler.runHostoraAccountWindowWithInfo(std::nullopt));
}

TEST_F(HostoraLoginHandlerTest, CancelAndAbortEndTheLoopWithoutAResult) {
  // accountMode 2 ends the loop with nullopt and marks that the user chose no account.
  window->results.push_back(QVariantMap{{"accountMode", 2}, {"storePasswordInKeychain", true}});
  handler.setupHostoraAccountWindow(false);
  EXPECT_FALSE(handler.runHostoraAccountWindowWithInfo(std::nullopt));
  EXPECT_TRUE(handler.userChoseNoAccount());

  // A window ended from outside gives nothing, and the user did not choose it.
  EXPECT_FALSE(handler.runHostoraAccountWindowWithInfo(std::nullopt));
  EXPECT_FALSE(handler.userChoseNoAccount());

  // abort is called from another thread and reaches the window, whose aborted flag is set. A later
  // run yields nothing even with a valid log-in queued.
  std::thread other([this] { handler.abort(); });
  other.join();
  EXPECT_TRUE(window->aborted);
  window->results.push_back(logInResult(kEmail, test::kPassword, false));
  EXPECT_FALSE(handler.runHostoraAccountWindowWithInfo(std::nullopt));
}

TEST_F(HostoraLoginHandlerTest, TheFirstStartsAccountBecomesTheDefaultAccount) {
  int accountChanges = 0;
  // The observer counts account-change notifications. It is registered under this as owner and
  // removed at the end, so the lambda touching accountChanges cannot fire after the test.
  NotificationCenter::defaultCenter().addObserver(
      PrefsAccountChanged, [&](const Notification &) { ++accountChanges; }, nullptr, this);
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("first");
  window->results.push_back(createResult(email, "Firstcomer", "fresh-secret-5"));
  std::optional<HostoraAccountWindowDriver *> doneWith;
  // showIntroTutorial sets the window up once, in create mode for first launch, and starts the
  // tutorial. Calling the stored completion hands that same window to the callback.
  handler.showIntroTutorial([&](HostoraAccountWindowDriver &w) { doneWith = &w; });
  ASSERT_EQ(window->setups.size(), 1u);
  EXPECT_TRUE(window->setups[0].first);
  EXPECT_EQ(window->setups[0].second, HostoraAccountUse::FirstLaunch);
  ASSERT_TRUE(window->tutorialDone);
  window->tutorialDone();
  ASSERT_TRUE(doneWith);
  EXPECT_EQ(*doneWith, window.get());

  // The first-launch run closes the window once and makes the new account the default, both in
  // MasterHostoraInfo and in the defaults key. The stored default info keeps the auth code but not
  // the password.
  const auto result = handler.runAccountWindowForFirstLaunch();
  ASSERT_TRUE(result);
  EXPECT_EQ(window->closes, 1);
  MasterHostoraInfo &master = MasterHostoraInfo::sharedMasterInfo();
  EXPECT_EQ(master.defaultEmailAddress(), email);
  EXPECT_EQ(UserDefaults::standard().stringForKey(OvlUDMasterHRAccount), email);
  EXPECT_EQ(master.defaultAccountInfo().value("authCode"), result->value("authCode"));
  EXPECT_FALSE(master.defaultAccountInfo().contains("pass"));
  EXPECT_EQ(accountChanges, 0);  // the first default account is no change

  // Choosing the same account in other letters keeps the default as it was; another one changes it.
  auto prompt = std::make_shared<ScriptedAccountWindow>();
  // The same account in upper case: the call returns the typed address, but the stored default
  // keeps its original letters and nothing is posted. The prompt opened prefilled with the current
  // default.
  prompt->results.push_back(logInResult(email.toUpper(), "fresh-secret-5", false));
  EXPECT_EQ(HostoraLoginHandler::changeDefaultHostoraAccount(prompt), email.toUpper());
  EXPECT_EQ(master.defaultEmailAddress(), email);
  EXPECT_EQ(accountChanges, 0);
  ASSERT_EQ(prompt->infos.size(), 1u);
  EXPECT_EQ(prompt->infos[0]->value("emailAddress").toString(), email);
  // A different account replaces the default and posts exactly one change.
  prompt->results.push_back(logInResult(kEmail, test::kPassword, false));
  EXPECT_EQ(HostoraLoginHandler::changeDefaultHostoraAccount(prompt), kEmail);
  EXPECT_EQ(master.defaultEmailAddress(), kEmail);
  EXPECT_EQ(accountChanges, 1);
  NotificationCenter::defaultCenter().removeOwner(this);
  // Neither the password nor the auth code ends up in any file under the home.
  EXPECT_TRUE(test::holdsNoSecret(t.everyFileOfTheHome(),
                                  {"fresh-secret-5", result->value("authCode").toByteArray()}));
}

TEST_F(HostoraLoginHandlerTest, AccountCreationTellsWhyItFailed) {
  t.bed.fake.addUser("taken", "taken@example.com", "whatever1");
  const QString alert = "Unable to create a Hostora account";
  const struct {
    const char *name;
    const char *user;
    const char *email;
    std::optional<FakeFault> fault;
    const char *info;
    bool noAnswer = false;  // the window then shows the no-Internet sheet instead of the alert
  } rows[] = {
      {"e-mail in use", "newbie", "taken@example.com", std::nullopt,
       "The email address taken@example.com is already in use."},
      {"name in use", "taken", "fresh@example.com", std::nullopt,
       "The display name taken is already in use."},
      {"invalid e-mail", "newbie", "not-an-address", std::nullopt,
       "Please enter a valid email address"},
      {"invalid name", "n", "fresh@example.com", std::nullopt,
       "Invalid display name.  A valid display name is between 5 and 20 characters, starts with "
       "a letter, does not include spaces, and is made up of letters, numbers, and the following "
       "symbols: period (.), hyphen (-),  underscore (_)."},
      {"weak password", "newbie", "fresh@example.com",
       FakeFault{"Hostora.Admin.User.Create", Kind::ErrorCode, 1, 1, 40},
       "Password not valid.  Please select a stronger password."},
      {"no connection", "newbie", "fresh@example.com",
       FakeFault{"Hostora.Admin.User.Create", Kind::Close, 1, 3},
       "You must be connected to the internet to create a Hostora account", true},
      // The service's own error, numbered as the call layer numbers no answer: it answered (the
      // number still chooses the words).
      {"a refusal numbered 30001", "newbie", "fresh@example.com",
       FakeFault{"Hostora.Admin.User.Create", Kind::ErrorCode, 1, 1, 30001},
       "You must be connected to the internet to create a Hostora account", false},
      {"another code", "newbie", "fresh@example.com",
       FakeFault{"Hostora.Admin.User.Create", Kind::ErrorCode, 1, 1, 88, "Try again later"},
       "Try again later"},
  };
  // Each row calls createAccountWithUserName directly, without a window. Its error() holds the
  // alert title, the info words and noAnswer. Only the closed connection sets noAnswer; an error
  // reply numbered 30001 gets the no-connection words but still counts as an answer.
  test::forEachRow(rows, [&](const auto &row) {
    if (row.fault) t.bed.fake.injectFault(*row.fault);
    const auto made = HostoraLoginHandler::createAccountWithUserName(row.user, row.email,
                                                                      "s3cret-pass", "FR");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().alertMessage, alert);
    EXPECT_EQ(made.error().infoMessage, row.info);
    EXPECT_EQ(made.error().noAnswer, row.noAnswer);
    // Cleared after each row, so the next call meets only its own fault.
    t.bed.fake.clearFaults();
  });

  // With no fault the same values succeed. The fake then holds the user as activated, one
  // activation email request was sent, and "FR" passed through as the country.
  ASSERT_TRUE(HostoraLoginHandler::createAccountWithUserName("newbie", "fresh@example.com",
                                                              "s3cret-pass", "FR"));
  const auto user = t.bed.fake.user("newbie");
  ASSERT_TRUE(user);
  EXPECT_TRUE(user->activated);
  EXPECT_EQ(t.bed.fake.requestsFor("Hostora.Admin.User.Create").back().value("country"), "FR");
  EXPECT_EQ(t.bed.fake.requestsFor("Hostora.Admin.Notify.SendActivateEmail").size(), 1u);
  t.bed.expectEveryRequestSignedAndClean();
}

}  // namespace
}  // namespace vesk
