#include "sharing/PasswordKeeper.h"

#include "capturekit/HVLog.h"

#include <libsecret/secret.h>
#include <memory>

namespace vesk {

namespace {

// Items are matched by their two attributes only, whatever schema name stored them.
const SecretSchema *schema() {
  static const SecretSchema kSchema = {
      "app.vesk.GenericPassword",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &kSchema;
}

struct ErrorFree {
  void operator()(GError *error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// secret_password_free wipes the copy before freeing it.
struct PasswordFree {
  void operator()(gchar *password) const { secret_password_free(password); }
};
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;

QString errorText(const GError *error) {
  return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

}  // namespace

std::optional<QString> PasswordKeeper::passwordForHost(const QString &host, const QString &user,
                                                       const QString &shareType) {
  return getPasswordFromKeychain(host, user, shareType);
}

QString PasswordKeeper::generateKeychainIdentifier(const QString &host, const QString &user,
                                                   const QString &shareType) {
  return QStringLiteral("%1:%2:%3").arg(shareType, host, user);
}

bool PasswordKeeper::savePasswordToKeychain(const QString &password, const QString &host,
                                            const QString &user, const QString &shareType) {
  const QByteArray account = generateKeychainIdentifier(host, user, shareType).toUtf8();
  const QByteArray service = kService.toUtf8();
  const QByteArray label = QByteArray("Vesk (") + account + ')';
  QByteArray secret = password.toUtf8();
  GError *rawError = nullptr;
  // The Secret Service replaces an item with the same attributes, so an existing password of the
  // account is updated in place.
  const gboolean stored = secret_password_store_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr,
      &rawError, "service", service.constData(), "account", account.constData(), nullptr);
  secret.fill('\0');
  ErrorPtr error(rawError);
  if (!stored) {
    HVLogWithPrefix(LogCategory::Sharing | LogCategory::Error, "Error %d in updateKeychainItem: %s",
                    error ? error->code : -1, qPrintable(errorText(error.get())));
    return false;
  }
  return true;
}

std::optional<QString> PasswordKeeper::getPasswordFromKeychain(const QString &host,
                                                               const QString &user,
                                                               const QString &shareType) {
  return getPasswordFromKeychainFor(generateKeychainIdentifier(host, user, shareType));
}

std::optional<QString> PasswordKeeper::getPasswordFromKeychainFor(const QString &account) {
  const QByteArray accountBytes = account.toUtf8();
  const QByteArray service = kService.toUtf8();
  GError *rawError = nullptr;
  PasswordPtr password(secret_password_lookup_sync(schema(), nullptr, &rawError, "service",
                                                   service.constData(), "account",
                                                   accountBytes.constData(), nullptr));
  ErrorPtr error(rawError);
  if (error) {
    HVLogWithPrefix(LogCategory::Sharing | LogCategory::Error, "Keychain lookup failed: %s",
                    qPrintable(errorText(error.get())));
    return std::nullopt;
  }
  if (!password) return std::nullopt;
  return QString::fromUtf8(password.get());
}

bool PasswordKeeper::deleteKeychainItemFor(const QString &account) {
  const QByteArray accountBytes = account.toUtf8();
  const QByteArray service = kService.toUtf8();
  GError *rawError = nullptr;
  const gboolean removed =
      secret_password_clear_sync(schema(), nullptr, &rawError, "service", service.constData(),
                                 "account", accountBytes.constData(), nullptr);
  ErrorPtr error(rawError);
  if (error) {
    HVLogWithPrefix(LogCategory::Sharing | LogCategory::Error, "Keychain delete failed: %s",
                    qPrintable(errorText(error.get())));
  }
  return removed;
}

}  // namespace vesk
