#pragma once

#include <QString>

namespace vesk {

// Keys of a login result: what the account window produced and the sign-in flow completed. The same
// shape, with only the e-mail, the password and the keychain flag, prefills the window.
inline const QString kHostoraLoginKeys_AccountMode = QStringLiteral("accountMode");
inline const QString kHostoraLoginKeys_EmailAddress = QStringLiteral("emailAddress");
// A secret: read by the sign-in flow and removed from the result it returns.
inline const QString kHostoraLoginKeys_Password = QStringLiteral("pass");
inline const QString kHostoraLoginKeys_UserName = QStringLiteral("userName");
inline const QString kHostoraLoginKeys_CountryCode = QStringLiteral("countryCode");
inline const QString kHostoraLoginKeys_StorePasswordInKeychain =
    QStringLiteral("storePasswordInKeychain");
inline const QString kHostoraLoginKeys_NoInternetAvailable = QStringLiteral("noInternet");
// A secret: never logged or written to a file.
inline const QString kHostoraLoginKeys_AuthCode = QStringLiteral("authCode");

// The share type the keyring files Hostora passwords under (user: the e-mail, no host): the hosting
// destination's profile name, so the items of earlier versions are found.
inline const QString kHostoraPasswordShareType = QStringLiteral("Hostora");

// What the account window is for, which decides its mode and which ways out it offers.
enum class HostoraAccountMode { Create = 0, LogIn = 1, NoAccount = 2 };

}  // namespace vesk
