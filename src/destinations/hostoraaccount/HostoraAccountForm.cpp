/*
 * Keeps the account window's state apart from its widgets: the current mode, the text of the
 * create and log-in forms, and one validation code per field kind, where 0 means valid. The
 * setters store text and check it at once, while finish() checks the current mode's form again
 * before deciding whether the modal run may end. prepareWithInfo() fills the form from a stored
 * account map, and processWindowResults() turns the form back into a map for the caller.
 */
#include "destinations/hostoraaccount/HostoraAccountForm.h"

#include "core/Localization.h"
#include "destinations/hostoraaccount/HostoraAccountValidation.h"

namespace vesk {

using namespace HostoraAccountValidation;

void HostoraAccountForm::setAccountMode(int mode) {
  switch (mode) {
    case 0:
      mMode = HostoraAccountMode::Create;
      break;
    case 1:
      mMode = HostoraAccountMode::LogIn;
      break;
    default:
      mMode = HostoraAccountMode::NoAccount;
      break;
  }
}

// NoAccount falls out of the switch to the shared "Quit" title at the end.
QString HostoraAccountForm::finishButtonTitle() const {
  switch (mMode) {
    case HostoraAccountMode::LogIn:
      return localizedString("Login", "Hostora");
    case HostoraAccountMode::Create:
      return localizedString("Create", "Hostora");
    case HostoraAccountMode::NoAccount:
      break;
  }
  return localizedString("Quit", "Hostora");
}

bool HostoraAccountForm::chooseAccountMode(int tag) {
  // The tag is compared with the enum's integer value. Choosing the radio button that is already
  // on keeps the codes the user sees.
  if (tag == static_cast<int>(mMode)) return false;
  resetValidations();
  setAccountMode(tag);
  return true;
}

void HostoraAccountForm::setEmailAddressForCreate(const QString &email) {
  mEmailAddressForCreate = email;
  // The create and log-in e-mail fields share one code, so whichever field was set last decides
  // it.
  mEmailValidation = validateEmailAddress(email);
}

void HostoraAccountForm::setDisplayNameForCreate(const QString &name) {
  mDisplayNameForCreate = name;
  mNameValidation = validateDisplayName(name);
}

void HostoraAccountForm::setPasswordForCreate(const QString &password) {
  mPasswordForCreate = password;
  // The password is checked against the display name as it stands now. A later name change is only
  // taken into account by validateAllVisibleFields().
  mPasswordValidation = validatePassword(password, mDisplayNameForCreate);
}

void HostoraAccountForm::setEmailAddressForLogin(const QString &email) {
  mEmailAddressForLogin = email;
  mEmailValidation = validateEmailAddress(email);
}

void HostoraAccountForm::resetValidations() {
  mEmailValidation = 0;
  mNameValidation = 0;
  mPasswordValidation = 0;
}

void HostoraAccountForm::validateAllVisibleFields() {
  switch (mMode) {
    // No password check here: the log-in password keeps its current code, which is 0 after a mode
    // change.
    case HostoraAccountMode::LogIn:
      mEmailValidation = validateEmailAddress(mEmailAddressForLogin);
      break;
    case HostoraAccountMode::Create:
      mEmailValidation = validateEmailAddress(mEmailAddressForCreate);
      mNameValidation = validateDisplayName(mDisplayNameForCreate);
      mPasswordValidation = validatePassword(mPasswordForCreate, mDisplayNameForCreate);
      break;
    case HostoraAccountMode::NoAccount:
      break;
  }
}

bool HostoraAccountForm::finish() {
  // Checks again first, so the result reflects the current text even for fields no setter has
  // touched.
  validateAllVisibleFields();
  switch (mMode) {
    case HostoraAccountMode::LogIn:
      return mEmailValidation == 0 && mPasswordValidation == 0;
    case HostoraAccountMode::Create:
      return mEmailValidation == 0 && mNameValidation == 0 && mPasswordValidation == 0;
    case HostoraAccountMode::NoAccount:
      break;
  }
  // With no account there is no form, so the run may always end.
  return true;
}

void HostoraAccountForm::prepareWithInfo(const std::optional<QVariantMap> &info) {
  // The keychain option is on when there is no info, and also when the info lacks the key.
  mStorePasswordInKeychain =
      !info || info->value(kHostoraLoginKeys_StorePasswordInKeychain, true).toBool();
  if (!info) return;
  const QString email = info->value(kHostoraLoginKeys_EmailAddress).toString();
  // Empty values leave what the form already holds.
  if (!email.isEmpty()) mEmailAddressForLogin = email;
  const QString password = info->value(kHostoraLoginKeys_Password).toString();
  if (!password.isEmpty()) mPasswordForLogin = password;
}

QVariantMap HostoraAccountForm::processWindowResults(bool noInternet) const {
  QVariantMap result{{kHostoraLoginKeys_AccountMode, static_cast<int>(mMode)},
                     {kHostoraLoginKeys_StorePasswordInKeychain, mStorePasswordInKeychain}};
  switch (mMode) {
    case HostoraAccountMode::LogIn:
      result.insert(kHostoraLoginKeys_EmailAddress, mEmailAddressForLogin);
      result.insert(kHostoraLoginKeys_Password, mPasswordForLogin);
      break;
    case HostoraAccountMode::Create:
      result.insert(kHostoraLoginKeys_EmailAddress, mEmailAddressForCreate);
      result.insert(kHostoraLoginKeys_UserName, mDisplayNameForCreate);
      result.insert(kHostoraLoginKeys_Password, mPasswordForCreate);
      // The selection stays -1 while no country has been chosen.
      result.insert(kHostoraLoginKeys_CountryCode, mCountryCodeSelection);
      break;
    case HostoraAccountMode::NoAccount:
      // Without an account the map carries no no-Internet entry.
      return result;
  }
  result.insert(kHostoraLoginKeys_NoInternetAvailable, noInternet);
  return result;
}

}  // namespace vesk
