#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

#include "destinations/hostoraaccount/HostoraLoginKeys.h"

namespace vesk {

// The account window without its widgets: the mode (create an account, log in, none), what the
// user typed in each form, the validation codes of the visible fields and the result the window
// hands back. The window binds its fields and buttons to it. GUI thread (the window's).
class HostoraAccountForm {
 public:
  HostoraAccountMode mode() const { return mMode; }
  // Create for 0, log in for 1, no account for anything else.
  void setAccountMode(int mode);
  // "Create", "Login" or "Quit".
  QString finishButtonTitle() const;
  // A radio button with that tag was chosen: a different mode clears every code and switches.
  // True when the mode changed.
  bool chooseAccountMode(int tag);

  // The bound fields: each stores the text and, but for the log-in password, checks it.
  void setEmailAddressForCreate(const QString &email);
  void setDisplayNameForCreate(const QString &name);
  void setPasswordForCreate(const QString &password);
  void setEmailAddressForLogin(const QString &email);
  // Not checked: the service judges a log-in password.
  void setPasswordForLogin(const QString &password) { mPasswordForLogin = password; }
  QString emailAddressForLogin() const { return mEmailAddressForLogin; }
  QString passwordForLogin() const { return mPasswordForLogin; }

  bool storePasswordInKeychain() const { return mStorePasswordInKeychain; }
  void setStorePasswordInKeychain(bool store) { mStorePasswordInKeychain = store; }
  void setCountryCodeSelection(int index) { mCountryCodeSelection = index; }

  int emailValidation() const { return mEmailValidation; }
  int nameValidation() const { return mNameValidation; }
  int passwordValidation() const { return mPasswordValidation; }
  void resetValidations();
  // Checks every field of the current mode's form.
  void validateAllVisibleFields();
  // The finish button: true when the window's modal run ends (its form is valid, or there is no
  // form).
  bool finish();

  // The window opens with the info's keychain choice (on without info), its e-mail and password in
  // the log-in form.
  void prepareWithInfo(const std::optional<QVariantMap> &info);
  // The result: the mode and keychain choice, the current form's values ("" for empty fields) and,
  // unless there is no account, whether the user asked to retry without Internet.
  QVariantMap processWindowResults(bool noInternet) const;

 private:
  HostoraAccountMode mMode = HostoraAccountMode::Create;
  QString mEmailAddressForCreate;
  QString mDisplayNameForCreate;
  QString mPasswordForCreate;
  QString mEmailAddressForLogin;
  QString mPasswordForLogin;
  bool mStorePasswordInKeychain = true;
  int mCountryCodeSelection = -1;
  int mEmailValidation = 0;
  int mNameValidation = 0;
  int mPasswordValidation = 0;
};

}  // namespace vesk
