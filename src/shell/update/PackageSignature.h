#pragma once

#include <QByteArray>
#include <QString>
#include <expected>

#include "shell/update/UpdateError.h"

namespace vesk {

// Ed25519 signatures of whole update packages (OpenSSL). Ed25519 signs the message as one piece,
// so the file is mapped rather than read. Any thread.
namespace PackageSignature {

// A raw 32-byte public key from its base64 text; an error for anything else.
std::expected<QByteArray, UpdateError> publicKeyFromBase64(const QString &text);

// Whether `signature` (64 raw bytes) is the signature of the file's whole content by `publicKey`
// (32 raw bytes), and the file is exactly `expectedLength` bytes long.
std::expected<void, UpdateError> verifyFile(const QString &path, qint64 expectedLength,
                                            const QByteArray &signature,
                                            const QByteArray &publicKey);

}  // namespace PackageSignature
}  // namespace vesk
