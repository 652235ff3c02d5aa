#include "destinations/youtube/YoutubeProfile.h"

#include "destinations/youtube/YoutubeProfileViewController.h"

namespace vesk {

const ProfileClass &YoutubeProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
  static const ProfileClass profileClass{
      .className = QStringLiteral("YoutubeProfile"),
      .serializationKey = QStringLiteral("ytProfile"),
      .profileName = QStringLiteral("YouTube"),
      .shareHandlerName = QStringLiteral("YoutubeShareHandler"),
      .defaultIconPath = QStringLiteral("YouTubeShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bYouTube"),
      .supportsFileTypes = FileTypes::MPEG4,
      .resultType = ResultTypeKind::ClipboardString,
      .requiresInternetAccess = true,
      .settings =
          {
              {kUserName, QString(), Announced, Stored},
              {kStorePasswordInKeychain, false, Announced, Stored},
          },
      .make =
          [](const QVariantMap &dictionary) {
            return std::make_shared<YoutubeProfile>(dictionary);
          },
      .makeDefault = &YoutubeProfile::defaultProfile,
      .makeSetupPane = [] { return std::make_unique<YoutubeProfileViewController>(); },
      .successToast =
          {
              .title = nullptr,
              .linkDescription = "The link to your video is ready to be pasted. Allow YouTube a "
                                 "few minutes to process the video.",
              .embedDescription = "The embed code to your video is ready to be pasted. Allow "
                                  "YouTube a few minutes to process the video.",
              .linkText = "View your video",
          },
      .loginWindow =
          LoginWindowLayout{
              .name = QStringLiteral("YouTubeLogin"),
              .title = "YouTube Login",
              .mainText = "Enter the password of your YouTube account.",
          },
  };
  return profileClass;
}

Profile::Ptr YoutubeProfile::defaultProfile() {
  return std::make_shared<YoutubeProfile>(QVariantMap{{kStorePasswordInKeychain, true}});
}

void YoutubeProfile::setUserName(const QString &name) {
  if (name.isNull()) return;
  setValue(kUserName, name, [&](const QVariant &current) {
    const QString text = current.toString();
    return !text.isNull() && text.compare(name, Qt::CaseInsensitive) == 0;
  });
}

}  // namespace vesk
