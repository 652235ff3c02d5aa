// The marketing strip: manifest checks, the download into the cache against hosts on loopback over
// TLS, and the pick for a toast.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <mutex>

#include "support/net/LocalCertificateAuthority.h"
#include "support/net/LoopbackHttpProxy.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/ProxyLoginSupport.h"
#include "net/HttpExchange.h"
#include "platform/UserDefaults.h"
#include "sharing/DestinationOffers.h"
#include "toasts/VeskToast.h"
#include "toasts/VeskToastManager.h"
#include "toasts/VeskToastWindow.h"
#include "shell/marketing/MarketingManifest.h"
#include "shell/marketing/MarketingPackage.h"
#include "shell/marketing/MarketingPackageDownload.h"
#include "shell/marketing/VeskToastMarketing.h"
#include "support/Screenshots.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"

namespace vesk {
namespace {

// Builds one message per index up to the longer list, so unequal lists leave the extra objects
// with a single key. For example, 3 images and 2 links give a third object holding only
// image-filename. Strings are pasted in without JSON escaping, so callers pass plain text.
QByteArray manifestJson(const QStringList &images, const QStringList &links) {
  QByteArray json = "{\"toast-marketing-messages\": [";
  for (qsizetype i = 0; i < std::max(images.size(), links.size()); ++i) {
    if (i) json += ",";
    json += "{";
    if (i < images.size()) json += "\"image-filename\": \"" + images[i].toUtf8() + "\"";
    if (i < images.size() && i < links.size()) json += ",";
    if (i < links.size()) json += "\"learn-more-url\": \"" + links[i].toUtf8() + "\"";
    json += "}";
  }
  return json + "]}";
}

// Encodes a 64×64 single-colour PNG, so a cached picture's origin can later be told from its pixel
// colour.
QByteArray png(QColor color) {
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(MarketingManifestTest, ValidOnlyWithPairedStringsAndPlainNames) {
  const struct {
    const char *name;
    QByteArray json;
    bool valid;
  } cases[] = {
      {"two messages",
       manifestJson({"a.png", "b.png"}, {"https://vesk.app/a", "https://vesk.app/b"}), true},
      {"no messages", "{}", true},
      {"3 images and 2 links",
       manifestJson({"a.png", "b.png", "c.png"}, {"https://vesk.app/a", "https://vesk.app/b"}),
       false},
      {"a number for a name",
       "{\"toast-marketing-messages\": [{\"image-filename\": 3, \"learn-more-url\": \"x\"}]}",
       false},
      {"not JSON", "toast", false},
      {"empty", "", false},
      {"parent folder", manifestJson({"../x.png"}, {"https://vesk.app/a"}), false},
      {"dot dot", manifestJson({".."}, {"https://vesk.app/a"}), false},
      {"a folder", manifestJson({"sub/x.png"}, {"https://vesk.app/a"}), false},
      {"absolute", manifestJson({"/etc/x.png"}, {"https://vesk.app/a"}), false},
      {"a scheme", manifestJson({"https:x.png"}, {"https://vesk.app/a"}), false},
      {"hidden", manifestJson({".x.png"}, {"https://vesk.app/a"}), false},
      {"the manifest itself", manifestJson({"manifest.json"}, {"https://vesk.app/a"}), false},
  };
  // Per these rows, an image name must be a plain file name. Any folder part, parent reference,
  // leading dot, colon or the name manifest.json itself makes the whole manifest invalid. An
  // object with no message list at all is valid.
  for (const auto &c : cases)
    EXPECT_EQ(MarketingManifest::fromData(c.json).has_value(), c.valid) << c.name;
}

TEST(MarketingManifestTest, LinksOnlyToOurDomains) {
  EXPECT_FALSE(MarketingPackage::isAllowedLink(QUrl("https://partner.example/x")));
  // The hosting destination's site, offered by its start-up hook.
  DestinationOffers::addWebDomain("hostora.com");
  const struct {
    const char *url;
    bool allowed;
  } cases[] = {{"https://vesk.app/framix", true}, {"https://www.hostora.com/x", true},
               {"https://evil.example/x", false}, {"https://vesk.app.evil.example/", false},
               {"https://localhost/x", false},    {"javascript:alert(1)", false}};
  // A host that merely begins with an allowed name is refused, as are localhost and a javascript:
  // link. A www subdomain of the added domain is accepted.
  for (const auto &c : cases)
    EXPECT_EQ(MarketingPackage::isAllowedLink(QUrl(c.url)), c.allowed) << c.url;
}

TEST(MarketingManifestTest, DefaultPackageHasAllThirteenPictures) {
  const MarketingMessages &messages = MarketingPackage::defaultContent();
  ASSERT_EQ(messages.size(), 13u);
  EXPECT_TRUE(messages.front().url.query().contains("target=m_captureShared_5MinBigIdeas_framix"));
}

class MarketingDownloadTest : public ::testing::Test {
 protected:
  // Requests are served while the test itself reads `requested` and changes `bodies`, so every
  // touch of either holds `mutex`.
  MarketingDownloadTest() {
    server = std::make_unique<test::LoopbackHttpServer>(
        [this](const test::HttpRequest &request) {
          std::lock_guard lock(mutex);
          requested << QString::fromUtf8(request.target);
          test::HttpResponse response;
          // /start answers with a redirect to /m/manifest.json. The download must follow it and
          // fetch pictures beside the final address, under /m/, rather than beside /start.
          if (request.target == "/start") {
            response.status = 302;
            response.reason = "Found";
            response.headers.push_back({"Location", url("/m/manifest.json").toUtf8()});
          } else if (bodies.contains(request.target)) {
            response.body = bodies.value(request.target);
          } else {
            response.status = 404;
            response.reason = "Not Found";
          }
          return response;
        },
        authority.issueServerCertificate("marketing", {"localhost"}, {"127.0.0.1"}));
    QDir().mkpath(cache());
  }
  QString url(const QByteArray &path) const {
    return QStringLiteral("https://%1%2").arg(server->hostAndPort(), path);
  }
  QString cache() const { return VeskToastMarketing::cachedMarketingDirectory(); }
  void serve(const QByteArray &path, const QByteArray &body) {
    std::lock_guard lock(mutex);
    bodies.insert(path, body);
  }
  void put(const QString &name, const QByteArray &bytes) {
    QFile file(QDir(cache()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Performs one whole download and returns its result; the CA file is the test authority's, so
  // only this server's certificate chain verifies.
  std::expected<void, MarketingError> run(const QString &path = "/start") {
    return MarketingPackageDownload::run(QUrl(url(path.toUtf8())), cache(),
                                         authority.certificateFile(), {});
  }
  QStringList cached() const {
    // Hidden and system files are listed too, so a left-over partial or pending file would show up
    // in the comparisons.
    return QDir(cache()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }

  test::TempHome home;
  QTemporaryDir certificates;
  test::LocalCertificateAuthority authority{certificates.path()};
  std::unique_ptr<test::LoopbackHttpServer> server;
  std::mutex mutex;
  QMap<QByteArray, QByteArray> bodies;
  QStringList requested;
};

TEST_F(MarketingDownloadTest, FetchesOnlyNewPicturesBesideTheFinalAddressAndCleansUp) {
  DestinationOffers::addWebDomain("hostora.com");  // as the hosting destination's start-up does
  put("a.png", png(Qt::red));
  put("old.png", png(Qt::blue));
  put(".hidden", "kept");
  serve("/m/manifest.json",
        manifestJson({"a.png", "b.png"}, {"https://vesk.app/a", "https://hostora.com/b"}));
  serve("/m/b.png", png(Qt::green));
  serve("/m/a.png", png(Qt::black));
  const auto done = run();
  ASSERT_TRUE(done.has_value()) << qPrintable(done.error().text);
  // a.png is already in the cache, so the download requests only the redirect, the manifest and
  // b.png.
  EXPECT_EQ(requested, QStringList({"/start", "/m/manifest.json", "/m/b.png"}));
  // old.png, absent from the new manifest, is deleted, while the dot-file survives the clean-up.
  EXPECT_EQ(cached(), QStringList({".hidden", "a.png", "b.png", "manifest.json"}));
  EXPECT_EQ(QImage(QDir(cache()).filePath("a.png")).pixelColor(0, 0),
            QColor(Qt::red));  // not fetched again

  // The next toast links to one of the manifest's addresses.
  UserDefaults defaults(home.file("prefs.plist"));
  // The manager keeps this pointer until setDefaults(nullptr) at the end, which must run before
  // this local object is destroyed.
  VeskToastManager::sharedManager().setDefaults(&defaults);
  defaults.setString(url("/start"), "MarketingManifestURL");
  defaults.setString(authority.certificateFile(), VeskToastMarketing::kCACertificatesKey);
  VeskToastMarketing::startDownload(defaults);
  // startDownload returns before the download finishes; waiting for downloadIsPending to clear
  // lets the toast below see the filled cache.
  ASSERT_TRUE(test::waitUntil([] { return !VeskToastMarketing::downloadIsPending(); }));
  auto toast = VeskToast::displayToastWithTitle("Capture Saved", "Saved.", {}, {},
                                                VeskToast::AutoHideControl::Shown, nullptr);
  ASSERT_TRUE(toast);
  EXPECT_TRUE(QStringList({"https://vesk.app/a", "https://hostora.com/b"})
                  .contains(toast->toastWindow().marketingURL()));
  EXPECT_FALSE(toast->toastWindow().marketingImage().isNull());
  EXPECT_TRUE(test::waitUntil([&] {  // faded in
    return toast && toast->animationState() == VeskToastAutoHide::AnimationState::Idle;
  }));
  test::saveScreenshot(toast->toastWindow(), "toast-marketing-strip");
  // Closing the toast, detaching the defaults and stopping the download all happen before
  // `defaults` leaves scope.
  VeskToastManager::sharedManager().closeCurrentToast();
  VeskToastManager::sharedManager().setDefaults(nullptr);
  VeskToastMarketing::stopDownload();
  EXPECT_TRUE(test::waitUntil([&] { return toast.isNull(); }));  // the closed toast goes
}

// Behind a proxy that wants a login, the download, which no user asked for, asks nobody for it:
// nothing is fetched until the user gave the login for an exchange of their own, and the next
// download goes with that one.
TEST_F(MarketingDownloadTest, BehindAProxyNobodyIsAskedAndALoginTheUserGaveIsUsed) {
  serve("/m/manifest.json", manifestJson({"a.png"}, {"https://vesk.app/a"}));
  serve("/m/a.png", png(Qt::green));
  // The proxy challenges for office / pr0xy, and the installed logins hold exactly that pair while
  // counting each time they are asked.
  test::LoopbackHttpProxy proxy(QStringLiteral("office"), QStringLiteral("pr0xy"));
  const test::ProxyEnvironment throughTheProxy(proxy);
  const test::InstalledProxyLogins logins(
      RESTProxyCredentials{QStringLiteral("office"), QStringLiteral("pr0xy"), {}});
  UserDefaults defaults(home.file("prefs.plist"));
  defaults.setString(url("/start"), "MarketingManifestURL");
  defaults.setString(authority.certificateFile(), VeskToastMarketing::kCACertificatesKey);
  const auto download = [&] {
    VeskToastMarketing::startDownload(defaults);
    EXPECT_TRUE(test::waitUntil([] { return !VeskToastMarketing::downloadIsPending(); }));
    VeskToastMarketing::stopDownload();
  };
  const auto reached = [&] {
    std::lock_guard lock(mutex);
    return requested;
  };

  // The unattended download stops at the proxy's challenge: nobody is asked, the server sees no
  // request and no manifest is cached.
  download();
  EXPECT_EQ(logins.asked(), 0);
  EXPECT_GE(proxy.challenges(), 1);
  EXPECT_EQ(reached(), QStringList());
  EXPECT_FALSE(cached().contains("manifest.json"));

  // An exchange of the user's own, to a path the server answers with 404. It may ask for the
  // login, and the answer is kept for later exchanges.
  HttpExchange::Request own;
  own.url = url("/own").toUtf8();
  own.caCertificatesFile = authority.certificateFile();
  EXPECT_EQ(HttpExchange::perform(own).httpStatus, 404);
  EXPECT_EQ(logins.asked(), 1);

  // The count staying at 1 shows that the second download reused the login the user gave instead
  // of asking again.
  download();
  EXPECT_EQ(logins.asked(), 1);
  EXPECT_TRUE(reached().contains("/m/a.png"));
  EXPECT_TRUE(cached().contains("manifest.json"));
}

TEST_F(MarketingDownloadTest, UnusableManifestsLeaveThePreviousOne) {
  put("manifest.json", manifestJson({"a.png"}, {"https://vesk.app/a"}));
  put("a.png", png(Qt::red));
  // The same bytes as the cached manifest, compared after each refused download to show the cache
  // kept it.
  const QByteArray previous = manifestJson({"a.png"}, {"https://vesk.app/a"});
  const struct {
    const char *name;
    QByteArray manifest;
  } cases[] = {
      {"escaping name", manifestJson({"../x.png"}, {"https://vesk.app/x"})},
      {"off-domain link", manifestJson({"b.png"}, {"https://elsewhere.example/b"})},
      {"host without a dot", manifestJson({"b.png"}, {"https://intranet/b"})},
      {"3 images and 2 links",
       manifestJson({"a.png", "b.png", "c.png"}, {"https://vesk.app/a", "https://vesk.app/b"})},
      {"picture missing", manifestJson({"missing.png"}, {"https://vesk.app/m"})},
  };
  // Pictures are served so each failure comes from the manifest checks. /x.png is where ../x.png
  // resolves against /m/manifest.json.
  serve("/m/b.png", png(Qt::green));
  serve("/x.png", png(Qt::green));
  test::forEachRow(cases, [&](const auto &c) {
    serve("/m/manifest.json", c.manifest);
    const auto done = run();
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().kind, MarketingError::Kind::BadManifest)
        << qPrintable(done.error().text);
    QFile manifest(QDir(cache()).filePath("manifest.json"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    EXPECT_EQ(manifest.readAll(), previous);
    // A refused manifest leaves no pending file, and nothing appears one level above the cache.
    EXPECT_FALSE(QFile::exists(QDir(cache()).filePath("manifest.pending")));
    EXPECT_FALSE(QFile::exists(QDir::cleanPath(cache() + "/../x.png")));
  });
}

TEST_F(MarketingDownloadTest, ACutOffOrOversizedPictureNeverTakesItsName) {
  serve("/m/manifest.json", manifestJson({"big.png"}, {"https://vesk.app/a"}));
  // One byte over kMaxImageBytes. Neither the final name nor the dot-prefixed partial file may be
  // left in the cache.
  serve("/m/big.png", QByteArray(MarketingPackageDownload::kMaxImageBytes + 1, 'x'));
  EXPECT_FALSE(run().has_value());
  EXPECT_FALSE(QFile::exists(QDir(cache()).filePath("big.png")));
  EXPECT_FALSE(QFile::exists(QDir(cache()).filePath(".big.png.partial")));
}

}  // namespace
}  // namespace vesk
