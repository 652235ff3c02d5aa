/*
 * Text helpers built on Qt's percent-encoding and OpenSSL's EVP digests; every digest function
 * feeds its bytes through one shared routine that returns lower-case hexadecimal.
 */
#include "net/HVNRESTString.h"

#include <openssl/evp.h>

#include <QUrl>
#include <memory>

namespace vesk::HVNRESTString {

namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

QString hexDigest(const EVP_MD *algorithm, const QByteArray &bytes) {
  // The deleter frees the context on every return, the failure path included.
  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed allocation or any failed digest step yields an empty string rather than partial
  // output.
  if (!context || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), bytes.constData(), static_cast<size_t>(bytes.size())) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
    return {};
  }
  // toHex writes two lower-case digits per byte, so SHA-1's 20 bytes give 40 characters.
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char *>(digest), static_cast<int>(length)).toHex());
}

}  // namespace

QString stringByHVNUrlEncoding(const QString &text) {
  // Qt leaves only letters, digits and "-._~" alone; '~' is among the services' reserved ones.
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(), QByteArrayLiteral("~")));
}

QString SHA1HashedString(const QString &text) { return hexDigest(EVP_sha1(), text.toUtf8()); }

QString md5HashedString(const QString &text) { return hexDigest(EVP_md5(), text.toUtf8()); }

QString SHA1HashedData(const QByteArray &bytes) { return hexDigest(EVP_sha1(), bytes); }

}  // namespace vesk::HVNRESTString
