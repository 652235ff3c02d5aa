// https calls always verify the peer's certificate and host name. A local certificate authority
// stands in for the public ones.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/net/LocalCertificateAuthority.h"

namespace vesk {
namespace {

using test::FakeHostoraService;
using test::LocalCertificateAuthority;

class RESTTlsTest : public ::testing::Test {
 protected:
  // A fake serving TLS with a certificate from `issuer` for `dnsNames` and `ips`.
  std::unique_ptr<test::HostoraTestBed> serveWith(LocalCertificateAuthority &issuer,
                                                  const QStringList &dnsNames,
                                                  const QStringList &ips) {
    FakeHostoraService::Options options;
    options.tls = issuer.issueServerCertificate(QStringLiteral("server%1").arg(++mServers),
                                                dnsNames, ips);
    return std::make_unique<test::HostoraTestBed>(options);
  }

  QTemporaryDir mDir;
  LocalCertificateAuthority mTrusted{mDir.path(), QStringLiteral("Trusted CA")};
  LocalCertificateAuthority mStranger{mDir.path(), QStringLiteral("Stranger CA")};
  int mServers = 0;
};

TEST_F(RESTTlsTest, ACertificateFromTheTrustedAuthorityForTheHostWorks) {
  ASSERT_TRUE(mTrusted.isValid());
  auto bed = serveWith(mTrusted, {QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")});
  auto proxy = bed->proxy();
  proxy->setCACertificatesFile(mTrusted.certificateFile());
  EXPECT_TRUE(proxy->isAlive().value_or(false));
  const auto code = proxy->authenticateUser(test::kUserName, test::kPassword);
  ASSERT_TRUE(code) << qPrintable(code.error().msg);
  for (const test::RecordedRequest &request : bed->fake.requests()) EXPECT_TRUE(request.secure);
  bed->expectEveryRequestSignedAndClean();
}

TEST_F(RESTTlsTest, AnUnknownAuthorityOrAnotherHostNameFailsWith30004) {
  struct Case {
    const char *name;
    LocalCertificateAuthority *issuer;
    QStringList dnsNames;
    QStringList ips;
  };
  const Case cases[] = {
      {"untrusted authority", &mStranger, {QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")}},
      {"other host", &mTrusted, {QStringLiteral("elsewhere.test")}, {QStringLiteral("10.9.8.7")}},
  };
  test::forEachRow(cases, [&](const Case &c) {
    auto bed = serveWith(*c.issuer, c.dnsNames, c.ips);
    auto proxy = bed->proxy(HostoraProxyOptions::withCalls(5, 2));
    proxy->setCACertificatesFile(mTrusted.certificateFile());
    const auto code = proxy->authenticateUser(test::kUserName, test::kPassword);
    ASSERT_FALSE(code) << c.name;
    EXPECT_EQ(code.error(), RESTError::sslFailed()) << c.name;
    EXPECT_TRUE(bed->fake.requests().empty()) << c.name << ": a request got through";
  });
}

TEST_F(RESTTlsTest, WithoutTheLocalAuthorityTheSystemsDoNotTrustIt) {
  auto bed = serveWith(mTrusted, {QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")});
  // The first check against the system's authorities loads them all: a slow build on a loaded
  // machine takes longer than the default 2 s read time-out for it, which would end the call with
  // a time-out instead of the refused certificate.
  auto proxy = bed->proxy(HostoraProxyOptions::withCalls(test::scaledMs(10000) / 1000, 1));
  const auto countries = proxy->getCountryList();
  ASSERT_FALSE(countries);
  EXPECT_EQ(countries.error().code, 30004);
}

}  // namespace
}  // namespace vesk
