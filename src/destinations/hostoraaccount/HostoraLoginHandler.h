#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "destinations/hostoraaccount/HostoraAccountWindowDriver.h"
#include "hosting/HostoraOMaticError.h"

namespace vesk {

// Every sign-in to Hostora and every account creation: runs the account window until it gives a
// usable result, creates the account or signs in through the service, keeps the password in the
// keyring when asked, and returns the login result (kHostoraLoginKeys_*: "authCode",
// "emailAddress", "userName", "storePasswordInKeychain", ...; never the password).
//
// May be used on any thread: the window runs on the GUI thread while the caller waits, the
// service calls run on the caller's thread. A run ends with no result when the user cancels, when
// abort() is called (the share it serves was cancelled), when the application quits, or when the
// stop of the scope the handler was made in (HostoraOMatic::ThreadStopScope: a share, a setup
// pane's or the more ball's worker) is requested: as the service calls of that thread end then, so
// does its window, and the thread that stops it (the GUI thread, about to join it) never waits on a
// step of the window.
class HostoraLoginHandler {
 public:
  // Why an account could not be made: the alert's text and the service's explanation (may be
  // empty); `noAnswer` when nothing came from the service (TransferEnd::noAnswer).
  struct AccountCreationFailure {
    QString alertMessage;
    QString infoMessage;
    bool noAnswer = false;
  };

  // Called with the account window when the first start's introduction ends.
  using TutorialDone = std::function<void(HostoraAccountWindowDriver &window)>;

  // The application's account window unless another driver is given.
  explicit HostoraLoginHandler(std::shared_ptr<HostoraAccountWindowDriver> window = {});
  ~HostoraLoginHandler();
  HostoraLoginHandler(const HostoraLoginHandler &) = delete;
  HostoraLoginHandler &operator=(const HostoraLoginHandler &) = delete;

  // The service's countries ({"name", "code"}), fetched once; a failed fetch is tried again at the
  // next call.
  static std::optional<QVariantList> countryList();
  static QStringList countryNames();
  static QStringList countryCodes();
  static void forgetCountryList();

  void setupHostoraAccountWindow(bool createMode, HostoraAccountUse use = HostoraAccountUse::SignIn);
  void closeHostoraAccountWindow();
  // The sign-in loop with the window as set up.
  std::optional<QVariantMap> runHostoraAccountWindowWithInfo(const std::optional<QVariantMap> &info);

  // First start, GUI thread: shows the introduction in the account window (create mode); `done`
  // is called when the user skips it.
  void showIntroTutorial(TutorialDone done);
  // First start: runs the window prepared by showIntroTutorial(), closes it and makes the result
  // the default account.
  std::optional<QVariantMap> runAccountWindowForFirstLaunch();

  // Log-in mode with the default account's e-mail; the e-mail signed in to, or nothing.
  std::optional<QString> emailAddressByPromptingUserWithDefaultAccount();
  // Log-in mode with the e-mail (keychain box ticked); the login result or nothing.
  std::optional<QVariantMap> loginWithEmailAddress(const QString &email, bool useKeychain);
  // The same with a password to start from. The two flags and the keychain flag leave the window
  // as it is: the e-mail stays editable, the keychain box starts ticked.
  std::optional<QVariantMap> login(bool allowEmailEditing, bool allowEmailChange,
                                   const QString &email, const QString &password,
                                   bool useKeychain);
  // Lets the user choose the default account; the chosen e-mail, or nothing when they gave up.
  // An address equal to the current one but for letter case keeps the default as it was.
  static std::optional<QString> changeDefaultHostoraAccount(
      std::shared_ptr<HostoraAccountWindowDriver> window = {});

  // Makes and activates an account, then signs it in once. Blocking service calls.
  static std::expected<void, AccountCreationFailure> createAccountWithUserName(
      const QString &userName, const QString &email, const QString &password,
      const QString &country);

  // Any thread: ends the window's run with no result.
  void abort();
  // The last run ended without an account because the user chose so (Cancel, or Skip on the first
  // start), not because it was ended from outside.
  bool userChoseNoAccount() const { return mUserChoseNoAccount; }

 private:
  std::optional<QVariantMap> runInLogInMode(const QVariantMap &info);
  // One pass of the loop on the window's result: the login result, or the info to run the window
  // again with.
  struct Outcome {
    std::optional<QVariantMap> result;
    std::optional<QVariantMap> retryInfo;
    bool noAnswer = false;  // the service could not be reached (HostoraOMaticError::unreachable)
  };
  // Whether the service can be reached: its host, then (unless fetched before) its country list,
  // which the window is given.
  bool serviceAnswers();
  static std::expected<QVariantList, HostoraOMaticError> fetchCountryList();
  Outcome createAccount(QVariantMap result);
  Outcome logIn(QVariantMap result);
  // The warning over the window, which stops looking busy for it.
  void alert(const QString &message, const QString &informativeText);
  static void savePassword(const QString &email, const QString &password);

  std::shared_ptr<HostoraAccountWindowDriver> mWindow;
  HostoraAccountUse mUse = HostoraAccountUse::SignIn;
  std::atomic<bool> mAborted = false;
  bool mUserChoseNoAccount = false;
  // Last: abort() uses the members above.
  std::stop_callback<std::function<void()>> mAbortAtThreadStop;
};

}  // namespace vesk
