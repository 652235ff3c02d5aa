// FTP and SFTP behind OnlineDestination, on the loopback servers of FtpPeers: a fault strikes the
// first upload of a server started for it.
#include <QDir>
#include <optional>

#include "OnlineDestinationAdapters.h"
#include "destinations/ftp/FTPProfile.h"
#include "destinations/ftp/FTPShareHandler.h"
#include "sharing/PasswordKeeper.h"
#include "support/destinations/FtpPeers.h"

namespace vesk::test {

namespace {

class FileServerDestination : public OnlineDestination {
 public:
  explicit FileServerDestination(FTPProfile::Type type) : mType(type) { restart({}); }
  ~FileServerDestination() override {
    (void)PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        mHost, FtpPeers::kUser, FTPProfile::kKeychainShareType));
  }
  const char *name() const override { return mType == FTPProfile::Type::FTP ? "FTP" : "SFTP"; }
  // Its one road at the server: the end of the upload is never answered.
  bool takes(ServiceRoad road) const override {
    return road == ServiceRoad::AnswerLostAfterTheBody;
  }
  QVariantMap preferences() const override { return {}; }
  Profile::Ptr profile() override {
    auto ftp = std::make_shared<FTPProfile>();
    ftp->setFtpType(mType);
    ftp->setHost(QStringLiteral("127.0.0.1"));
    ftp->setPort(QString::number(mType == FTPProfile::Type::FTP ? mPeers->ftpPort()
                                                                : mPeers->sftpPort()));
    ftp->setPath(QStringLiteral("up"));
    ftp->setUserName(FtpPeers::kUser);
    ftp->setStorePasswordInKeychain(true);
    mProfile = ftp;
    mHost = ftp->keychainHost();
    (void)PasswordKeeper::savePasswordToKeychain(FtpPeers::kPassword, mHost, FtpPeers::kUser,
                                                 FTPProfile::kKeychainShareType);
    return ftp;
  }
  std::unique_ptr<ShareHandlerBase> handler() override {
    return std::make_unique<FTPShareHandler>(
        [](const FTPLoginInformation &) { return std::optional<FTPLoginInformation>(); },
        [](const HostKeyInfo &) { return true; });
  }
  void spoilUploadAnswers(SpoiledAnswer how, int) override {
    if (how == SpoiledAnswer::Dropped) restart(QStringLiteral("lose-reply"));
  }
  void refuseDeletes() override {}
  void clearFaults() override { restart({}); }
  int copies() const override { return int(mPeers->files().size()); }

 private:
  // A server of its own whose first upload meets `fault`; profiles made afterwards name it.
  void restart(const QString &fault) {
    FtpPeers::Options options;
    (mType == FTPProfile::Type::FTP ? options.ftpFault : options.sftpFault) = fault;
    mPeers.reset();
    mPeers.emplace(options);
    QDir().mkpath(mPeers->file(QStringLiteral("up")));
    // A profile made before names the new server (its password stays under the old port's name).
    if (const auto made = mProfile.lock()) {
      made->setPort(QString::number(mType == FTPProfile::Type::FTP ? mPeers->ftpPort()
                                                                   : mPeers->sftpPort()));
      if (made->keychainHost() != mHost) {
        (void)PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
            mHost, FtpPeers::kUser, FTPProfile::kKeychainShareType));
        mHost = made->keychainHost();
        (void)PasswordKeeper::savePasswordToKeychain(FtpPeers::kPassword, mHost, FtpPeers::kUser,
                                                     FTPProfile::kKeychainShareType);
      }
    }
  }

  FTPProfile::Type mType;
  std::optional<FtpPeers> mPeers;
  std::weak_ptr<FTPProfile> mProfile;
  QString mHost;
};

}  // namespace

std::unique_ptr<OnlineDestination> makeFtpDestination() {
  return std::make_unique<FileServerDestination>(FTPProfile::Type::FTP);
}
std::unique_ptr<OnlineDestination> makeSftpDestination() {
  return std::make_unique<FileServerDestination>(FTPProfile::Type::SFTP);
}

}  // namespace vesk::test
