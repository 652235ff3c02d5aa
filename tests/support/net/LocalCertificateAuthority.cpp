/*
 * Builds a throwaway certificate authority with OpenSSL. The constructor makes an EC key and a
 * self-signed root certificate and writes the root as PEM. issueServerCertificate then signs a
 * fresh key's certificate with that root and writes the certificate and key beside it. Keys and
 * certificates live in unique_ptrs whose deleters are OpenSSL's free functions, so early returns
 * leak nothing. Serial numbers come from mSerial, which goes up by one per certificate: the root
 * gets 1, and issued certificates get 2, 3 and on.
 */
#include "support/net/LocalCertificateAuthority.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QDir>
#include <cstdio>
#include <functional>

namespace vesk::test {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509 *cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// EVP_EC_gen returns null on failure, which gives an empty Key; the constructor checks for that.
Key newKey() { return Key(EVP_EC_gen("P-256")); }

// Builds the extension from OpenSSL's config-string syntax with `issuer` as the signing
// certificate, which the key identifier extensions read a key from. An extension OpenSSL cannot
// parse is silently left out.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension != nullptr) {
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
  }
}

Cert newCertificate(EVP_PKEY *key, const QString &commonName, long serial) {
  Cert cert(X509_new());
  // Version value 2 means X.509 v3, which the extensions added later require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from one hour ago to seven days ahead, so small clock differences between processes
  // don't make the certificate not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME *name = X509_get_subject_name(cert.get());
  const QByteArray cn = commonName.toUtf8();
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
  return cert;
}

// Returns true only when the callback reports 1, OpenSSL's success value; the file is closed
// either way.
bool writePem(const QString &path, const std::function<int(FILE *)> &write) {
  FILE *file = std::fopen(path.toLocal8Bit().constData(), "w");
  if (file == nullptr) return false;
  const bool ok = write(file) == 1;
  std::fclose(file);
  return ok;
}

}  // namespace

struct LocalCertificateAuthority::Keys {
  Key key;
  Cert certificate;
};

LocalCertificateAuthority::LocalCertificateAuthority(const QString &directory, const QString &name)
    : mDirectory(directory), mKeys(std::make_unique<Keys>()) {
  mKeys->key = newKey();
  if (!mKeys->key) return;
  mKeys->certificate = newCertificate(mKeys->key.get(), name, mSerial++);
  X509 *cert = mKeys->certificate.get();
  // Issuer equals subject, which makes this a self-signed root.
  X509_set_issuer_name(cert, X509_get_subject_name(cert));
  addExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  addExtension(cert, cert, NID_subject_key_identifier, "hash");
  // A failed signature returns before the file path is set, which leaves isValid false and
  // certificateFile empty.
  if (X509_sign(cert, mKeys->key.get(), EVP_sha256()) == 0) return;
  // Spaces in the name become underscores in the file name, e.g. "Vesk Test CA" gives
  // "Vesk_Test_CA.pem".
  mCertificateFile = QDir(directory).filePath(QStringLiteral("%1.pem").arg(QString(name).replace(' ', '_')));
  mValid = writePem(mCertificateFile, [cert](FILE *f) { return PEM_write_X509(f, cert); });
}

LocalCertificateAuthority::~LocalCertificateAuthority() = default;

LoopbackHttpServer::TlsFiles LocalCertificateAuthority::issueServerCertificate(
    const QString &fileStem, const QStringList &dnsNames, const QStringList &ipAddresses) {
  LoopbackHttpServer::TlsFiles files;
  Key key = newKey();
  // The subject common name is the first DNS name, or the first IP address when no DNS names are
  // given.
  Cert cert = newCertificate(key.get(), dnsNames.value(0, ipAddresses.value(0)), mSerial++);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(mKeys->certificate.get()));
  QStringList names;
  for (const QString &dns : dnsNames) names.append(QStringLiteral("DNS:") + dns);
  for (const QString &ip : ipAddresses) names.append(QStringLiteral("IP:") + ip);
  addExtension(cert.get(), mKeys->certificate.get(), NID_subject_alt_name,
               names.join(QLatin1Char(',')).toLatin1().constData());
  addExtension(cert.get(), mKeys->certificate.get(), NID_basic_constraints, "CA:FALSE");
  addExtension(cert.get(), mKeys->certificate.get(), NID_ext_key_usage, "serverAuth");
  addExtension(cert.get(), mKeys->certificate.get(), NID_authority_key_identifier, "keyid");
  // On a failed signature the returned TlsFiles has both paths empty.
  if (X509_sign(cert.get(), mKeys->key.get(), EVP_sha256()) == 0) return files;
  files.certificateChainFile = QDir(mDirectory).filePath(fileStem + QStringLiteral("-cert.pem"));
  files.privateKeyFile = QDir(mDirectory).filePath(fileStem + QStringLiteral("-key.pem"));
  X509 *raw = cert.get();
  EVP_PKEY *rawKey = key.get();
  writePem(files.certificateChainFile, [raw](FILE *f) { return PEM_write_X509(f, raw); });
  writePem(files.privateKeyFile, [rawKey](FILE *f) {
    return PEM_write_PrivateKey(f, rawKey, nullptr, nullptr, 0, nullptr, nullptr);
  });
  return files;
}

}  // namespace vesk::test
