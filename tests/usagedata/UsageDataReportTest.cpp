/*
 * Tests the usage-data sender against a loopback HTTPS endpoint that records each request and
 * answers with a status the test chooses. Shares go through UsageDataPermission, which sends only
 * with consent, and each share waits for the sender to go idle before the recorded requests are
 * checked. The tests cover the field names, order and values of a record, and the on-disk log that
 * queues undelivered records until a later share delivers them. They also cover how logins and
 * proxies are handled, recovery from an unreadable configuration, and the sender's static word,
 * escaping and timestamp helpers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <atomic>
#include <mutex>

#include "core/CaptureInfo.h"
#include "core/DefaultsKeys.h"
#include "destinations/copy/CopyProfile.h"
#include "destinations/file/FileProfile.h"
#include "destinations/hostora/HostoraProfile.h"
#include "net/HVNRESTServer.h"
#include "net/HttpExchange.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "usagedata/UsageDataPermission.h"
#include "usagedata/UsageDataSender.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/net/LocalCertificateAuthority.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/ProxyLoginSupport.h"

namespace vesk {
namespace {

using test::HttpRequest;
using test::HttpResponse;

CaptureInfo::Ptr capture(const QString &file, QSizeF size) {
  auto info = CaptureInfo::create();
  info->setFilePath(file);
  info->setSize(size);
  return info;
}

// The usage-data endpoint over TLS on loopback: records every posted record and answers with the
// status the test sets (0: drops the connection, as a server that is down).
class UsageDataReportTest : public ::testing::Test {
 protected:
  test::TempHome home;
  QTemporaryDir certificates;
  // Declaration order matters: the authority needs the temporary directory's path, and the
  // server's initializer asks the authority for a certificate, so both must be built first.
  test::LocalCertificateAuthority authority{certificates.path()};
  // Atomic because the handler reads it while tests change it between shares.
  std::atomic<int> status = 200;
  std::mutex mutex;
  std::vector<HttpRequest> requests;  // guarded
  test::LoopbackHttpServer server{
      [this](const HttpRequest &request) {
        {
          std::lock_guard lock(mutex);
          requests.push_back(request);
        }
        HttpResponse response;
        // Read once so one response is built from a single value even if a test changes status
        // meanwhile.
        const int answer = status;
        if (answer == 0) {
          response.action = HttpResponse::Action::Close;
        } else {
          response.status = answer;
          response.reason = "Status";
          if (answer == 401)
            response.headers.push_back({"WWW-Authenticate", "Basic realm=\"usage\""});
        }
        return response;
      },
      authority.issueServerCertificate("usage", {"localhost"}, {"127.0.0.1"})};
  UserDefaults defaults{home.file("defaults.plist")};

  void SetUp() override { ASSERT_TRUE(authority.isValid()); }

  // Passing the authority's certificate file lets the sender verify the loopback server's
  // certificate.
  UsageDataSender::Settings settings() const {
    return {QStringLiteral("https://%1/vesk/shareData.asp").arg(server.hostAndPort()),
            authority.certificateFile()};
  }

  // Also checks that every recorded request was a secure POST to the endpoint's path, then parses
  // each body as a form query.
  std::vector<QUrlQuery> posted() {
    std::lock_guard lock(mutex);
    std::vector<QUrlQuery> records;
    for (const HttpRequest &request : requests) {
      EXPECT_EQ(request.method, "POST");
      EXPECT_EQ(request.target, "/vesk/shareData.asp");
      EXPECT_TRUE(request.secure);
      records.emplace_back(QString::fromUtf8(request.body));
    }
    return records;
  }
  // FullyDecoded turns percent escapes back into text, so comparisons use plain words.
  static QString field(const QUrlQuery &record, const char *name) {
    return record.queryItemValue(name, QUrl::FullyDecoded);
  }
  // Waiting until the sender is idle makes the post, or its failure and queueing, finish before
  // the test inspects requests or the log.
  void share(UsageDataSender &sender, const CaptureInfo::Ptr &info, const Profile &profile) {
    UsageDataPermission permission(defaults, sender);
    permission.sendUsageDataForCaptureInfo(*info, profile);
    sender.waitUntilIdle();
  }
  bool logExists() const { return QFile::exists(UsageDataSender::usageLogPath()); }
};

TEST_F(UsageDataReportTest, AShareIsPostedWithItsWordsWhenTheUserAllows) {
  defaults.setInteger(1, OvlUDUserAllowsSendingStats);
  auto hosting = HostoraProfile::defaultProfile();
  auto embed = FileProfile::defaultProfile();
  embed->setIsEmbed(true);
  // Sizes become whole-number strings, and 300.7 by 200.2 gives "300" and "200", so the fraction
  // is dropped rather than rounded.
  const struct {
    const char *name;
    CaptureInfo::Ptr info;
    Profile::Ptr profile;
    const char *sharedTo, *fileType, *shareType, *height, *width;
  } cases[] = {
      {"hosting link of an MPEG-4", capture("/c/clip.mp4", {640, 480}), hosting, "Hostora", "MPEG4",
       "URL", "480", "640"},
      {"copy", capture("/c/shot.png", {300.7, 200.2}), CopyProfile::defaultProfile(), "Copy",
       "Image", "Image", "200", "300"},
      {"save as embed, Flash video", capture("/c/clip.swf", {10, 20}), embed, "Save", "Video",
       "Embed", "20", "10"},
  };
  UsageDataSender sender(settings());
  for (const auto &c : cases) share(sender, c.info, *c.profile);

  const auto records = posted();
  ASSERT_EQ(records.size(), std::size(cases));
  // The GUID is the start timestamp, 23 characters with milliseconds, and it must match both each
  // record's shareStartDate and the configuration's StartDate.
  const QString startDate = sender.GUID();
  EXPECT_EQ(startDate.size(), 23);  // yyyy-MM-dd HH:mm:ss.zzz
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const QUrlQuery &record = records[i];
    const QStringList names{"shareStartDate", "sharedTo",    "shareDate",  "shareFileType",
                            "shareType",      "shareHeight", "shareWidth", "shareOS"};
    QStringList sent;
    for (const auto &item : record.queryItems()) sent.append(item.first);
    // Comparing the full list checks both that no other field is sent and the order of the fields.
    EXPECT_EQ(sent, names);
    EXPECT_EQ(field(record, "shareStartDate"), startDate);
    EXPECT_EQ(field(record, "sharedTo"), cases[i].sharedTo);
    EXPECT_EQ(field(record, "shareFileType"), cases[i].fileType);
    EXPECT_EQ(field(record, "shareType"), cases[i].shareType);
    EXPECT_EQ(field(record, "shareHeight"), cases[i].height);
    EXPECT_EQ(field(record, "shareWidth"), cases[i].width);
    EXPECT_EQ(field(record, "shareOS"), "Mac");
    EXPECT_TRUE(QDateTime::fromString(field(record, "shareDate"), "MM/dd/yy HH:mm:ss").isValid());
  }
  // Every share was accepted, so no record was left queued.
  EXPECT_FALSE(logExists());

  // The configuration keeps the installation's start date.
  const auto config = PropertyList::readFile(UsageDataSender::configPath());
  ASSERT_TRUE(config);
  EXPECT_EQ(config->toMap().value("StartDate").toString(), startDate);
  EXPECT_EQ(config->toMap().value("VeskHRVersion").toInt(), 1);
}

TEST_F(UsageDataReportTest, NothingIsSentWithoutConsent) {
  // Covers a consent value that was never set and an explicit 0; both must post nothing and leave
  // no log.
  for (const std::optional<int> answer : {std::optional<int>(), std::optional<int>(0)}) {
    if (answer) defaults.setInteger(*answer, OvlUDUserAllowsSendingStats);
    UsageDataSender sender(settings());
    share(sender, capture("/c/shot.png", {4, 3}), *CopyProfile::defaultProfile());
    EXPECT_TRUE(posted().empty());
    EXPECT_FALSE(logExists());
  }
}

// A record the endpoint does not take stays queued and goes out first with the next share; the
// log is gone once everything is delivered.
TEST_F(UsageDataReportTest, UndeliveredRecordsStayQueuedUntilAccepted) {
  defaults.setInteger(1, OvlUDUserAllowsSendingStats);
  const struct {
    const char *name;
    int status;
  } failures[] = {{"endpoint down", 0}, {"server error", 500}, {"not found", 404}};
  // Each row starts from an empty request list, because requests from the previous row would
  // otherwise be counted.
  test::forEachRow(failures, [&](const auto &failure) {
    {
      std::lock_guard lock(mutex);
      requests.clear();
    }
    status = failure.status;
    UsageDataSender sender(settings());
    share(sender, capture("/c/a.png", {1, 1}), *CopyProfile::defaultProfile());
    share(sender, capture("/c/b.mp4", {2, 2}), *HostoraProfile::defaultProfile());
    ASSERT_TRUE(logExists());
    QFile log(UsageDataSender::usageLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Both failed records were appended to the log; "shareOS=Mac" occurs once per record.
    EXPECT_EQ(log.readAll().count("shareOS=Mac"), 2);
    log.close();

    status = 200;
    {
      std::lock_guard lock(mutex);
      requests.clear();
    }
    share(sender, capture("/c/c.png", {3, 3}), *CopyProfile::defaultProfile());
    const auto records = posted();
    // The third share first sends the two queued records in their original order, as shareWidth 1,
    // 2, 3 shows, and the log is removed once all three are accepted.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(field(records[0], "shareWidth"), "1");
    EXPECT_EQ(field(records[1], "shareWidth"), "2");
    EXPECT_EQ(field(records[2], "shareWidth"), "3");
    EXPECT_FALSE(logExists());
  });
}

// The endpoint's own request for a login gets none, and the record stays queued: proxy logins
// are for proxies.
TEST_F(UsageDataReportTest, TheEndpointsLoginRequestGetsNoCredentials) {
  defaults.setInteger(1, OvlUDUserAllowsSendingStats);
  status = 401;
  // Proxy credentials are installed so that any use of them would show up in asked() or in an
  // Authorization header.
  test::InstalledProxyLogins logins(RESTProxyCredentials{"proxy-user", "proxy-secret", {}});
  UsageDataSender sender(settings());
  share(sender, capture("/c/a.png", {1, 1}), *CopyProfile::defaultProfile());
  EXPECT_EQ(logins.asked(), 0);
  ASSERT_EQ(posted().size(), 1u);
  {
    std::lock_guard lock(mutex);
    // A 401 from the endpoint is not answered with a login, so the single request carries no
    // Authorization header and the record stays in the log.
    EXPECT_TRUE(requests.front().header("authorization").isEmpty());
  }
  EXPECT_TRUE(logExists());
}

// Behind a proxy that wants a login, nobody is asked for it for usage data: until the user gave
// one (for an exchange of their own), the records stay queued; then they go out with it, the
// queued one first.
TEST_F(UsageDataReportTest, BehindAProxyNobodyIsAskedAndALoginTheUserGaveIsUsed) {
  defaults.setInteger(1, OvlUDUserAllowsSendingStats);
  // The Proxy-Authorization value the proxy accepts, Basic with base64 of
  // "proxy-user:proxy-secret".
  const QByteArray expected = "Basic " + QByteArray("proxy-user:proxy-secret").toBase64();
  std::atomic<int> challenges = 0;
  QStringList forwarded;  // guarded by `mutex`: the destination words of the records let through
  // Answers 407 to any request without that header. Requests that pass are forwarded and answered
  // with a default response, and the sharedTo word of records for the endpoint is recorded.
  test::LoopbackHttpServer proxy([&](const HttpRequest &request) {
    HttpResponse response;
    if (request.header("proxy-authorization") != expected) {
      ++challenges;
      response.status = 407;
      response.reason = "Proxy Authentication Required";
      response.headers.push_back({"Proxy-Authenticate", "Basic realm=\"office\""});
      return response;
    }
    // Through an HTTP proxy the request target is the absolute URL, which is how records are told
    // apart from the user's own request.
    if (request.target == "http://usage.example.test/vesk/shareData.asp") {
      std::lock_guard lock(mutex);
      forwarded << QUrlQuery(QString::fromUtf8(request.body)).queryItemValue("sharedTo");
    }
    return response;
  });
  const test::ScopedEnvironment httpProxy("http_proxy", "http://" + proxy.hostAndPort().toLatin1());
  // Both spellings of no_proxy are cleared so that no host bypasses the proxy.
  const test::ScopedEnvironment noProxy("no_proxy", QByteArray());
  const test::ScopedEnvironment noProxyUpper("NO_PROXY", QByteArray());
  test::InstalledProxyLogins logins(RESTProxyCredentials{"proxy-user", "proxy-secret", {}});
  UsageDataSender sender({QStringLiteral("http://usage.example.test/vesk/shareData.asp"), {}});
  share(sender, capture("/c/a.png", {5, 4}), *CopyProfile::defaultProfile());
  EXPECT_EQ(logins.asked(), 0);
  // The first share reached the proxy, was challenged and was not retried with a login, so it
  // stays queued.
  EXPECT_GE(challenges, 1);
  EXPECT_TRUE(logExists());

  // An exchange the user started asks for the login and is given it.
  HttpExchange::Request own;
  own.url = "http://usage.example.test/own";
  // Only the user's own exchange asks for the login, once; afterwards the sender can use the given
  // credentials.
  EXPECT_EQ(HttpExchange::perform(own).httpStatus, 200);
  EXPECT_EQ(logins.asked(), 1);

  share(sender, capture("/c/b.png", {2, 2}), *FileProfile::defaultProfile());
  // The second share sends the queued Copy record, then Save from the file profile, without asking
  // again, and the log is emptied.
  EXPECT_EQ(logins.asked(), 1);
  EXPECT_FALSE(logExists());
  std::lock_guard lock(mutex);
  EXPECT_EQ(forwarded, QStringList({"Copy", "Save"}));
}

// A configuration that does not parse is renamed with a ".corrupt" suffix, and a fresh start date
// is made and kept, so repeated GUID calls agree.
TEST_F(UsageDataReportTest, AnUnreadableConfigurationIsKeptAsideAndReplaced) {
  QDir().mkpath(QFileInfo(UsageDataSender::configPath()).path());
  QFile bad(UsageDataSender::configPath());
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a property list");
  bad.close();
  UsageDataSender sender(settings());
  EXPECT_EQ(sender.GUID().size(), 23);
  EXPECT_TRUE(QFile::exists(UsageDataSender::configPath() + ".corrupt"));
  EXPECT_EQ(sender.GUID(), sender.GUID());
}

// Checks that share types map to display words regardless of case and that "Clipboard" becomes
// "Copy".
TEST(UsageDataSenderWordsTest, DestinationWordsAndEscapes) {
  const struct {
    const char *shareType, *sharedTo;
  } words[] = {{"hostora", "Hostora"}, {"Hostora", "Hostora"}, {"ftp", "FTP"},
               {"FTP", "FTP"},         {"flickr", "Flickr"},   {"file", "File"},
               {"Clipboard", "Copy"},  {"YouTube", "YouTube"}};
  for (const auto &w : words) {
    EXPECT_EQ(UsageDataSender::normalizedSharedTo(w.shareType), w.sharedTo) << w.shareType;
  }
  // '=', '&', '/' and ':' stay as they are. A space, quote, angle brackets and '%' are
  // percent-escaped, and é becomes its two UTF-8 bytes.
  EXPECT_EQ(UsageDataSender::escapedBody("a=1 2&b=x/y:z\"<é>%"),
            QByteArray("a=1%202&b=x/y:z%22%3C%C3%A9%3E%25"));
  // Milliseconds are padded to three digits, so 67 becomes "067".
  EXPECT_EQ(UsageDataSender::genUUID(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 67), Qt::UTC)),
            "2026-01-02 03:04:05.067");
}

}  // namespace
}  // namespace vesk
