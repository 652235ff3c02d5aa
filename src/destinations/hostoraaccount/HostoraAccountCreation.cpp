// Account creation of the sign-in flow: make the account, activate it and sign it in once.
#include "core/Localization.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "hosting/HostoraErrorCode.h"
#include "hosting/HostoraOMatic.h"
#include "hosting/HostoraProxy.h"
#include "log/HVLog.h"

namespace vesk {

namespace {

constexpr const char *kTable = "Hostora";
// The account level the program's accounts are made with.
const QString kAccountLevel = QStringLiteral("4");

// The explanation of a refused creation: the service's message, or our own text for the codes
// whose meaning we know.
QString creationFailureText(const RESTError &error, const QString &userName, const QString &email) {
  using namespace HostoraErrorCode;
  switch (error.code) {
    case RESTError::kRequestFailed:
      return localizedString("You must be connected to the internet to create a Hostora account",
                             kTable);
    case kEmailInUse:
      // The address is inserted, never used as a format.
      return localizedString("The email address %@ is already in use.", kTable)
          .replace(QStringLiteral("%@"), email);
    case kInvalidEmail:
      return localizedString("Please enter a valid email address", kTable);
    case kDisplayNameInUse:
      return localizedString("The display name %@ is already in use.", kTable)
          .replace(QStringLiteral("%@"), userName);
    case kInvalidDisplayName:
      return localizedString(
          "Invalid display name.  A valid display name is between 5 and 20 characters, starts "
          "with a letter, does not include spaces, and is made up of letters, numbers, and the "
          "following symbols: period (.), hyphen (-),  underscore (_).",
          kTable);
    case kPasswordTooWeak:
      return localizedString("Password not valid.  Please select a stronger password.", kTable);
    default:
      return error.msg.isNull() ? QString() : error.msg;
  }
}

}  // namespace

std::expected<void, HostoraLoginHandler::AccountCreationFailure>
HostoraLoginHandler::createAccountWithUserName(const QString &userName, const QString &email,
                                                const QString &password, const QString &country) {
  const QString alert = localizedString("Unable to create a Hostora account", kTable);
  const std::unique_ptr<HostoraProxy> proxy = HostoraOMatic().hostoraProxyWithAuthCode({});
  const HostoraResult<QString> created =
      proxy->createAccount(userName, email, password, country, {}, kAccountLevel);
  if (!created) {
    HVLogWithPrefix(LogCategory::Sharing, "Hostora account not created: code %d",
                    created.error().code);
    return std::unexpected(
        AccountCreationFailure{alert, creationFailureText(created.error(), userName, email),
                               created.error().transfer.noAnswer()});
  }
  const HostoraResult<QString> activateCode = proxy->createActivateCodeForUserName(userName);
  const HostoraResult<bool> activated =
      activateCode ? proxy->activateUserName(userName, *activateCode)
                   : HostoraResult<bool>(std::unexpected(activateCode.error()));
  if (!activated || !*activated) {
    // The account itself stays out of the log.
    HVLogWithPrefix(LogCategory::Sharing, "Hostora account made but not activated");
    return std::unexpected(AccountCreationFailure{alert, proxy->errorString()});
  }
  // Neither answer changes the outcome: the account exists and is active.
  (void)proxy->sendActivateEmailForUser(userName);
  (void)proxy->authenticateUser(userName, password);
  return {};
}

}  // namespace vesk
