/*
 * Defines the FTP profile class record, its default profile and the factory that reads stored
 * dictionaries. make() turns the protocol type into its text form. It falls back from ftpType to
 * the older connectionKitType and then to FTP, and it drops the older key so a profile saved again
 * holds only ftpType. The typed getters and setters go through the base Profile's text, flag and
 * setValue.
 */
#include "destinations/ftp/FTPProfile.h"

#include "destinations/ftp/FTPDestinationHooks.h"

namespace vesk {

const ProfileClass &FTPProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
  // A function-local static, built on the first call and shared by every FTPProfile, whose
  // constructor passes it to Profile.
  static const ProfileClass profileClass{
      .className = QStringLiteral("FTPProfile"),
      .serializationKey = QStringLiteral("ckProfile"),
      .profileName = QStringLiteral("FTP"),
      .shareHandlerName = QStringLiteral("FTPShareHandler"),
      .defaultIconPath = QStringLiteral("FTPShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bFTP"),
      .supportsFileTypes = FileTypes::All,
      .resultType = ResultTypeKind::ClipboardString,
      .requiresInternetAccess = true,
      .settings =
          {
              {kFtpType, kTypeFTP, Silent, Stored},
              {kUserName, QString(), Announced, Stored},
              {kHost, QString(), Silent, Stored},
              {kPort, QString(), Silent, Stored},
              {kPath, QString(), Silent, Stored},
              {kStorePasswordInKeychain, false, Announced, Stored},
              {kImageEmbedCode, QString(), Silent, Stored},
              {kVideoEmbedCode, QString(), Silent, Stored},
          },
      .make = &FTPProfile::make,
      .makeDefault = &FTPProfile::defaultProfile,
      .makeSetupPane = &makeFTPSetupPane,
      .successToast = ftpSuccessToast(),
  };
  return profileClass;
}

Profile::Ptr FTPProfile::defaultProfile() {
  // The default keeps the password in the keyring, although the class's setting default for that
  // key is false.
  return std::make_shared<FTPProfile>(QVariantMap{{kFtpType, kTypeFTP},
                                                  {kHost, QString()},
                                                  {kPort, QStringLiteral("21")},
                                                  {kPath, QString()},
                                                  {kUserName, QString()},
                                                  {kStorePasswordInKeychain, true},
                                                  {kIsEmbed, false}});
}

Profile::Ptr FTPProfile::make(const QVariantMap &dictionary) {
  QVariantMap read = dictionary;
  Type type = typeFromText(dictionary.value(kFtpType));
  // Example: {connectionKitType: 2} with no ftpType gives SFTP and is stored back as "Secure FTP".
  if (type == Type::Undefined) type = typeFromText(dictionary.value(kLegacyConnectionKitType));
  if (type == Type::Undefined) type = Type::FTP;
  read.insert(kFtpType, textForType(type));
  read.remove(kLegacyConnectionKitType);
  return std::make_shared<FTPProfile>(read);
}

FTPProfile::Type FTPProfile::typeFromText(const QVariant &value) {
  // A string never reaches the number path, so the text "2" gives Undefined, as does any text
  // other than the two names.
  if (value.typeId() == QMetaType::QString) {
    if (value.toString() == kTypeFTP) return Type::FTP;
    if (value.toString() == kTypeSFTP) return Type::SFTP;
    return Type::Undefined;
  }
  // Older files may hold the number.
  bool isNumber = false;
  const int number = value.toInt(&isNumber);
  // Only 1 and 2 map to a type; 0 or any other number is Undefined.
  if (isNumber && (number == 1 || number == 2)) return Type(number);
  return Type::Undefined;
}

QString FTPProfile::textForType(Type type) {
  switch (type) {
    case Type::FTP:
      return kTypeFTP;
    case Type::SFTP:
      return kTypeSFTP;
    case Type::Undefined:
      break;
  }
  // Reached for Undefined and for any value outside the enum's cases.
  return kTypeUndefined;
}

FTPProfile::Type FTPProfile::ftpType() const { return typeFromText(text(kFtpType)); }

void FTPProfile::setFtpType(Type type) { setValue(kFtpType, textForType(type)); }

void FTPProfile::setUserName(const QString &userName) {
  // A null name leaves the stored one; an empty but non-null name is still written.
  if (userName.isNull()) return;
  // The predicate tells setValue when the current value counts as equal, so "Bob" set over "bob"
  // keeps "bob".
  setValue(kUserName, userName, [&](const QVariant &current) {
    return current.toString().compare(userName, Qt::CaseInsensitive) == 0;
  });
}

unsigned FTPProfile::portNumber() const {
  bool ok = false;
  // Spaces around the port are trimmed first: " 2121 " gives 2121, while "21a" or an empty port
  // gives 0.
  const uint number = port().trimmed().toUInt(&ok);
  return ok ? number : 0;
}

}  // namespace vesk
