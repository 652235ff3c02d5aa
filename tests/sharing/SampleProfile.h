/*
 * Declares the two sample profiles. Each passes a static ProfileClass descriptor and a dictionary
 * to the Profile base, which reads the values according to the descriptor's settings list. The
 * typed getters and setters only forward a key to Profile's text, flag, dictionary, data and
 * setValue. Each descriptor is built once, on first use, and every instance of its class shares
 * it.
 */
#pragma once

#include "sharing/Profile.h"

namespace vesk::test {

// Destinations that exist only in the tests of the sharing core, which includes no real one: a
// local one with a folder (announced), a flag (silent), a dictionary, data and a secret kept in
// memory, and one that
// needs the Internet. Both leave the capture's url on the clipboard.
class SampleProfile : public Profile {
 public:
  // These names are both the setting names in the descriptor and the keys in the stored
  // dictionary.
  static inline const QString kFolder = QStringLiteral("folder");
  static inline const QString kFlag = QStringLiteral("flag");
  static inline const QString kSecret = QStringLiteral("secret");
  static inline const QString kUser = QStringLiteral("user");
  static inline const QString kIcon = QStringLiteral("icon");

  // With no dictionary, every setting takes its default from the descriptor.
  explicit SampleProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  // A function-local static is initialized once, even with concurrent first calls, and is returned
  // by reference, so every instance refers to the same descriptor.
  static const ProfileClass &staticProfileClass() {
    using enum SettingChange;
    using enum SettingStorage;
    static const ProfileClass profileClass{
        .className = QStringLiteral("SampleProfile"),
        .serializationKey = QStringLiteral("smpProfile"),
        .profileName = QStringLiteral("Sample"),
        .shareHandlerName = QStringLiteral("SampleShareHandler"),
        .defaultIconPath = QStringLiteral("SampleShareHandlerIcon"),
        .defaultButtonIconPath = QStringLiteral("bSample"),
        .supportsFileTypes = FileTypes::All,
        .resultType = ResultTypeKind::ClipboardString,
        .requiresInternetAccess = false,
        .settings =
            {
                {kFolder, QString(), Announced, Stored},
                {kFlag, true, Silent, Stored},
                {kSecret, QString(), Silent, MemoryOnly},
                {kUser, QVariantMap(), Announced, Stored},
                {kIcon, QByteArray(), Announced, Stored},
            },
        .make = [](const QVariantMap &d) { return std::make_shared<SampleProfile>(d); },
        .makeDefault = &SampleProfile::defaultProfile,
    };
    return profileClass;
  }
  static Profile::Ptr defaultProfile() {
    // The tilde is stored as written, and nothing here expands it.
    return std::make_shared<SampleProfile>(QVariantMap{{kFolder, QStringLiteral("~/Samples")}});
  }

  QString folder() const { return text(kFolder); }
  void setFolder(const QString &folder) { setValue(kFolder, folder); }
  // Qualified because this flag() hides the base class's flag(key).
  bool flag() const { return Profile::flag(kFlag); }
  void setFlag(bool on) { setValue(kFlag, on); }
  QString secret() const { return text(kSecret); }
  void setSecret(const QString &secret) { setValue(kSecret, secret); }
  QVariantMap user() const { return dictionary(kUser); }
  void setUser(const QVariantMap &user) { setValue(kUser, user); }
  QByteArray icon() const { return data(kIcon); }
  void setIcon(const QByteArray &icon) { setValue(kIcon, icon); }
};

// Has no settings of its own, accepts only image captures and requires Internet access, which lets
// tests tell it apart from SampleProfile.
class OnlineSampleProfile : public Profile {
 public:
  explicit OnlineSampleProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  static const ProfileClass &staticProfileClass() {
    static const ProfileClass profileClass{
        .className = QStringLiteral("OnlineSampleProfile"),
        .serializationKey = QStringLiteral("onlineProfile"),
        .profileName = QStringLiteral("Online"),
        .shareHandlerName = QStringLiteral("OnlineShareHandler"),
        .defaultIconPath = QStringLiteral("OnlineShareHandlerIcon"),
        .defaultButtonIconPath = QStringLiteral("bOnline"),
        .supportsFileTypes = FileTypes::Image,
        .resultType = ResultTypeKind::ClipboardString,
        .requiresInternetAccess = true,
        .settings = {},
        .make = [](const QVariantMap &d) { return std::make_shared<OnlineSampleProfile>(d); },
        .makeDefault = [] { return std::make_shared<OnlineSampleProfile>(); },
    };
    return profileClass;
  }
  // Delegates to the descriptor's makeDefault, which gives an OnlineSampleProfile with an empty
  // dictionary.
  static Profile::Ptr defaultProfile() { return staticProfileClass().makeDefault(); }
};

}  // namespace vesk::test
