#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>
#include <stop_token>

namespace vesk {

// The Hostora account that holds the uploads of a web destination's button, as its setup pane
// keeps it: a map with "emailAddress" and, once known, "authCode"; nothing while signed out.
namespace HostoraAccountInfo {

// The account's e-mail address; empty while signed out.
QString emailAddress(const std::optional<QVariantMap> &info);
// "Hostora account: <e-mail>", or "Not signed in to Hostora".
QString accountText(const std::optional<QVariantMap> &info);
// The account signed in as `email`, with `authCode` when known.
QVariantMap signedIn(const QString &email, const QString &authCode);
// Adds `authCode` to `info` while it is still the account of `email`.
void addAuthCode(std::optional<QVariantMap> &info, const QString &email, const QString &authCode);
// The auth code the stored Hostora password gives for `email`; nothing without a stored password,
// when the sign-in fails or when `stop` is requested. A service call: on a worker thread.
std::optional<QString> authCodeFromStoredPassword(const QString &email, std::stop_token stop);

}  // namespace HostoraAccountInfo
}  // namespace vesk
