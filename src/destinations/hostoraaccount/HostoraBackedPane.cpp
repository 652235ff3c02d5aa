/*
 * Shared work of panes whose buttons need a Hostora account: titled buttons and help links, the
 * account's auth info, alerts, and service calls on std::jthreads. Threads report only through a
 * Relay that the pane holds the lasting reference to and hands out weakly, so stopCalls()
 * resetting it cuts off reports before the threads are stopped and joined.
 */
#include "destinations/hostoraaccount/HostoraBackedPane.h"

#include <QMessageBox>
#include <QPushButton>

#include "core/Localization.h"
#include "destinations/PaneRelay.h"
#include "destinations/hostoraaccount/HostoraAccountInfo.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "hosting/HostoraOMatic.h"
#include "sharing/RedirectManager.h"
#include "widgets/HyperlinkTextField.h"

namespace vesk {

class HostoraBackedPane::Relay : public PaneRelay<HostoraBackedPane> {
 public:
  using PaneRelay::PaneRelay;
};

HostoraBackedPane::HostoraBackedPane(QString alertName) : mAlertName(std::move(alertName)) {}

HostoraBackedPane::~HostoraBackedPane() { stopCalls(); }

QPushButton *HostoraBackedPane::button(const char *title, QWidget *parent) {
  auto *made = new QPushButton(localizableText(title), parent);
  made->setAccessibleName(made->text());
  made->setToolTip(made->text());
  return made;
}

void HostoraBackedPane::linkToButtonHelp(std::initializer_list<HyperlinkTextField *> links) {
  for (HyperlinkTextField *link : links) {
    link->setToolTip(
        RedirectManager::URLForRedirectTag(QString::fromLatin1(kRedirectTagButtonHelp)).toString());
    QObject::connect(link, &HyperlinkTextField::clicked, [] {
      RedirectManager::launchRedirectTag(QString::fromLatin1(kRedirectTagButtonHelp));
    });
  }
}

// Made on first use; a thread whose pane has gone finds lock() empty and drops its report.
std::weak_ptr<HostoraBackedPane::Relay> HostoraBackedPane::relay() {
  if (!mRelay) mRelay = std::make_shared<Relay>(this, mView.get());
  return mRelay;
}

void HostoraBackedPane::detach(std::function<void(std::stop_token)> work) {
  mCalls.emplace_back(std::move(work));
}

void HostoraBackedPane::stopCalls() {
  // No report reaches the pane from here on; running calls are stopped and joined.
  mRelay.reset();
  // Stop is requested on every thread before any is joined; clear() then joins each, so they wind
  // down together.
  for (std::jthread &call : mCalls) call.request_stop();
  mCalls.clear();
}

void HostoraBackedPane::alert(const QString &title, const QString &text) {
  // An earlier alert still open is replaced; the QPointer is null once a closed one has deleted
  // itself.
  if (mAlert) mAlert->deleteLater();
  mAlert = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, mView.get());
  mAlert->setObjectName(mAlertName);
  mAlert->setAttribute(Qt::WA_DeleteOnClose);
  mAlert->setWindowModality(Qt::WindowModal);
  mAlert->open();
}

void HostoraBackedPane::loadHostoraAccount(const QString &email,
                                           const std::function<QString()> &storedCode) {
  // Cleared first, so an empty e-mail leaves no account.
  mHostoraAuthInfoDict.reset();
  if (email.isEmpty()) return;
  // Keyring reads at the user's request (the editor opening the button).
  const QString code = storedCode();
  mHostoraAuthInfoDict = HostoraAccountInfo::signedIn(email, code);
  // Only an empty stored code sends the stored password to the service.
  if (!code.isEmpty()) return;
  // The stored Hostora password may give a code; the sign-in is a service call.
  detach([relay = relay(), email](std::stop_token stop) {
    const auto code = HostoraAccountInfo::authCodeFromStoredPassword(email, stop);
    if (!code) return;
    if (auto target = relay.lock()) {
      // The code is added on the GUI thread; the worker never touches the pane's map itself.
      target->post([email, code = *code](HostoraBackedPane &pane) {
        HostoraAccountInfo::addAuthCode(pane.mHostoraAuthInfoDict, email, code);
      });
    }
  });
}

void HostoraBackedPane::signInToHostora() {
  const QString email = HostoraAccountInfo::emailAddress(mHostoraAuthInfoDict);
  // The sign-in's window runs on the GUI thread while its service calls run on this thread; the
  // pane's going stops both.
  detach([relay = relay(), email](std::stop_token stop) {
    // The login handler takes this scope at construction and aborts its window when the token is
    // stopped.
    const HostoraOMatic::ThreadStopScope stopScope(stop);
    const std::optional<QVariantMap> result =
        HostoraLoginHandler().loginWithEmailAddress(email, true);
    if (auto target = relay.lock()) {
      target->post([result](HostoraBackedPane &pane) { pane.hostoraLoginEnded(result); });
    }
  });
}

QString HostoraBackedPane::hostoraAuthCode() const {
  // Empty both with no account and with an account still lacking a code.
  return mHostoraAuthInfoDict ? mHostoraAuthInfoDict->value("authCode").toString() : QString();
}

std::expected<void, QStringList> HostoraBackedPane::verify() {
  QStringList errors;
  // Errors collect rather than stop at the first: no authorisation and no account give two
  // messages.
  if (const auto base = ProfileViewControllerBase::verify(); !base) errors = base.error();
  if (const QString missing = missingAuthorization(); !missing.isEmpty()) errors << missing;
  if (!mHostoraAuthInfoDict) {
    errors << localizableText(
        "You must login or create your Hostora account before creating this button.");
  }
  if (errors.isEmpty()) return {};
  return std::unexpected(errors);
}

}  // namespace vesk
