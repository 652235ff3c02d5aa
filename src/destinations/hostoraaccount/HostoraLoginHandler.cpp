#include "destinations/hostoraaccount/HostoraLoginHandler.h"

#include <mutex>

#include "destinations/hostoraaccount/HostoraAccountDriver.h"
#include "destinations/hostoraaccount/HostoraLoginKeys.h"
#include "hosting/HostoraOMatic.h"
#include "hosting/HostoraOMaticError.h"
#include "hosting/MasterHostoraInfo.h"
#include "log/HVLog.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ReachabilityChecker.h"

namespace vesk {

namespace {

std::mutex gCountryMutex;
std::optional<QVariantList> gCountryList;  // guarded by gCountryMutex

// One value of each country, the first of `keys` it has. The service gives a country as
// <country code="FR">France</country>: its code an attribute, its name the element's text (kept
// under the element's own name).
QStringList countryValues(const QStringList &keys) {
  QStringList values;
  for (const QVariant &country : HostoraLoginHandler::countryList().value_or(QVariantList())) {
    const QVariantMap entry = country.toMap();
    QString value;
    for (const QString &key : keys)
      if (entry.contains(key)) {
        value = entry.value(key).toString();
        break;
      }
    values.append(value);
  }
  return values;
}

QVariantMap withoutPassword(QVariantMap result) {
  result.remove(kHostoraLoginKeys_Password);
  return result;
}

}  // namespace

HostoraLoginHandler::HostoraLoginHandler(std::shared_ptr<HostoraAccountWindowDriver> window)
    : mWindow(window ? std::move(window) : std::make_shared<HostoraAccountDriver>()),
      mAbortAtThreadStop(HostoraOMatic::ThreadStopScope::current(), [this] { abort(); }) {}

HostoraLoginHandler::~HostoraLoginHandler() = default;

// --- Countries -----------------------------------------------------------------------------------

std::optional<QVariantList> HostoraLoginHandler::countryList() {
  const auto list = fetchCountryList();
  if (!list) return std::nullopt;
  return *list;
}

std::expected<QVariantList, HostoraOMaticError> HostoraLoginHandler::fetchCountryList() {
  {
    std::lock_guard lock(gCountryMutex);
    if (gCountryList) return *gCountryList;
  }
  // Fetched without the lock; a second caller at the same moment fetches too.
  auto fetched = HostoraOMatic().countryList();
  if (!fetched) return fetched;
  if (fetched->isEmpty()) return std::unexpected(HostoraOMaticError::errorForErrorCode(0));
  std::lock_guard lock(gCountryMutex);
  gCountryList = *fetched;
  return fetched;
}

QStringList HostoraLoginHandler::countryNames() {
  return countryValues({QStringLiteral("name"), QStringLiteral("country")});
}

QStringList HostoraLoginHandler::countryCodes() { return countryValues({QStringLiteral("code")}); }

void HostoraLoginHandler::forgetCountryList() {
  std::lock_guard lock(gCountryMutex);
  gCountryList.reset();
}

// --- The window ----------------------------------------------------------------------------------

void HostoraLoginHandler::setupHostoraAccountWindow(bool createMode, HostoraAccountUse use) {
  mUse = use;
  mWindow->setup(createMode, use);
}

void HostoraLoginHandler::closeHostoraAccountWindow() { mWindow->close(); }

void HostoraLoginHandler::abort() {
  mAborted = true;
  mWindow->abort();
}

bool HostoraLoginHandler::serviceAnswers() {
  if (!isConnected()) return false;
  const auto countries = fetchCountryList();
  if (countries) {
    mWindow->setCountryNames(countryNames());
    return true;
  }
  // A host that resolves but does not answer (no route out, a portal's page) is not reachable
  // either; a service that answers with a refusal is.
  return !countries.error().unreachable();
}

std::optional<QVariantMap> HostoraLoginHandler::runHostoraAccountWindowWithInfo(
    const std::optional<QVariantMap> &given) {
  std::optional<QVariantMap> info = given;
  mUserChoseNoAccount = false;
  bool lastCallAnswered = true;
  // The window shows at once, greyed, rather than after a service that does not answer gave up.
  mWindow->setBusy(true);
  mWindow->present(info);
  for (;;) {
    if (mAborted) return std::nullopt;
    mWindow->setBusy(true);
    // After a call the service did not answer, the window says so again rather than the form
    // failing the same way.
    const bool reachable = lastCallAnswered && serviceAnswers();
    // The run takes the window out of its busy spell itself, so nothing pressed in between is lost.
    const std::optional<QVariantMap> result = mWindow->run(info, reachable);
    if (!result) return std::nullopt;
    lastCallAnswered = true;
    if (result->value(kHostoraLoginKeys_NoInternetAvailable).toBool()) continue;
    Outcome outcome;
    const int mode = result->value(kHostoraLoginKeys_AccountMode).toInt();
    if (mode != static_cast<int>(HostoraAccountMode::Create) &&
        mode != static_cast<int>(HostoraAccountMode::LogIn)) {
      mUserChoseNoAccount = true;
      return std::nullopt;
    }
    mWindow->setBusy(true);
    // Still greyed after it: the window closes, or the next run gives it back to the user.
    outcome = mode == static_cast<int>(HostoraAccountMode::Create) ? createAccount(*result)
                                                                    : logIn(*result);
    if (outcome.result) return outcome.result;
    lastCallAnswered = !outcome.noAnswer;
    info = outcome.retryInfo;
  }
}

HostoraLoginHandler::Outcome HostoraLoginHandler::createAccount(QVariantMap result) {
  const QString email = result.value(kHostoraLoginKeys_EmailAddress).toString();
  const QString password = result.value(kHostoraLoginKeys_Password).toString();
  const QString userName = result.value(kHostoraLoginKeys_UserName).toString();
  // The country pop-up is only in the create form; an index outside the list chooses none.
  const QStringList codes = countryCodes();
  const int index = result.value(kHostoraLoginKeys_CountryCode, -1).toInt();
  // Empty, not null: a null value would end the call's parameter list before the password.
  const QString country =
      index >= 0 && index < codes.size() ? codes[index] : QString(QLatin1String(""));

  const auto created =
      createAccountWithUserName(userName, email, password, country);
  if (!created) {
    // Unanswered, the no-Internet sheet that follows says it and offers the ways on.
    if (created.error().noAnswer) return {std::nullopt, result, true};
    alert(created.error().alertMessage, created.error().infoMessage);
    return {std::nullopt, result};
  }
  const auto code = HostoraOMatic().authCodeFromEmailAddress(email, password);
  if (!code || code->isEmpty()) {
    // The account exists now: the way on is to sign in to it, not to make it again.
    const HostoraOMaticError error =
        code ? HostoraOMaticError::signInError(HostoraOMaticError::errorForErrorCode(0))
             : code.error();
    HVLogWithPrefix(LogCategory::Sharing, "Hostora: new account made, sign-in failed (code %d)",
                    error.code);
    alert(error.localizedDescription, error.localizedRecoverySuggestion);
    mWindow->switchToLogIn(email);
    return {std::nullopt, QVariantMap{{kHostoraLoginKeys_EmailAddress, email},
                                      {kHostoraLoginKeys_StorePasswordInKeychain,
                                       result.value(kHostoraLoginKeys_StorePasswordInKeychain)}}};
  }
  result.insert(kHostoraLoginKeys_AuthCode, *code);
  if (result.value(kHostoraLoginKeys_StorePasswordInKeychain).toBool()) savePassword(email, password);
  return {withoutPassword(result), std::nullopt};
}

HostoraLoginHandler::Outcome HostoraLoginHandler::logIn(QVariantMap result) {
  const QString email = result.value(kHostoraLoginKeys_EmailAddress).toString();
  const QString password = result.value(kHostoraLoginKeys_Password).toString();
  HostoraOMatic facade;
  const auto code = facade.authCodeFromEmailAddress(email, password);
  if (!code || code->isEmpty()) {
    // A reply with neither a code nor an error is a failure too, told as a failed log-in.
    const HostoraOMaticError error =
        code ? HostoraOMaticError::signInError(HostoraOMaticError::errorForErrorCode(0))
             : code.error();
    if (error.unreachable()) return {std::nullopt, result, true};
    alert(error.localizedDescription, error.localizedRecoverySuggestion);
    return {std::nullopt, result};
  }
  if (result.value(kHostoraLoginKeys_StorePasswordInKeychain).toBool()) savePassword(email, password);
  result.insert(kHostoraLoginKeys_AuthCode, *code);
  result.remove(kHostoraLoginKeys_UserName);
  if (const std::optional<QString> userName = facade.userNameFromEmail(email))
    result.insert(kHostoraLoginKeys_UserName, *userName);
  return {withoutPassword(result), std::nullopt};
}

void HostoraLoginHandler::alert(const QString &message, const QString &informativeText) {
  mWindow->setBusy(false);
  mWindow->showAlert(message, informativeText);
}

void HostoraLoginHandler::savePassword(const QString &email, const QString &password) {
  // A keyring that fails only means the password is asked for again next time.
  (void)PasswordKeeper::savePasswordToKeychain(password, {}, email,
                                               kHostoraPasswordShareType);
}

// --- Uses ----------------------------------------------------------------------------------------

void HostoraLoginHandler::showIntroTutorial(TutorialDone done) {
  setupHostoraAccountWindow(true, HostoraAccountUse::FirstLaunch);
  // Weakly held: the window keeps this until the user skips, and the driver owns the window.
  mWindow->beginIntroTutorial(
      [window = std::weak_ptr<HostoraAccountWindowDriver>(mWindow), done = std::move(done)] {
        if (const auto driver = window.lock(); driver && done) done(*driver);
      });
}

std::optional<QVariantMap> HostoraLoginHandler::runAccountWindowForFirstLaunch() {
  const std::optional<QVariantMap> result = runHostoraAccountWindowWithInfo(std::nullopt);
  closeHostoraAccountWindow();
  if (result) MasterHostoraInfo::sharedMasterInfo().setDefaultAccountInfo(*result);
  return result;
}

std::optional<QVariantMap> HostoraLoginHandler::runInLogInMode(const QVariantMap &info) {
  setupHostoraAccountWindow(false);
  const std::optional<QVariantMap> result = runHostoraAccountWindowWithInfo(info);
  closeHostoraAccountWindow();
  return result;
}

std::optional<QString> HostoraLoginHandler::emailAddressByPromptingUserWithDefaultAccount() {
  const QString current = MasterHostoraInfo::sharedMasterInfo().defaultEmailAddress();
  const auto result = runInLogInMode({{kHostoraLoginKeys_EmailAddress, current.isNull() ? QString(QLatin1String("")) : current},
                                      {kHostoraLoginKeys_StorePasswordInKeychain, true}});
  if (!result) return std::nullopt;
  return result->value(kHostoraLoginKeys_EmailAddress).toString();
}

std::optional<QVariantMap> HostoraLoginHandler::loginWithEmailAddress(const QString &email,
                                                                      bool useKeychain) {
  return login(true, true, email, {}, useKeychain);
}

std::optional<QVariantMap> HostoraLoginHandler::login(bool, bool, const QString &email,
                                                      const QString &password, bool) {
  return runInLogInMode({{kHostoraLoginKeys_EmailAddress, email.isNull() ? QString(QLatin1String("")) : email},
                         {kHostoraLoginKeys_Password, password.isNull() ? QString(QLatin1String("")) : password},
                         {kHostoraLoginKeys_StorePasswordInKeychain, true}});
}

std::optional<QString> HostoraLoginHandler::changeDefaultHostoraAccount(
    std::shared_ptr<HostoraAccountWindowDriver> window) {
  HostoraLoginHandler handler(std::move(window));
  const std::optional<QString> chosen = handler.emailAddressByPromptingUserWithDefaultAccount();
  if (!chosen) return std::nullopt;
  MasterHostoraInfo &master = MasterHostoraInfo::sharedMasterInfo();
  if (chosen->compare(master.defaultEmailAddress(), Qt::CaseInsensitive) != 0)
    master.setDefaultEmailAddress(*chosen);
  return chosen;
}

}  // namespace vesk
