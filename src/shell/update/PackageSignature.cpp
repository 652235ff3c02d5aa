/*
 * Checks an update package's Ed25519 signature against a raw public key with OpenSSL.
 * publicKeyFromBase64 turns the configured key text into the 32 raw bytes that verifyFile expects.
 * verifyFile checks the sizes of key and signature and opens the package without following links.
 * It then requires a regular file of exactly the announced length, maps it and verifies the whole
 * content in one EVP_DigestVerify call. Every failure comes back as an UpdateError whose kind
 * tells a bad key from a bad package or signature.
 */
#include "shell/update/PackageSignature.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <memory>

#include "platform/FileUtilities.h"

namespace vesk::PackageSignature {

namespace {

constexpr int kPublicKeyBytes = 32;
constexpr int kSignatureBytes = 64;

struct PKeyFree {
  void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// Owns one read-only mapping and unmaps it on destruction; MAP_FAILED stands for no mapping, so a
// failed mmap needs no cleanup.
class Mapping {
 public:
  Mapping(void *address, size_t length) : mAddress(address), mLength(length) {}
  ~Mapping() {
    if (mAddress != MAP_FAILED) ::munmap(mAddress, mLength);
  }
  Mapping(const Mapping &) = delete;
  Mapping &operator=(const Mapping &) = delete;
  bool isValid() const { return mAddress != MAP_FAILED; }
  const unsigned char *data() const { return static_cast<const unsigned char *>(mAddress); }

 private:
  void *mAddress;
  size_t mLength;
};

}  // namespace

std::expected<QByteArray, UpdateError> publicKeyFromBase64(const QString &text) {
  // AbortOnBase64DecodingErrors makes any non-base64 character fail instead of being skipped;
  // trimmed() first allows surrounding whitespace such as a trailing newline.
  const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != kPublicKeyBytes) {
    return std::unexpected(
        UpdateError{UpdateError::Kind::BadKey,
                    QStringLiteral("the update public key is not base64 of 32 bytes")});
  }
  return decoded.decoded;
}

std::expected<void, UpdateError> verifyFile(const QString &path, qint64 expectedLength,
                                            const QByteArray &signature,
                                            const QByteArray &publicKey) {
  using Kind = UpdateError::Kind;
  if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes) {
    return std::unexpected(UpdateError{Kind::BadKey, QStringLiteral("malformed signature or key")});
  }
  const FileDescriptor fd(
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) {
    return std::unexpected(
        UpdateError{Kind::FileSystem,
                    QStringLiteral("cannot open the package: %1").arg(qt_error_string(errno))});
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::unexpected(
        UpdateError{Kind::BadPackage, QStringLiteral("the package is not a regular file")});
  }
  // Compared before mapping, so a truncated or padded download fails without being read.
  if (info.st_size != expectedLength) {
    return std::unexpected(UpdateError{
        Kind::BadSignature, QStringLiteral("the package has %1 bytes, the feed announced %2")
                                .arg(info.st_size)
                                .arg(expectedLength)});
  }
  // mmap of length zero fails, so an empty file is refused here with a clearer message.
  if (info.st_size == 0) {
    return std::unexpected(UpdateError{Kind::BadSignature, QStringLiteral("the package is empty")});
  }
  const Mapping map(
      ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd.get(), 0),
      static_cast<size_t>(info.st_size));
  if (!map.isValid()) {
    return std::unexpected(
        UpdateError{Kind::FileSystem,
                    QStringLiteral("cannot map the package: %1").arg(qt_error_string(errno))});
  }
  // Ed25519 hashes internally, so the digest passed to EVP_DigestVerifyInit is null, and the
  // one-shot EVP_DigestVerify is used because Ed25519 has no streaming update.
  const std::unique_ptr<EVP_PKEY, PKeyFree> key(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
      kPublicKeyBytes));
  const std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  if (!key || !context ||
      EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return std::unexpected(
        UpdateError{Kind::BadKey, QStringLiteral("cannot set up the signature check")});
  }
  // Only 1 means a valid signature; 0 is a mismatch and negative values are errors, and both count
  // as a bad signature.
  const int verified = EVP_DigestVerify(
      context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
      kSignatureBytes, map.data(), static_cast<size_t>(info.st_size));
  if (verified != 1) {
    return std::unexpected(
        UpdateError{Kind::BadSignature, QStringLiteral("the signature does not match")});
  }
  return {};
}

}  // namespace vesk::PackageSignature
