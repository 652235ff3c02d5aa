#pragma once

#include "sharing/Profile.h"

namespace vesk::test {

// Destinations that exist only in the tests of the sharing core, which includes no real one: a
// local one with a folder and a flag, and one that needs the Internet. Both leave the capture's url
// on the clipboard.
class SampleProfile : public Profile {
 public:
  static inline const QString kFolder = QStringLiteral("folder");
  static inline const QString kFlag = QStringLiteral("flag");

  explicit SampleProfile(const QVariantMap &dictionary = {})
      : Profile(dictionary),
        mFolder(dictionary.value(kFolder).toString()),
        mFlag(dictionary.value(kFlag).toBool()) {}

  static const ProfileClass &staticProfileClass() {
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
    };
    return profileClass;
  }
  static Profile::Ptr defaultProfile() {
    return std::make_shared<SampleProfile>(QVariantMap{{kFolder, QStringLiteral("~/Samples")}});
  }

  const ProfileClass &profileClass() const override { return staticProfileClass(); }
  QVariantMap serializeToDictionary() const override {
    QVariantMap dictionary = Profile::serializeToDictionary();
    std::lock_guard lock(mMutex);
    if (!mFolder.isNull()) dictionary.insert(kFolder, mFolder);
    dictionary.insert(kFlag, mFlag);
    return dictionary;
  }
  Profile::Ptr copy() const override {
    return std::make_shared<SampleProfile>(serializeToDictionary());
  }
  bool isEqual(const Profile &other) const override {
    if (!Profile::isEqual(other)) return false;
    const auto &sample = static_cast<const SampleProfile &>(other);
    return folder() == sample.folder() && flag() == sample.flag();
  }

  QString folder() const {
    std::lock_guard lock(mMutex);
    return mFolder;
  }
  void setFolder(const QString &folder) {
    {
      std::lock_guard lock(mMutex);
      mFolder = folder;
    }
    profileUpdated();
  }
  bool flag() const {
    std::lock_guard lock(mMutex);
    return mFlag;
  }

 private:
  QString mFolder;
  bool mFlag = false;
};

class OnlineSampleProfile : public Profile {
 public:
  explicit OnlineSampleProfile(const QVariantMap &dictionary = {}) : Profile(dictionary) {}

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
    };
    return profileClass;
  }
  static Profile::Ptr defaultProfile() { return std::make_shared<OnlineSampleProfile>(); }

  const ProfileClass &profileClass() const override { return staticProfileClass(); }
  Profile::Ptr copy() const override {
    return std::make_shared<OnlineSampleProfile>(serializeToDictionary());
  }
};

}  // namespace vesk::test
