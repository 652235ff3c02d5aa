// The account window's modal run: showing it in front, the run and its ends, the busy state while
// the sign-in flow asks the service, and the user's close button and keys.

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "destinations/hostoraaccount/HostoraAccount.h"
#include "log/HVLog.h"
#include "widgets/FieldEdits.h"
#include "widgets/ScreenHelper.h"

namespace vesk {

void HostoraAccount::showInFront() {
  if (!isVisible() && !testAttribute(Qt::WA_Moved)) ScreenHelper::centreOnPrimaryScreen(*this);
  show();
  raise();
  activateWindow();
}

void HostoraAccount::showWithInfo(const std::optional<QVariantMap> &info) {
  if (mAborted) return;
  prepareWindowBeforeDisplayWithInfo(info);
  showInFront();
}

std::optional<QVariantMap> HostoraAccount::runWindowWithInfo(const std::optional<QVariantMap> &info,
                                                             bool hostReachable) {
  if (mAborted) return std::nullopt;
  prepareWindowBeforeDisplayWithInfo(info);
  setupTooltipsForValidation();
  mDidntHaveInternet = false;
  mRunEnd = RunEnd::None;
  // The window takes input again only now that a run is there to take what the user does.
  setBusy(false);
  showInFront();
  if (hostReachable) {
    mUsageDataOptionSeen = true;
  } else {
    showInternetUnreachablePanel();
  }
  const bool stopped = runModalLoop();
  hideTooltips();
  if (!stopped) return std::nullopt;
  // Greyed while the flow acts on what was given, until it runs the window again or closes it.
  setBusy(true);
  return mForm.processWindowResults(mDidntHaveInternet);
}

bool HostoraAccount::runModalLoop() {
  if (mRunEnd != RunEnd::None) return mRunEnd == RunEnd::Stopped;
  QPointer<HostoraAccount> self(this);
  QEventLoop loop;
  mLoop = &loop;
  loop.exec(QEventLoop::DialogExec);
  if (!self) return false;
  mLoop = nullptr;
  if (mRunEnd == RunEnd::None) {
    // Nothing of ours ended the loop, so the application did, leaving its event loops: the window
    // is done with, as after abortRun().
    HVLogWithPrefix(LogCategory::UI, "HostoraAccount: run ended by the application's event loops");
    mAborted = true;
    mRunEnd = RunEnd::Aborted;
  }
  return mRunEnd == RunEnd::Stopped;
}

void HostoraAccount::stopModal() {
  if (mRunEnd == RunEnd::None) mRunEnd = RunEnd::Stopped;
  if (mLoop) mLoop->exit();
}

void HostoraAccount::abortRun() {
  mAborted = true;
  mRunEnd = RunEnd::Aborted;
  if (mSheet) mSheet->reject();
  if (mLoop) mLoop->exit();
}

void HostoraAccount::switchToLogIn(const QString &email) {
  hideTooltips();
  mForm.resetValidations();
  setAccountMode(1);
  mForm.setEmailAddressForLogin(email);
  mForm.resetValidations();
  FieldEdits::load(*mUseExistingAccountEmailField, email);
}

void HostoraAccount::setBusy(bool busy) {
  if (busy && !mBusy) mFocusBeforeBusy = focusWidget();
  mBusy = busy;
  setEnabled(!busy);
  if (busy) {
    setCursor(Qt::BusyCursor);
    return;
  }
  unsetCursor();
  if (focusWidget()) return;
  if (mFocusBeforeBusy && mFocusBeforeBusy->isVisibleTo(this)) {
    mFocusBeforeBusy->setFocus();
    return;
  }
  // A window shown while busy had no control to give the keys to, and enabling it gives none: the
  // form's first field takes them, its text selected as when tabbing into it, so typing replaces
  // an address filled in.
  if (QLineEdit *field = firstField(); field && field->isVisibleTo(this)) {
    field->selectAll();
    field->setFocus();
  }
}

QLineEdit *HostoraAccount::firstField() const {
  switch (mForm.mode()) {
    case HostoraAccountMode::Create:
      return mCreateAccountBoxEmailField;
    case HostoraAccountMode::LogIn:
      return mUseExistingAccountEmailField;
    case HostoraAccountMode::NoAccount:
      break;
  }
  return nullptr;
}

void HostoraAccount::closeEvent(QCloseEvent *event) {
  if (event->spontaneous() && mBusy) {
    // The service is being asked: the answer decides what the window shows next.
    event->ignore();
    return;
  }
  if (event->spontaneous()) {
    // The user's close button: during the introduction it skips it, afterwards it asks.
    event->ignore();
    if (mTutorialIsShowing) {
      skipVideo();
    } else {
      showCloseSheet();
    }
    return;
  }
  // The application closes its windows to quit: the run ends without a result.
  event->accept();
  abortRun();
  hideTooltips();
}

void HostoraAccount::keyPressEvent(QKeyEvent *event) {
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    if (mTutorialIsShowing) {
      skipVideo();
    } else if (mCancelButton->isVisibleTo(this) && mCancelButton->isEnabled()) {
      mCancelButton->click();
    }
    return;
  }
  // Return that no control took (a field, a check box, the country pop-up) presses the default
  // button, Login or Create; on a push button with the focus, that one. As in a dialog.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    QPushButton *pressed = focused ? focused : mFinishButton;
    if (pressed->isVisibleTo(this) && pressed->isEnabled()) {
      event->accept();
      pressed->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vesk
