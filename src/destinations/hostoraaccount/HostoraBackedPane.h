#pragma once

#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <thread>

#include "sharing/ProfileViewControllerBase.h"

class QMessageBox;
class QPushButton;
class QWidget;

namespace vesk {

class HyperlinkTextField;

// The base of the setup panes of destinations that keep their uploads in a Hostora account
// (Facebook, Twitter): the view, the Hostora account of the button and
// its sign-in, the pane's alerts, and the threads its service calls run on. GUI thread; a call's
// report reaches the pane only while its view lives.
class HostoraBackedPane : public ProfileViewControllerBase {
 public:
  ~HostoraBackedPane() override;

  QWidget *view() override { return mView.get(); }
  // The base checks, the service's own authorisation, then the Hostora account.
  std::expected<void, QStringList> verify() override;

  // The Hostora sign-in's login result (nothing: cancelled), on the GUI thread.
  virtual void hostoraLoginEnded(const std::optional<QVariantMap> &result) = 0;
  const std::optional<QVariantMap> &hostoraAuthInfo() const { return mHostoraAuthInfoDict; }

 protected:
  // `alertName`: the object name of the pane's alerts.
  explicit HostoraBackedPane(QString alertName);

  // A push button titled `title`, its accessible name and tooltip the same.
  static QPushButton *button(const char *title, QWidget *parent);
  // Each of `links` opens the button help page and shows its address as the tooltip.
  static void linkToButtonHelp(std::initializer_list<HyperlinkTextField *> links);

  // Runs `work` on a thread of the pane's; its stop token ends a call in progress.
  void detach(std::function<void(std::stop_token)> work);
  // Stops and joins the running calls (a pane's destructor, before its own parts go).
  void stopCalls();
  void alert(const QString &title, const QString &text);

  // The Hostora account of the button being edited: none without `email`; else signed in as
  // `email` with the code `storedCode` reads from the keyring, or without one, the stored password
  // asked for a code on a thread of the pane's.
  void loadHostoraAccount(const QString &email, const std::function<QString()> &storedCode);
  // Opens the Hostora sign-in for the account; its result comes to hostoraLoginEnded().
  void signInToHostora();
  // The signed-in account's auth code; empty when there is none.
  QString hostoraAuthCode() const;
  // Why the button cannot be made yet for lack of the service's own authorisation; empty when it
  // can.
  virtual QString missingAuthorization() const = 0;

  std::unique_ptr<QWidget> mView;
  std::optional<QVariantMap> mHostoraAuthInfoDict;

 private:
  class Relay;
  std::weak_ptr<Relay> relay();

  QString mAlertName;
  QPointer<QMessageBox> mAlert;
  std::shared_ptr<Relay> mRelay;
  std::list<std::jthread> mCalls;
};

}  // namespace vesk
