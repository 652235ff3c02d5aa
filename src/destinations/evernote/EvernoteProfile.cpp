/*
 * Describes the Evernote profile kind to the sharing framework through one static ProfileClass,
 * built on first use: its keys, names, icons, the file types and result kind it supports, its
 * three stored settings, and the factories for profiles, the default profile and the setup pane.
 * generateResultTypeDictionary gives the same clipboard text for any capture.
 */
#include "destinations/evernote/EvernoteProfile.h"

#include "destinations/evernote/EvernoteDestinationHooks.h"

namespace vesk {

const ProfileClass &EvernoteProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
  // A function-local static: built on the first call, after which every call returns the same
  // object.
  static const ProfileClass profileClass{
      .className = QStringLiteral("EvernoteProfile"),
      .serializationKey = QStringLiteral("everNoteProfile"),
      .profileName = QStringLiteral("Evernote"),
      .shareHandlerName = QStringLiteral("EvernoteShareHandler"),
      .defaultIconPath = QStringLiteral("EvernoteShareHandler"),
      .defaultButtonIconPath = QStringLiteral("bEvernote"),
      .supportsFileTypes = FileTypes::Image,
      .resultType = ResultTypeKind::ClipboardString,
      .requiresInternetAccess = true,
      // A share may change the account (the sign-in window), so both are written back at once.
      .settings =
          {
              {kUserName, QString(), Announced, Stored},
              {kShouldStorePasswordInKeychain, false, Announced, Stored},
              {kNotebook, QString(), Silent, Stored},
          },
      .make =
          [](const QVariantMap &dictionary) {
            // Builds a profile from a saved dictionary; makeDefault builds one from no dictionary.
            return std::make_shared<EvernoteProfile>(dictionary);
          },
      .makeDefault = &EvernoteProfile::defaultProfile,
      .makeSetupPane = &makeEvernoteSetupPane,
      .setupPaneNeedsMoreSharing = true,
      .loginWindow = evernoteLoginWindow(),
  };
  return profileClass;
}

Profile::Ptr EvernoteProfile::defaultProfile() { return std::make_shared<EvernoteProfile>(); }

QVariantMap EvernoteProfile::generateResultTypeDictionary(const CaptureInfo &) const {
  // The capture is ignored: every successful share leaves kClipboardText.
  return {{QStringLiteral("clipboardContents"), kClipboardText}};
}

}  // namespace vesk
