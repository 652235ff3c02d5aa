#include "destinations/hostora/HostoraProfile.h"

#include "capturekit/HVLog.h"
#include "platform/UserDefaults.h"

#include <mutex>

namespace vesk {

namespace {

std::mutex gProviderMutex;
HostoraProfile::DefaultAccountInfoProvider gDefaultAccountInfoProvider;

QString textOrNull(const QVariant &value) {
  return value.isValid() ? value.toString() : QString();
}
}  // namespace

HostoraProfile::HostoraProfile(const QVariantMap &dictionary)
    : Profile(dictionary),
      mUserEmailAddress(textOrNull(dictionary.value(kUserEmailAddress))),
      mDestinationFolder(textOrNull(dictionary.value(kDestinationFolder))),
      mUserName(textOrNull(dictionary.value(kUserName))),
      mStorePasswordInKeychain(dictionary.value(kStorePasswordInKeychain).toBool()),
      mAllowCommenting(dictionary.value(kAllowCommenting).toBool()),
      mEmailCommentingNotifications(dictionary.value(kEmailCommentingNotifications).toBool()),
      mFolderAbleToEmbed(dictionary.value(kFolderAbleToEmbed, true).toBool()) {}

const ProfileClass &HostoraProfile::staticProfileClass() {
  static const ProfileClass profileClass{
      .className = QStringLiteral("HostoraProfile"),
      .serializationKey = QStringLiteral("hrProfile"),
      .profileName = QStringLiteral("Hostora"),
      .shareHandlerName = QStringLiteral("HostoraShareHandler2"),
      .defaultIconPath = QStringLiteral("HostoraShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bShare"),
      .supportsFileTypes = FileTypes::All,
      .resultType = ResultTypeKind::ClipboardString,
      .requiresInternetAccess = true,
  };
  return profileClass;
}

Profile::Ptr HostoraProfile::defaultProfile() {
  auto profile = std::make_shared<HostoraProfile>();
  const QString address = UserDefaults::standard().stringForKey(kMasterHRAccount);
  if (!address.isEmpty()) profile->mUserEmailAddress = address;
  profile->mDestinationFolder = QStringLiteral("Vesk");
  profile->mStorePasswordInKeychain = true;
  profile->mFolderAbleToEmbed = true;
  return profile;
}

void HostoraProfile::setDefaultAccountInfoProvider(DefaultAccountInfoProvider provider) {
  std::lock_guard lock(gProviderMutex);
  gDefaultAccountInfoProvider = std::move(provider);
}

Profile::Ptr HostoraProfile::defaultButtonProfile() {
  auto profile = std::static_pointer_cast<HostoraProfile>(defaultProfile());
  std::optional<QVariantMap> account;
  {
    std::lock_guard lock(gProviderMutex);
    if (gDefaultAccountInfoProvider) account = gDefaultAccountInfoProvider();
  }
  if (!account) {
    HVLogWithPrefix(LogCategory::Sharing, "no default account info");
    return profile;
  }
  profile->setUserEmailAddress(account->value(QStringLiteral("emailAddress")).toString());
  profile->setAuthCode(account->value(QStringLiteral("authCode")).toString());
  profile->setUserName(account->value(QStringLiteral("userName")).toString());
  profile->setStorePasswordInKeychain(
      account->value(QStringLiteral("storePasswordInKeychain")).toLongLong() != 0);
  return profile;
}

QVariantMap HostoraProfile::serializeToDictionary() const {
  QVariantMap dictionary = Profile::serializeToDictionary();
  std::lock_guard lock(mMutex);
  if (!mUserEmailAddress.isNull()) dictionary.insert(kUserEmailAddress, mUserEmailAddress);
  if (!mDestinationFolder.isNull()) dictionary.insert(kDestinationFolder, mDestinationFolder);
  if (!mUserName.isNull()) dictionary.insert(kUserName, mUserName);
  dictionary.insert(kStorePasswordInKeychain, mStorePasswordInKeychain);
  dictionary.insert(kAllowCommenting, mAllowCommenting);
  dictionary.insert(kEmailCommentingNotifications, mEmailCommentingNotifications);
  dictionary.insert(kFolderAbleToEmbed, mFolderAbleToEmbed);
  return dictionary;
}

Profile::Ptr HostoraProfile::copy() const {
  return std::make_shared<HostoraProfile>(serializeToDictionary());
}

bool HostoraProfile::isEqual(const Profile &other) const {
  if (this == &other) return true;
  if (!Profile::isEqual(other)) return false;
  const auto &hosting = static_cast<const HostoraProfile &>(other);
  return userEmailAddress() == hosting.userEmailAddress() &&
         destinationFolder() == hosting.destinationFolder() &&
         userName() == hosting.userName() &&
         storePasswordInKeychain() == hosting.storePasswordInKeychain() &&
         allowCommenting() == hosting.allowCommenting() &&
         emailCommentingNotifications() == hosting.emailCommentingNotifications() &&
         folderAbleToEmbed() == hosting.folderAbleToEmbed();
}

void HostoraProfile::setTextIgnoringCase(QString HostoraProfile::*field, const QString &value) {
  if (value.isNull()) return;
  {
    std::lock_guard lock(mMutex);
    QString &current = this->*field;
    if (!current.isNull() && current.compare(value, Qt::CaseInsensitive) == 0) return;
    current = value;
  }
  profileUpdated();
}

QString HostoraProfile::userEmailAddress() const {
  std::lock_guard lock(mMutex);
  return mUserEmailAddress;
}

void HostoraProfile::setUserEmailAddress(const QString &address) {
  setTextIgnoringCase(&HostoraProfile::mUserEmailAddress, address);
}

QString HostoraProfile::destinationFolder() const {
  std::lock_guard lock(mMutex);
  return mDestinationFolder;
}

void HostoraProfile::setDestinationFolder(const QString &folder) {
  std::lock_guard lock(mMutex);
  mDestinationFolder = folder;
}

QString HostoraProfile::userName() const {
  std::lock_guard lock(mMutex);
  return mUserName;
}

void HostoraProfile::setUserName(const QString &name) {
  setTextIgnoringCase(&HostoraProfile::mUserName, name);
}

QString HostoraProfile::authCode() const {
  std::lock_guard lock(mMutex);
  return mAuthCode;
}

void HostoraProfile::setAuthCode(const QString &code) {
  std::lock_guard lock(mMutex);
  mAuthCode = code;
}

bool HostoraProfile::storePasswordInKeychain() const {
  std::lock_guard lock(mMutex);
  return mStorePasswordInKeychain;
}

void HostoraProfile::setStorePasswordInKeychain(bool store) {
  {
    std::lock_guard lock(mMutex);
    if (mStorePasswordInKeychain == store) return;
    mStorePasswordInKeychain = store;
  }
  profileUpdated();
}

bool HostoraProfile::allowCommenting() const {
  std::lock_guard lock(mMutex);
  return mAllowCommenting;
}

void HostoraProfile::setAllowCommenting(bool allow) {
  std::lock_guard lock(mMutex);
  mAllowCommenting = allow;
}

bool HostoraProfile::emailCommentingNotifications() const {
  std::lock_guard lock(mMutex);
  return mEmailCommentingNotifications;
}

void HostoraProfile::setEmailCommentingNotifications(bool notify) {
  std::lock_guard lock(mMutex);
  mEmailCommentingNotifications = notify;
}

bool HostoraProfile::folderAbleToEmbed() const {
  std::lock_guard lock(mMutex);
  return mFolderAbleToEmbed;
}

void HostoraProfile::setFolderAbleToEmbed(bool able) {
  std::lock_guard lock(mMutex);
  mFolderAbleToEmbed = able;
}

}  // namespace vesk
