#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "support/net/LoopbackHttpServer.h"

namespace vesk::test {

// A private certificate authority for the TLS tests: a fresh key and self-signed root, and server
// certificates it signs for given host names and addresses. Files are written into `directory`.
class LocalCertificateAuthority {
 public:
  // `name` tells authorities apart (their subject).
  LocalCertificateAuthority(const QString &directory, const QString &name = QStringLiteral("Vesk Test CA"));
  ~LocalCertificateAuthority();

  bool isValid() const { return mValid; }
  // The authority's certificate (PEM): what a client trusts.
  QString certificateFile() const { return mCertificateFile; }
  // A server certificate and key signed by this authority, valid for the DNS names and IP
  // addresses given (subjectAltName).
  LoopbackHttpServer::TlsFiles issueServerCertificate(const QString &fileStem,
                                                      const QStringList &dnsNames,
                                                      const QStringList &ipAddresses);

 private:
  struct Keys;
  QString mDirectory;
  QString mCertificateFile;
  std::unique_ptr<Keys> mKeys;
  bool mValid = false;
  long mSerial = 1;
};

}  // namespace vesk::test
