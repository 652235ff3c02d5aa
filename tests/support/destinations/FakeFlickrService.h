#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "support/net/LocalCertificateAuthority.h"
#include "support/net/SpoiledAnswer.h"
#include "support/net/LoopbackHttpServer.h"

namespace vesk::test {

// A loopback fake of Flickr's REST API over TLS: the REST endpoint ("/services/rest/", GET query
// or multipart POST), the upload endpoint ("/services/upload/") and the authorisation pages
// ("/services/auth[/fresh]", which grant the frob they name when fetched with a valid signature).
// Every request's api_key and api_sig are checked (MD5 of the secret and the sorted name-value
// pairs); requests are recorded and faults injected per method. Thread-safe.
class FakeFlickrService {
 public:
  struct Call {
    QByteArray httpMethod;
    QString path;
    QString method;  // "method" parameter; empty for the upload and the pages
    std::vector<std::pair<QString, QString>> parameters;  // string parameters as sent
    std::map<QString, QByteArray> files;
    bool signatureValid = false;
    bool apiKeyValid = false;
    QString value(const QString &name) const {
      for (const auto &[key, v] : parameters)
        if (key == name) return v;
      return {};
    }
    bool has(const QString &name) const {
      for (const auto &entry : parameters)
        if (entry.first == name) return true;
      return false;
    }
  };
  struct Photo {
    QString id;
    QString title;
    qint64 uploaded = 0;  // seconds since the epoch, as the service reports "dateupload"
    QByteArray bytes;
    QString isPublic, isFriend, isFamily;
    QStringList tags;
  };
  struct PhotoSet {
    QString id;
    QString title;
    QString primary;
    QStringList photos;
  };
  // How a method fails: with a service error, by dropping the connection before it acts, or by
  // acting and spoiling its answer.
  struct Fault {
    int code = 0;  // a service error (the method does not act); 0: the connection drops
    QString message = QStringLiteral("Injected failure");
    std::optional<SpoiledAnswer> afterActing = std::nullopt;  // set: the answer is spoiled
    int pauseMs = 0;
    bool acts = true;  // with `afterActing`: the method does its work before its answer goes
  };

  explicit FakeFlickrService(const QString &userName = QStringLiteral("alice"));

  // "https://127.0.0.1:port": the API and web host user defaults.
  QString host() const;
  QString caCertificateFile() const { return mCA->certificateFile(); }
  static inline const QString kApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
  static inline const QString kSecret = QStringLiteral("fedcba9876543210");
  QString userName() const { return mUserName; }

  // Points the user defaults at this fake.
  void install() const;

  // A token the service accepts, for that account.
  QString issueToken();
  void revokeTokens();
  // Adds a photo set / photo as if made earlier (`secondsAgo` before now).
  QString addPhotoSet(const QString &title);
  QString addPhoto(const QString &title, qint64 secondsAgo = 0);
  void removePhoto(const QString &id);
  // Leaves the "Medium" size out of getSizes.
  void setWithoutMediumSize(bool without);
  // Faults for every further call of `method` ("upload" for the upload endpoint).
  void setFault(const QString &method, const Fault &fault);
  void clearFaults();
  LoopbackHttpServer &server() { return *mServer; }

  std::vector<Call> calls() const;
  // The methods called, in order ("upload" for the upload, "auth" for a page fetch).
  QStringList methods() const;
  void clearCalls();
  std::map<QString, Photo> photos() const;
  std::vector<PhotoSet> photoSets() const;
  QString photoPage(const QString &id) const;

 private:
  HttpResponse handle(const HttpRequest &request);
  QByteArray answer(Call &call);
  QByteArray search(const Call &call) const;
  bool signatureValid(const std::vector<std::pair<QString, QString>> &parameters) const;

  QString mUserName;
  QTemporaryDir mDir;
  std::unique_ptr<LocalCertificateAuthority> mCA;
  mutable std::mutex mMutex;
  std::vector<Call> mCalls;
  std::set<QString> mTokens;
  std::map<QString, bool> mFrobs;  // frob -> granted
  std::map<QString, Photo> mPhotos;
  std::vector<PhotoSet> mSets;
  std::map<QString, Fault> mFaults;
  bool mWithoutMedium = false;
  int mNextPhoto = 0;
  int mNextSet = 0;
  int mNextToken = 0;
  std::unique_ptr<LoopbackHttpServer> mServer;
};

}  // namespace vesk::test
