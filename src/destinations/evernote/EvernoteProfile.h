#pragma once

#include "sharing/Profile.h"

namespace vesk {

// The settings of one Evernote button: the account's user name, whether its password lives in the
// keyring, and the notebook new notes go to. Its share handler is EvernoteShareHandler, beside it;
// its setup pane EvernoteProfileViewController.
class EvernoteProfile : public Profile {
 public:
  static inline const QString kUserName = QStringLiteral("userName");
  static inline const QString kShouldStorePasswordInKeychain =
      QStringLiteral("shouldStorePasswordInKeychain");
  static inline const QString kNotebook = QStringLiteral("notebook");
  // What a successful share leaves on the clipboard.
  static inline const QString kClipboardText = QStringLiteral("Evernote!");

  explicit EvernoteProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  // "everNoteProfile": images only, the clipboard text as result, the "YouTubeLogin" sign-in
  // window, the setup pane.
  static const ProfileClass &staticProfileClass();
  // No user name, no keyring, no notebook.
  static Profile::Ptr defaultProfile();

  // {"clipboardContents": "Evernote!"} whatever the capture.
  QVariantMap generateResultTypeDictionary(const CaptureInfo &capture) const override;

  QString userName() const { return text(kUserName); }
  // Keeps the stored name when the new one differs only in case (the same account).
  void setUserName(const QString &name) { setTextIgnoringCase(kUserName, name); }
  bool shouldStorePasswordInKeychain() const { return flag(kShouldStorePasswordInKeychain); }
  void setShouldStorePasswordInKeychain(bool store) {
    setValue(kShouldStorePasswordInKeychain, store);
  }
  QString notebook() const { return text(kNotebook); }
  void setNotebook(const QString &notebook) { setValue(kNotebook, notebook); }
};

}  // namespace vesk
