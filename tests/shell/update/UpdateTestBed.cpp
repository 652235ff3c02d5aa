/*
 * Runs a loopback HTTPS update service for updater tests: the constructor issues a certificate
 * from the private authority, starts a server whose handler answers from a path-to-body map, and
 * stores the authority file, the signer's public key and the feed URL where the updater reads
 * them. publish fills that map with a signed package and a one-item feed, and makeUpdater wires a
 * VeskUpdater to the bed's defaults, clock, quit counter and relaunch. The handler and callbacks
 * capture this, so the bed must outlive the server and every updater it made.
 */
#include "UpdateTestBed.h"

#include <QDir>
#include <QFile>

#include "shell/VeskUpdater.h"

namespace vesk::test {

UpdateTestBed::UpdateTestBed(Home own) {
  if (own == Home::Own) home.emplace();
  const auto tls = authority.issueServerCertificate("updates", {"localhost"}, {"127.0.0.1"});
  server = std::make_unique<LoopbackHttpServer>(
      [this](const HttpRequest &request) {
        // The handler runs on the server's side, so the log and the map are touched under the
        // mutex; every request is logged, including those answered 404.
        std::lock_guard lock(mMutex);
        mRequested << QString::fromUtf8(request.target);
        HttpResponse response;
        if (!mBodies.contains(request.target)) {
          response.status = 404;
          response.reason = "Not Found";
          return response;
        }
        response.body = mBodies.value(request.target);
        return response;
      },
      tls);
  defaults.setString(authority.certificateFile(), VeskUpdater::kCACertificatesKey);
  defaults.setString(signer.publicKeyBase64(), VeskUpdater::kPublicKeyKey);
  // This folder is the one makeUpdater passes as systemPreferencesDir; the feed file in it holds
  // only the feed URL.
  QDir().mkpath(scratch.filePath("etc"));
  QFile feedFile(scratch.filePath("etc/VeskUpdate.txt"));
  if (feedFile.open(QIODevice::WriteOnly)) feedFile.write(url("/appcast.xml").toUtf8());
}

void UpdateTestBed::serve(const QByteArray &path, const QByteArray &body) {
  std::lock_guard lock(mMutex);
  // Serving the same path again replaces its earlier body.
  mBodies.insert(path, body);
}

QString UpdateTestBed::url(const QByteArray &path) const {
  return QStringLiteral("https://%1%2").arg(server->hostAndPort(), QString::fromUtf8(path));
}

void UpdateTestBed::publish(const QString &version, std::optional<QString> gracePeriod,
                            const Ed25519Signer *by, std::function<void(QByteArray &)> tamper,
                            std::vector<TarEntry> extra) {
  auto entries = standInEntries(version, markerFile());
  entries.insert(entries.end(), extra.begin(), extra.end());
  QByteArray package = makeTarGz(entries);
  // Signs before tampering, so any change made by tamper leaves the signature not matching the
  // bytes served.
  const QByteArray signature = (by ? by : &signer)->sign(package);
  if (tamper) tamper(package);
  const QByteArray path = "/vesk-" + version.toUtf8() + ".tar.gz";
  serve(path, package);
  // The announced length is the size of the bytes actually served, after tampering.
  FeedItem item{version, url(path), package.size(), signature};
  if (gracePeriod) {
    item.gracePeriod = *gracePeriod;
    item.withGracePeriod = true;
  }
  // Each publish replaces the whole feed with this single item.
  serve("/appcast.xml", feedXml({item}));
}

QStringList UpdateTestBed::requestedPaths() const {
  std::lock_guard lock(mMutex);
  return mRequested;
}

std::unique_ptr<VeskUpdater> UpdateTestBed::makeUpdater(const QString &runningVersion) {
  VeskUpdater::Environment environment{defaults, [this] { ++quits; }, &relaunch};
  // The clock reads the field at each call, so a test can move bed.now after the updater exists.
  environment.now = [this] { return now; };
  environment.runningVersion = runningVersion;
  environment.systemPreferencesDir = scratch.filePath("etc");
  environment.userPreferencesDir = scratch.filePath("user");
  environment.postponeInterval = std::chrono::milliseconds(100);
  auto updater = std::make_unique<VeskUpdater>(environment);
  // The bed itself answers the updater's questions about whether the user is busy.
  updater->setDelegate(this);
  return updater;
}

}  // namespace vesk::test
