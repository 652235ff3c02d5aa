#pragma once

#include "sharing/Profile.h"

namespace vesk {

// "FTP": uploads captures to a folder of an FTP or SFTP server and can put an embed code made from
// a template on the clipboard. The password is never a setting: it lives in the keyring.
class FTPProfile : public Profile {
 public:
  enum class Type { Undefined = 0, FTP = 1, SFTP = 2 };

  // Keys of the profile dictionary.
  static inline const QString kFtpType = QStringLiteral("ftpType");
  static inline const QString kLegacyConnectionKitType = QStringLiteral("connectionKitType");
  static inline const QString kUserName = QStringLiteral("userName");
  static inline const QString kHost = QStringLiteral("host");
  static inline const QString kPort = QStringLiteral("port");
  static inline const QString kPath = QStringLiteral("path");
  static inline const QString kStorePasswordInKeychain = QStringLiteral("storePasswordInKeychain");
  static inline const QString kImageEmbedCode = QStringLiteral("imageEmbedCode");
  static inline const QString kVideoEmbedCode = QStringLiteral("videoEmbedCode");

  // The type's text in the dictionary.
  static inline const QString kTypeFTP = QStringLiteral("FTP");
  static inline const QString kTypeSFTP = QStringLiteral("Secure FTP");
  static inline const QString kTypeUndefined = QStringLiteral("undefined");

  // The keyring's share type of both protocols.
  static inline const QString kKeychainShareType = QStringLiteral("FTP");

  // Reads the dictionary as it stands; make() (the class's factory) also reads older files.
  explicit FTPProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  static const ProfileClass &staticProfileClass();
  // FTP on port 21, no server, folder or user, the password kept in the keyring, no embed code.
  static Profile::Ptr defaultProfile();
  // A profile from a stored dictionary: a type missing or unknown under "ftpType" is taken from
  // the "connectionKitType" of older files, else FTP.
  static Profile::Ptr make(const QVariantMap &dictionary);

  Type ftpType() const;
  void setFtpType(Type type);
  QString userName() const { return text(kUserName); }
  // Ignores a null name and one that differs only in letter case.
  void setUserName(const QString &userName);
  QString host() const { return text(kHost); }
  void setHost(const QString &host) { setValue(kHost, host); }
  QString port() const { return text(kPort); }
  void setPort(const QString &port) { setValue(kPort, port); }
  QString path() const { return text(kPath); }
  void setPath(const QString &path) { setValue(kPath, path); }
  bool storePasswordInKeychain() const { return flag(kStorePasswordInKeychain); }
  void setStorePasswordInKeychain(bool store) { setValue(kStorePasswordInKeychain, store); }
  QString imageEmbedCode() const { return text(kImageEmbedCode); }
  void setImageEmbedCode(const QString &code) { setValue(kImageEmbedCode, code); }
  QString videoEmbedCode() const { return text(kVideoEmbedCode); }
  void setVideoEmbedCode(const QString &code) { setValue(kVideoEmbedCode, code); }

  // The keyring's host: the server and the port joined by ":".
  QString keychainHost() const { return host() + u':' + port(); }
  // The port as a number; 0 when it is not one.
  unsigned portNumber() const;

  static Type typeFromText(const QVariant &value);
  static QString textForType(Type type);
};

}  // namespace vesk
