#pragma once

#include <QDateTime>
#include <QMap>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>
#include <mutex>
#include <optional>

#include "support/net/LocalCertificateAuthority.h"
#include "support/net/LoopbackHttpServer.h"
#include "UpdatePackageMaker.h"
#include "platform/UserDefaults.h"
#include "shell/UpdateResponseProtocol.h"
#include "shell/VeskUpdater.h"
#include "shell/update/UpdateRelaunch.h"
#include "support/TempHome.h"

namespace vesk::test {

// The update service on loopback over TLS (a private authority the updater is told to trust), a
// signing key the updater is told to use, the feed file in a private "system" folder, a clock the
// test sets, and the controller's answers to "is the user busy".
class UpdateTestBed : public UpdateResponseProtocol {
 public:
  // Own: a temporary home of its own. Shared: the caller's home (installs land there); the bed's
  // files go to a folder of its own.
  enum class Home { Own, Shared };
  explicit UpdateTestBed(Home home = Home::Own);

  // Serves `body` at `path`.
  void serve(const QByteArray &path, const QByteArray &body);
  QString url(const QByteArray &path) const;
  // Publishes a stand-in of `version` signed with `signer` (the updater's key unless given), with
  // the feed naming it; `tamper` may change the bytes after signing.
  void publish(const QString &version, std::optional<QString> gracePeriod = std::nullopt,
               const Ed25519Signer *signer = nullptr, std::function<void(QByteArray &)> tamper = {},
               std::vector<TarEntry> extra = {});
  QStringList requestedPaths() const;
  // The file the stand-in writes when started.
  QString markerFile() const { return scratch.filePath("started"); }

  std::unique_ptr<VeskUpdater> makeUpdater(const QString &runningVersion = "1.0.0");

  bool regionSelectorShowing() const override { return false; }
  bool editorsAreOpen() const override { return editorOpen; }
  bool currentlyRecording() const override { return false; }

  std::optional<TempHome> home;
  QTemporaryDir scratch;
  UserDefaults defaults{scratch.filePath("prefs.plist")};
  QTemporaryDir certificates;
  LocalCertificateAuthority authority{certificates.path()};
  Ed25519Signer signer;
  std::unique_ptr<LoopbackHttpServer> server;
  QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
  bool editorOpen = false;
  int quits = 0;
  UpdateRelaunch relaunch;

 private:
  mutable std::mutex mMutex;
  QMap<QByteArray, QByteArray> mBodies;  // guarded
  QStringList mRequested;                // guarded
};

}  // namespace vesk::test
