// The hosting client's REST calls through an HTTP proxy that wants a login, and what reaches the
// log of a whole session with the service.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <chrono>

#include "FakeHttpProxy.h"
#include "log/HVLog.h"
#include "net/HVNRESTServer.h"
#include "support/FolderContents.h"
#include "support/TempHome.h"
#include "support/hosting/HostoraTestBed.h"

namespace vesk {
namespace {

using namespace std::chrono_literals;

// Hands out the scripted logins in order, one per request, and records each host it was asked
// about and each host whose login it was told to forget. It never reports a known login, so every
// login has to come through a request.
class ScriptedProxyLogins : public HVNRESTProxyCredentialDelegate {
 public:
  std::optional<RESTProxyCredentials> getCredentialsForProxy(const QString &host, bool needsDomain) override {
    asked.append(host);
    // With no login left, it answers with an empty optional, which the client takes as the end of
    // the login attempts.
    if (logins.isEmpty()) return std::nullopt;
    const auto [user, password] = logins.takeFirst();
    // The domain is left empty. needsDomain is ignored because the test proxy asks for user and
    // password only.
    return RESTProxyCredentials{user, password, {}};
  }
  void clearCredentialsForProxy(const QString &host) override { cleared.append(host); }
  std::optional<RESTProxyCredentials> knownCredentialsForProxy(const QString &) override {
    return std::nullopt;
  }
  QList<std::pair<QString, QString>> logins;
  QStringList asked;
  QStringList cleared;
};

class RESTProxyTest : public ::testing::Test {
 protected:
  test::HostoraTestBed bed;
  // An HTTP proxy in front of the fake that answers 407 until a request carries this user and
  // password, and only then forwards the request.
  test::FakeHttpProxy proxy{bed.fake, QStringLiteral("puser"), QStringLiteral("ppass")};
};

TEST_F(RESTProxyTest, A407WithoutALoginEndsAtOnceIn30003) {
  auto client = bed.proxy(HostoraProxyOptions::withCalls(10, 4));
  client->setHTTPProxy(proxy.hostAndPort());
  const auto start = std::chrono::steady_clock::now();
  // With no delegate to ask, each call ends at the first 407. isAlive accounts for one challenge
  // and getCountryList for the other, which makes the two counted below.
  EXPECT_FALSE(client->isAlive());
  const auto alive = client->getCountryList();
  ASSERT_FALSE(alive);
  // A GET counts as delivered once anyone answered; the proxy's refusal says it forwarded nothing.
  EXPECT_EQ(alive.error(),
            RESTError::proxyAuthenticationRequired({HttpExchange::Outcome::Completed, 407, true}));
  // The refusal came from the proxy, so the call is marked as one the service never acted on.
  EXPECT_FALSE(alive.error().mayHaveActed());
  EXPECT_EQ(proxy.challenges(), 2);  // no retries, no pauses
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // A refusal from the proxy does not count as an error of the server.
  EXPECT_FALSE(client->serverError());
}

TEST_F(RESTProxyTest, TheDelegatesLoginIsUsedAndAWrongOneForgotten) {
  ScriptedProxyLogins logins;
  logins.logins = {{QStringLiteral("puser"), QStringLiteral("wrong")},
                   {QStringLiteral("puser"), QStringLiteral("ppass")}};
  auto client = bed.proxy();
  client->setHTTPProxy(proxy.hostAndPort());
  client->setDelegate(&logins);
  EXPECT_TRUE(client->isAlive().value_or(false));
  // The wrong login gets a second 407, so the client clears it and asks again for the same host.
  // Only the request with the right login is forwarded.
  EXPECT_EQ(logins.asked, QStringList({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")}));
  EXPECT_EQ(logins.cleared, QStringList({QStringLiteral("127.0.0.1")}));
  EXPECT_EQ(proxy.forwarded(), 1);
}

TEST_F(RESTProxyTest, ADelegateWithNoLoginGivesUp) {
  ScriptedProxyLogins logins;
  auto client = bed.proxy();
  client->setHTTPProxy(proxy.hostAndPort());
  client->setDelegate(&logins);
  const auto countries = client->getCountryList();
  ASSERT_FALSE(countries);
  // An empty delegate is asked once. Its missing login then ends the call with 30003.
  EXPECT_EQ(countries.error().code, 30003);
  EXPECT_EQ(logins.asked.size(), 1);
}

TEST(RESTLogTest, NoSecretReachesTheLog) {
  test::TempHome home;
  // The global log flags are saved before RESTCall, Error and Verbose logging is turned on for the
  // session, and restored before the log files are read.
  const std::uint32_t savedFlags = gLogFlags;
  gLogFlags = LogCategory::RESTCall | LogCategory::Error | LogCategory::Verbose;
  test::HostoraTestBed bed;
  QTemporaryDir dir;
  {
    auto proxy = bed.proxy();
    ASSERT_TRUE(proxy->authenticateUser(test::kUserName, test::kPassword));
    const QString authCode = proxy->authCode();
    ASSERT_TRUE(proxy->createAccount(QStringLiteral("bob"), QStringLiteral("bob@example.com"),
                                     QStringLiteral("bobs password"), QStringLiteral("US")));
    const auto activation = proxy->createActivateCodeForUserName(QStringLiteral("bob"));
    ASSERT_TRUE(activation);
    ASSERT_TRUE(proxy->activateUserName(QStringLiteral("bob"), *activation));
    const auto token = proxy->getSigninTokenForUser(bed.userId);
    ASSERT_TRUE(token && !token->isEmpty());
    // The session covers sign-in, account creation, activation, a sign-in token and an upload, so
    // that each kind of secret has a chance to be written.
    ASSERT_TRUE(proxy->uploadFile(test::writePatternFile(dir, "f.bin", 5000), "t", {}));
    gLogFlags = savedFlags;

    QString logged;
    QDirIterator files(home.path() + "/state", {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) logged += QString::fromUtf8(test::fileBytes(files.next()));
    // Guards against a pass with nothing to check, for example if logging went elsewhere or was
    // off.
    ASSERT_TRUE(logged.contains("REST REQUEST")) << "nothing was logged";
    QStringList secrets = {test::kPassword, QStringLiteral("bobs password"), authCode, *activation,
                           token->value("signinToken").toString(), token->value("responseToken").toString(),
                           bed.fake.options().secretKey, bed.fake.options().apiKey};
    // Hashes and signatures that were sent count as secrets too. They are collected from every
    // recorded request that carries them.
    for (const test::RecordedRequest &request : bed.fake.requests()) {
      for (const char *name : {"hashedPassword", "passwordHash", "md5passwordHash", "callSignature"}) {
        if (request.has(name)) secrets.append(request.value(name));
      }
    }
    QByteArrayList secretBytes;
    for (const QString &secret : secrets) secretBytes.append(secret.toUtf8());
    EXPECT_TRUE(test::holdsNoSecret(logged.toUtf8(), secretBytes));
  }
}

}  // namespace
}  // namespace vesk
