// The hosting destination's failures against the loopback fake of the service: every error row,
// a failure after the upload, an unreachable service, cancels and deletes.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <functional>

#include "FakeHttpProxy.h"
#include "HostoraShareHandler2Fixture.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/ShareJournal.h"
#include "support/net/ProxyLoginSupport.h"
#include "support/TableRows.h"

namespace vesk::test {
namespace {

// Each error row the fake can produce ends in its text, and a failed upload leaves nothing
// half-done at the service.
TEST_F(HostoraShareHandler2Test, EveryErrorRowEndsInItsText) {
  const struct {
    const char *name;
    std::function<void(test::HostoraDestinationTestBed &, CaptureInfo &)> arrange;
    const char *title;
    const char *message;
    ShareError::Kind kind;  // the transfer's, else the words'
  } rows[] = {
      {"30001 no connection",
       [](auto &t, auto &) {
         t.bed.fake.injectFault({"Hostora.MediaSet.Create", Kind::Close, 1, 3});
       },
       "Network is unavailable", "Unable to connect to Hostora.  The capture is in your History.",
       ShareError::Kind::ConnectionFailed},
      // The code alone, in the service's own whole reply: no proxy refused anything.
      {"30003 proxy login",
       [](auto &t, auto &) {
         t.bed.fake.injectFault({"Hostora.MediaSet.Create", Kind::ErrorCode, 1, 1, 30003});
       },
       "HTTP Proxy Requires Authentication",
       "Your capture cannot be shared until you log in to your HTTP proxy.  Your capture has been "
       "sent to your History",
       ShareError::Kind::Destination},
      {"2 old client",
       [](auto &t, auto &) {
         t.bed.fake.injectFault({"Hostora.Upload.BeginUpload", Kind::ErrorCode, 1, 1, 2});
       },
       "Unable to communication with Hostora",
       "This version of Vesk is unable to communicate with Hostora.  Your capture is in your "
       "History.",
       ShareError::Kind::Destination},
      {"26 storage full",
       [](auto &t, auto &) { t.bed.fake.setStorageLimit(kUserName, 1000); }, "",
       "You have reached your storage limit on Hostora, try deleting some stuff to free up space. "
       " Your capture has been sent to your History.",
       ShareError::Kind::Destination},
      {"28 account expired",
       [](auto &t, auto &) { t.bed.fake.setUserExpired(kUserName, true); }, "Account Expired",
       "Your Hostora account has expired.  Your capture has been sent to your History.",
       ShareError::Kind::Destination},
      {"2000 unreadable file",
       [](auto &, CaptureInfo &capture) { QFile::remove(capture.filePath()); },
       "File cannot be opened", "Unable to share your capture.  Local file cannot be opened.",
       ShareError::Kind::Destination},
      {"any other code",
       [](auto &t, auto &) {
         t.bed.fake.injectFault({"Hostora.MediaSet.GetUrl", Kind::ErrorCode, 1, 1, 77});
       },
       "Error",
       "An error occurred while sharing.  Your capture was not shared but is in your History.",
       ShareError::Kind::Unknown},
      {"no network",
       [](auto &t, auto &) { t.network->online = false; }, "Network is unavailable",
       "There was a problem connecting to the Internet.  Your capture was not uploaded but is in "
       "your History.",
       ShareError::Kind::NoNetwork},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    auto capture = t.pngCapture();
    row.arrange(t, *capture);
    const Outcome outcome = share(capture, signedInProfile());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.value("errorTitle").toString(), row.title);
    EXPECT_EQ(outcome.error.value("errorMessage").toString(), row.message);
    EXPECT_EQ(outcome.shareError.kind, row.kind);
    EXPECT_EQ(t.bed.fake.unfinishedUploads(), 0);
    EXPECT_TRUE(capture->url().isEmpty());
    t.bed.fake.clearFaults();
    t.bed.fake.setStorageLimit(kUserName, -1);
    t.bed.fake.setUserExpired(kUserName, false);
    t.network->online = true;
  }
}

// A failed call's kind is how its exchange ended, not what its code suggests; its words stay the
// code's, and nothing stays online or in the journal of shares in flight.
TEST_F(HostoraShareHandler2Test, AFailedCallTakesItsKindFromHowItsExchangeEnded) {
  const QString general =
      "An error occurred while sharing.  Your capture was not shared but is in your History.";
  const struct {
    const char *name;
    FakeFault fault;
    bool stop;  // the user stops the share while the call waits
    QString message;
    ShareError::Kind kind;
    std::optional<int> httpStatus;
  } rows[] = {
      {"the service's error sent with a server error",
       {.method = "Hostora.MediaSet.GetUrl", .code = 77, .status = 500}, false, general,
       ShareError::Kind::ServerRefused, 500},
      {"a gateway's refusal before the upload",
       {.method = "Hostora.MediaSet.Create", .code = 77, .status = 502}, false, general,
       ShareError::Kind::ServerRefused, 502},
      {"no answer", {.method = "Hostora.MediaSet.Create", .kind = Kind::Close, .times = 3}, false,
       "Unable to connect to Hostora.  The capture is in your History.",
       ShareError::Kind::ConnectionFailed, std::nullopt},
      {"every chunk's answer lost",
       {.method = "Hostora.Upload.AppendData", .kind = Kind::Close, .times = 6}, false,
       "Unable to connect to Hostora.  The capture is in your History.",
       ShareError::Kind::ConnectionFailed, std::nullopt},
      {"stopped while a call waits",
       {.method = "Hostora.MediaGroup.FindByUserAndTitle", .kind = Kind::Stall,
        .stallMs = 120'000},
       true,
       ShareFailureMessageFactory::uploadCanceledMessage().message,
       ShareError::Kind::UploadCancelled, std::nullopt},
  };
  harness.onShareThread = true;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    auto capture = t.pngCapture();
    t.bed.fake.injectFault(row.fault);
    Outcome outcome;
    if (row.stop) {
      // The Stop waits for this share's look-up: the rows before made look-ups of their own, and a
      // Stop before the share has begun is no Stop of it.
      const int lookupsBefore = requestsOf("Hostora.MediaGroup.FindByUserAndTitle");
      ShareHandlerHarness::Stop stop;
      outcome = harness.shareStoppedWhen(
          handler, capture, signedInProfile(),
          [&] { return requestsOf("Hostora.MediaGroup.FindByUserAndTitle") > lookupsBefore; },
          stop);
      EXPECT_TRUE(stop.asked);
    } else {
      outcome = share(capture, signedInProfile());
    }
    t.bed.fake.clearFaults();
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.value("errorMessage").toString(), row.message);
    EXPECT_EQ(outcome.shareError.kind, row.kind);
    EXPECT_EQ(outcome.shareError.httpStatus, row.httpStatus);
    EXPECT_TRUE(capture->url().isEmpty());
    EXPECT_TRUE(capture->profileSpecificInfo().isEmpty());
    EXPECT_TRUE(ShareJournal::entries().empty());
    EXPECT_TRUE(t.bed.fake.mediaSets().empty());
  }
}

TEST_F(HostoraShareHandler2Test, AFailureAfterTheBytesAreInFailsTheShareAndTakesTheSetDown) {
  // Each fault comes once the whole capture (one chunk) reached the service.
  const struct {
    const char *name;
    FakeFault fault;
  } rows[] = {
      {"last chunk stored, answered with an error",
       {"Hostora.Upload.AppendData", Kind::StoreThenFail, 1, 1, 77}},
      {"default medium refused", {"Hostora.MediaSet.SetDefaultMedia", Kind::ErrorCode, 1, 1, 77}},
      {"no link for the new set", {"Hostora.MediaSet.GetUrl", Kind::ErrorCode, 1, 1, 77}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    QGuiApplication::clipboard()->clear();
    auto capture = t.pngCapture(QStringLiteral("small.png"), QSize(16, 16));
    t.bed.fake.injectFault(row.fault);
    const Outcome outcome = share(capture, signedInProfile());
    t.bed.fake.clearFaults();
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.outcomes, 1);
    // Nobody cancelled: the service's error is what the user reads.
    EXPECT_NE(outcome.shareError.kind, ShareError::Kind::UploadCancelled);
    EXPECT_EQ(outcome.error.value("errorMessage").toString(),
              "An error occurred while sharing.  Your capture was not shared but is in your "
              "History.");
    EXPECT_TRUE(capture->url().isEmpty());
    EXPECT_TRUE(capture->profileSpecificInfo().isEmpty());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    // Nothing stays online that a retry would upload a second time.
    EXPECT_TRUE(t.bed.fake.mediaSets().empty());
    EXPECT_EQ(t.bed.fake.unfinishedUploads(), 0);
  }
}

TEST_F(HostoraShareHandler2Test, AnUnreachableServiceAndAFailingKeyringHaveTheirOwnMessages) {
  auto profile = test::HostoraDestinationTestBed::profile(test::HostoraDestinationTestBed::uniqueEmail("alive"));
  t.savePassword(profile->userEmailAddress(), kPassword);
  t.bed.fake.injectFault({"Hostora.Info.Alive", Kind::Close, 1, 5});
  const Outcome outcome = share(t.pngCapture(), profile);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.error.value("errorTitle").toString(), "Network is Unavailable");
  EXPECT_EQ(outcome.error.value("errorMessage").toString(),
            "Vesk is unable to connect to Hostora. Your capture was not uploaded but is in your "
            "History.");
  EXPECT_EQ(outcome.error.value("errorType").toInt(), 4);
  EXPECT_EQ(signIn.asked, 0);
}

// What a sign-in does next depends on how its call ended and what the service said, not on the
// number its error carries: only the service's refusal of the stored code or of the password
// goes on, to the next way of signing in and at last the window. A proxy that refused its login
// ends the share (no sign-in gets past it); a service that cannot be reached, says it is not
// alive or answers with nothing usable fails it as unavailable; any other error of the service's
// own fails it in that error's words. None of those asks for a password.
TEST_F(HostoraShareHandler2Test, ASignInDecidesOnHowItsCallEndedNotOnItsCode) {
  // An account of this test's own: the keyring is shared with the tests running beside it.
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("lee");
  t.bed.fake.addUser("lee", email, kPassword);
  t.savePassword(email, kPassword);
  const QString proxyWords =
      "Your capture cannot be shared until you log in to your HTTP proxy.  "
      "Your capture has been sent to your History";
  const QString unavailable =
      "Vesk is unable to connect to Hostora. Your capture was not uploaded but is in your History.";
  const QString general =
      "An error occurred while sharing.  Your capture was not shared but is in your History.";
  const QString alive = QStringLiteral("Hostora.Info.Alive");
  const QString password = QStringLiteral("Hostora.Auth.GetCode");
  const QString codeCheck = QStringLiteral("Hostora.Auth.CheckCode");
  enum class Ends { Shared, AskedToSignIn, Failed };
  const struct {
    const char *name;
    bool storedCode;  // the profile's auth code is checked first; else the keyring's password
    std::optional<FakeFault> fault;
    const char *proxyLoginFrom;  // a proxy wants its login from this call on
    Ends ends;
    QString message = {};  // of a failure
    ShareError::Kind kind = {};
    std::optional<int> httpStatus = {};
    bool passwordKept = true;  // the profile keeps the password in the keyring
  } rows[] = {
      {"the service's own 30003 to the code check", true,
       FakeFault{codeCheck, Kind::ErrorCode, 1, 1, 30003}, nullptr, Ends::Shared},
      {"a proxy's refusal of the code check", true, std::nullopt, "Hostora.Auth.CheckCode",
       Ends::Failed, proxyWords, ShareError::Kind::AuthenticationRefused, 407},
      {"an empty 500 to the code check, then the password", true,
       FakeFault{.method = codeCheck, .kind = Kind::EmptyReply, .status = 500},
       nullptr, Ends::Shared},
      {"an empty 500 to the code check, no password kept", true,
       FakeFault{.method = codeCheck, .kind = Kind::EmptyReply, .status = 500},
       nullptr, Ends::Failed, unavailable, ShareError::Kind::ServerRefused, 500, false},
      {"the service refuses the password", false, FakeFault{password, Kind::ErrorCode, 1, 1, 10},
       nullptr, Ends::AskedToSignIn},
      {"the service's own 30003 to the password", false,
       FakeFault{password, Kind::ErrorCode, 1, 1, 30003}, nullptr, Ends::Failed, proxyWords,
       ShareError::Kind::Destination},
      {"a proxy's refusal of the password", false, std::nullopt, "Hostora.Auth.GetCode",
       Ends::Failed, proxyWords, ShareError::Kind::AuthenticationRefused, 407},
      {"the service's own 30001 to the password", false,
       FakeFault{password, Kind::ErrorCode, 1, 1, 30001}, nullptr, Ends::Failed,
       "Unable to connect to Hostora.  The capture is in your History.", ShareError::Kind::Unknown},
      {"no answer to the password", false, FakeFault{password, Kind::Close, 1, 5}, nullptr,
       Ends::Failed, unavailable, ShareError::Kind::ConnectionFailed},
      {"an empty 500 to the password", false,
       FakeFault{.method = password, .kind = Kind::EmptyReply, .status = 500}, nullptr,
       Ends::Failed, unavailable, ShareError::Kind::ServerRefused, 500},
      {"the service's error in a 500 to the password", false,
       FakeFault{.method = password, .code = 99, .status = 500}, nullptr, Ends::Failed,
       general, ShareError::Kind::ServerRefused, 500},
      {"a service that says it is not alive", false,
       FakeFault{alive, Kind::Replace, 1, 5, 0, "<aliveResponse>maintenance</aliveResponse>"},
       nullptr, Ends::Failed, unavailable, ShareError::Kind::NoNetwork},
      {"an empty 500 to the alive check", false,
       FakeFault{.method = alive, .kind = Kind::EmptyReply, .status = 500}, nullptr,
       Ends::Failed, unavailable, ShareError::Kind::ServerRefused, 500},
      {"the service's error in a 500 to the alive check", false,
       FakeFault{.method = alive, .code = 99, .status = 500}, nullptr, Ends::Failed,
       general, ShareError::Kind::ServerRefused, 500},
  };
  test::forEachRow(rows, [&](const auto &row) {
    signIn.asked = 0;
    auto profile = test::HostoraDestinationTestBed::profile(email);
    profile->setStorePasswordInKeychain(row.passwordKept);
    if (row.storedCode) profile->setAuthCode(t.bed.fake.authCodeFor("lee"));
    if (row.fault) t.bed.fake.injectFault(*row.fault);
    test::FakeHttpProxy proxy(t.bed.fake, QStringLiteral("office"), QStringLiteral("pr0xy"));
    std::optional<test::ProxyEnvironment> throughTheProxy;
    const test::InstalledProxyLogins logins(std::nullopt);  // the user gives no login
    if (row.proxyLoginFrom) {
      proxy.wantLoginFrom(QString::fromLatin1(row.proxyLoginFrom));
      throughTheProxy.emplace("http://" + proxy.hostAndPort().toLatin1());
    }

    const Outcome outcome = share(t.pngCapture(), profile);
    t.bed.fake.clearFaults();
    EXPECT_EQ(outcome.succeeded, row.ends == Ends::Shared)
        << qPrintable(outcome.error.value("errorMessage").toString());
    EXPECT_EQ(signIn.asked, row.ends == Ends::AskedToSignIn ? 1 : 0);
    if (row.ends == Ends::AskedToSignIn) {
      EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::LoginCancelled);
    }
    if (row.ends != Ends::Failed) return;
    EXPECT_EQ(outcome.error.value("errorMessage").toString(), row.message);
    EXPECT_EQ(outcome.shareError.kind, row.kind);
    EXPECT_EQ(outcome.shareError.httpStatus, row.httpStatus);
    if (row.proxyLoginFrom) {
      EXPECT_GE(logins.asked(), 1);
      EXPECT_EQ(proxy.challenges(), 1);  // nothing was asked again past the proxy
    }
  });
}

// A delete the service carried out although its answer carries the proxy-login number is done;
// one a proxy refused is not, and says so.
TEST_F(HostoraShareHandler2Test, ADeleteDecidesOnHowItsCallEndedNotOnItsCode) {
  const struct {
    const char *name;
    std::optional<FakeFault> fault;
    bool proxyRefusesTheDelete;
    bool deleted;
  } rows[] = {
      {"deleted, answered with the service's own 30003",
       FakeFault{"Hostora.MediaSet.Delete", Kind::StoreThenFail, 1, 1, 30003}, false, true},
      {"a proxy's refusal", std::nullopt, true, false},
  };
  test::forEachRow(rows, [&](const auto &row) {
    for (const auto &set : t.bed.fake.mediaSets())
      ASSERT_TRUE(t.bed.signedInProxy()->deleteMediaSet(set.id));
    auto capture = t.pngCapture();
    ASSERT_TRUE(share(capture, signedInProfile()).succeeded);
    if (row.fault) t.bed.fake.injectFault(*row.fault);
    test::FakeHttpProxy proxy(t.bed.fake, QStringLiteral("office"), QStringLiteral("pr0xy"));
    std::optional<test::ProxyEnvironment> throughTheProxy;
    const test::InstalledProxyLogins logins(std::nullopt);
    if (row.proxyRefusesTheDelete) {
      proxy.wantLoginFrom(QStringLiteral("Hostora.MediaSet.Delete"));
      throughTheProxy.emplace("http://" + proxy.hostAndPort().toLatin1());
    }

    const Outcome outcome = remove(capture, signedInProfile());
    t.bed.fake.clearFaults();
    EXPECT_EQ(outcome.succeeded, row.deleted)
        << qPrintable(outcome.error.value("errorMessage").toString());
    EXPECT_EQ(t.bed.fake.mediaSets().empty(), row.deleted);
    if (row.deleted) return;
    EXPECT_EQ(outcome.error.value("errorTitle").toString(), "HTTP proxy requires authentication");
    EXPECT_EQ(outcome.error.value("errorMessage").toString(),
              "Your HTTP proxy requires authentication.  Your capture was not deleted.");
    EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::AuthenticationRefused);
    EXPECT_EQ(outcome.shareError.httpStatus, 407);
  });
}

TEST_F(HostoraShareHandler2Test, ACancelStopsTheUploadAndLeavesNothingBehind) {
  // A capture large enough for several chunks; the cancel comes with the first upload report.
  auto capture = t.movieCapture();
  QFile::remove(capture->filePath());
  QFile::copy(test::writePatternFile(*t.dir, "big", 3'000'000), capture->filePath());
  bool cancelled = false;
  const Outcome outcome = harness.shareCancelledAt(handler, capture, signedInProfile(), 9, &cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::UploadCancelled);
  EXPECT_EQ(t.bed.fake.unfinishedUploads(), 0);
  EXPECT_TRUE(t.bed.fake.media().empty());
}

TEST_F(HostoraShareHandler2Test, DeletesRemoveTheSetAndTellEachFailure) {
  auto capture = t.pngCapture();
  ASSERT_TRUE(share(capture, signedInProfile()).succeeded);
  ASSERT_EQ(t.bed.fake.mediaSets().size(), 1u);

  const struct {
    const char *name;
    std::optional<FakeFault> fault;
    bool succeeds;
    const char *title;
    const char *message;
  } rows[] = {
      {"28 account expired", FakeFault{"Hostora.MediaSet.Delete", Kind::ErrorCode, 1, 1, 28},
       false, "Hostora account has expired",
       "Your Hostora account has expired.  Your capture was not deleted, but the link doesn't "
       "work anymore."},
      {"30003 proxy login", FakeFault{"Hostora.MediaSet.Delete", Kind::ErrorCode, 1, 1, 30003},
       false, "HTTP proxy requires authentication",
       "Your HTTP proxy requires authentication.  Your capture was not deleted."},
      {"refused", FakeFault{"Hostora.MediaSet.Delete", Kind::ErrorCode, 1, 1, 55}, false, "Error",
       "An error occurred while deleting"},
      {"deleted", std::nullopt, true, "", ""},
      {"already gone", std::nullopt, true, "", ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    if (row.fault) t.bed.fake.injectFault(*row.fault);
    const Outcome outcome = remove(capture, signedInProfile());
    EXPECT_EQ(outcome.succeeded, row.succeeds);
    if (!row.succeeds) {
      EXPECT_EQ(outcome.error.value("errorTitle").toString(), row.title);
      EXPECT_EQ(outcome.error.value("errorMessage").toString(), row.message);
      EXPECT_EQ(t.bed.fake.mediaSets().size(), 1u);
    } else {
      EXPECT_TRUE(t.bed.fake.mediaSets().empty());
    }
    t.bed.fake.clearFaults();
  }

  // A delete whose sign-in the user cancelled.
  const Outcome cancelled = remove(capture, test::HostoraDestinationTestBed::profile());
  EXPECT_FALSE(cancelled.succeeded);
  EXPECT_EQ(cancelled.shareError.kind, ShareError::Kind::LoginCancelled);
  EXPECT_EQ(cancelled.error.value("errorMessage").toString(),
            "You need to log in if you want to delete.");
}

}  // namespace
}  // namespace vesk::test
