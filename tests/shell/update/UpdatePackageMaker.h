#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace vesk::test {

// One entry of a test tar archive (ustar).
struct TarEntry {
  QByteArray name;
  QByteArray data;
  char type = '0';  // '0' file, '5' folder, '2' symbolic link, '1' hard link
  int mode = 0644;
  QByteArray linkTarget = {};
};

// A gzip-compressed ustar archive of the entries.
QByteArray makeTarGz(const std::vector<TarEntry> &entries);

// A stand-in Vesk of `version`: "vesk-<version>/bin/vesk", a shell script that writes its own path
// into `markerFile` when started, and a file under share/.
std::vector<TarEntry> standInEntries(const QString &version, const QString &markerFile);

// A fresh Ed25519 key pair.
class Ed25519Signer {
 public:
  Ed25519Signer();
  ~Ed25519Signer();
  QString publicKeyBase64() const;
  QByteArray sign(const QByteArray &message) const;

 private:
  std::shared_ptr<void> mKey;
};

// The feed with one item per (version, url, length, signature, gracePeriod); an empty grace period
// leaves the element out.
struct FeedItem {
  QString version;
  QString url;
  qint64 length = 0;
  QByteArray signature;  // raw
  QString gracePeriod = {};
  bool withGracePeriod = false;
};
QByteArray feedXml(const std::vector<FeedItem> &items);

}  // namespace vesk::test
