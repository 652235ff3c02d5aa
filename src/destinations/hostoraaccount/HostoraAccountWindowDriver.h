#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace vesk {

// Who the account window is shown to, which decides its ways out.
enum class HostoraAccountUse {
  FirstLaunch,  // the first start: no Cancel; no Internet may be skipped
  SignIn,       // a sign-in asked for by a share, a setup pane or the launcher
};

// What the sign-in flow asks of the account window. The application's driver runs the window on
// the GUI thread while the calling thread waits; tests script it. Every call but abort() is made
// on the sign-in flow's thread.
class HostoraAccountWindowDriver {
 public:
  virtual ~HostoraAccountWindowDriver() = default;

  // Makes the window, in create mode or log-in mode.
  virtual void setup(bool createMode, HostoraAccountUse use) = 0;
  // The names of the country pop-up.
  virtual void setCountryNames(const QStringList &names) = 0;
  // Shows the window at once, prefilled from `info`, before the flow first asks the service whether
  // it answers (which may take as long as the service's time-out); run() takes it over.
  virtual void present(const std::optional<QVariantMap> &info) = 0;
  // Runs the window modally, prefilled from `info`, with the no-Internet sheet over it when the
  // service cannot be reached, ending a busy spell as the run begins; the window's result (see
  // HostoraAccountForm::processWindowResults), or nothing when the window was ended from outside
  // (abort(), the application quitting, the window destroyed).
  virtual std::optional<QVariantMap> run(const std::optional<QVariantMap> &info,
                                         bool serviceReachable) = 0;
  // Switches the window to log-in mode with that e-mail (an account was made, the sign-in failed).
  virtual void switchToLogIn(const QString &email) = 0;
  // A warning with one "OK" button over the window; returns when it is dismissed.
  virtual void showAlert(const QString &message, const QString &informativeText) = 0;
  // While the flow talks to the service: the window is disabled and shows a busy sign.
  virtual void setBusy(bool busy) = 0;
  // Closes the window (storing the usage-data choice when it was asked).
  virtual void close() = 0;
  // Any thread: ends a run in progress with no result, and every later run at once.
  virtual void abort() = 0;

  // The introduction of the first start: shown at once; `done` runs on the GUI thread when the
  // user skips it.
  virtual void beginIntroTutorial(std::function<void()> done) = 0;
  // Turns the introduction's window into the account window.
  virtual void shrinkWindowAfterTutorial() = 0;
};

}  // namespace vesk
