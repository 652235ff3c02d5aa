/*
 * Reads and builds the account map a web destination keeps for Hostora, keyed "emailAddress" and
 * "authCode". It can also obtain a fresh auth code by signing in with the password stored for that
 * address.
 */
#include "destinations/hostoraaccount/HostoraAccountInfo.h"

#include "core/Localization.h"
#include "destinations/hostoraaccount/HostoraLoginKeys.h"
#include "hosting/HostoraOMatic.h"
#include "sharing/PasswordKeeper.h"

namespace vesk::HostoraAccountInfo {

QString emailAddress(const std::optional<QVariantMap> &info) {
  return info ? info->value(QStringLiteral("emailAddress")).toString() : QString();
}

QString accountText(const std::optional<QVariantMap> &info) {
  const QString email = emailAddress(info);
  return email.isEmpty() ? localizedString("Not signed in to Hostora", "Localizable")
                         : localizedString("Hostora account: %1", "Localizable").arg(email);
}

QVariantMap signedIn(const QString &email, const QString &authCode) {
  QVariantMap info{{QStringLiteral("emailAddress"), email}};
  // An empty code is left out, so the map then has only the address.
  if (!authCode.isEmpty()) info.insert(QStringLiteral("authCode"), authCode);
  return info;
}

void addAuthCode(std::optional<QVariantMap> &info, const QString &email, const QString &authCode) {
  // Checking `info` as well matters for a signed-out map: with no info and an empty `email`, the
  // addresses compare equal but nothing is inserted.
  if (emailAddress(info) == email && info) info->insert(QStringLiteral("authCode"), authCode);
}

std::optional<QString> authCodeFromStoredPassword(const QString &email, std::stop_token stop) {
  const auto password = PasswordKeeper::passwordForHost({}, email, kHostoraPasswordShareType);
  // Gives up when the lookup fails, when no password is stored, or when a stop was already
  // requested before any service call.
  if (!password || !*password || stop.stop_requested()) return std::nullopt;
  // For its lifetime, the scope hands `stop` to the HostoraOMatic calls made on this thread.
  HostoraOMatic::ThreadStopScope scope(stop);
  const auto code = HostoraOMatic().authCodeFromEmailAddress(email, **password);
  if (!code) return std::nullopt;
  return *code;
}

}  // namespace vesk::HostoraAccountInfo
