/*
 * Shows the modal FTP login window and collects a user name, a password and the keyring choice.
 * The constructor fills the fields from the given information and shows the refusal line only when
 * information.refused is set; an edit of either field hides it again. run() builds a dialog on the
 * stack and executes it. Only when Log In ended it are the fields read back through information().
 */
#include "destinations/ftp/FTPLoginController.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "widgets/FieldEdits.h"

namespace vesk {

FTPLoginController::FTPLoginController(const FTPLoginInformation &information, QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FTPLogin"));
  setWindowTitle(veskText("FTP Login"));
  setModal(true);

  auto *column = new QVBoxLayout(this);
  auto *intro = new QLabel(veskText("Enter the user name and password of your FTP account."));
  intro->setWordWrap(true);
  column->addWidget(intro);

  mErrorMessage = new QLabel(veskText("The server did not accept the user name and password."));
  mErrorMessage->setObjectName(QStringLiteral("errorMessage"));
  mErrorMessage->setStyleSheet(QStringLiteral("color: #b00020;"));
  // The line is visible only right after a refused try; the edit hooks below and the setters hide
  // it.
  mErrorMessage->setVisible(information.refused);
  column->addWidget(mErrorMessage);

  auto *form = new QFormLayout;
  mUserName = new QLineEdit(information.userName);
  mUserName->setAccessibleName(veskText("User Name"));
  mPassword = new QLineEdit(information.password);
  mPassword->setEchoMode(QLineEdit::Password);
  mPassword->setAccessibleName(veskText("Password"));
  form->addRow(veskText("User Name:"), mUserName);
  form->addRow(veskText("Password:"), mPassword);
  column->addLayout(form);

  mStorePassword = new QCheckBox(veskText("Store password in keyring"));
  mStorePassword->setAccessibleName(veskText("Store password in keyring"));
  mStorePassword->setChecked(information.shouldStorePasswordInKeychain);
  column->addWidget(mStorePassword);

  auto *buttons = new QDialogButtonBox;
  QPushButton *cancel = buttons->addButton(veskText("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setAccessibleName(veskText("Cancel"));
  QPushButton *login = buttons->addButton(veskText("Log In"), QDialogButtonBox::AcceptRole);
  login->setAccessibleName(veskText("Log In"));
  login->setDefault(true);
  connect(login, &QPushButton::clicked, this, &FTPLoginController::loginClicked);
  connect(cancel, &QPushButton::clicked, this, &FTPLoginController::cancelClicked);
  column->addWidget(buttons);

  // The setters further down hide the line themselves when they change a value.
  FieldEdits::onUserEdit(*mUserName, this, [this](const QString &) { mErrorMessage->hide(); });
  FieldEdits::onUserEdit(*mPassword, this, [this](const QString &) { mErrorMessage->hide(); });
  // With no known user the cursor starts in User Name. Otherwise the password is selected, so
  // typing replaces it, as after a refusal.
  if (information.userName.isEmpty()) {
    mUserName->setFocus();
  } else {
    mPassword->setFocus();
    mPassword->selectAll();
  }
  setMinimumWidth(340);
  adjustSize();
}

std::optional<FTPLoginInformation> FTPLoginController::run(const FTPLoginInformation &information) {
  FTPLoginController window(information);
  window.raise();
  window.activateWindow();
  // Cancel, Escape or closing the window give Rejected and so nothing; whatever was typed is
  // dropped.
  if (window.exec() != QDialog::Accepted) return std::nullopt;
  return window.information();
}

FTPLoginInformation FTPLoginController::information() const {
  // The values follow FTPLoginInformation's member order: user name, password, then the keyring
  // flag.
  return {mUserName->text(), mPassword->text(), mStorePassword->isChecked()};
}

QString FTPLoginController::userName() const { return mUserName->text(); }
QString FTPLoginController::password() const { return mPassword->text(); }
bool FTPLoginController::showErrorMessage() const { return !mErrorMessage->isHidden(); }

void FTPLoginController::setUserName(const QString &userName) {
  // An equal value returns early, so setting the text already shown leaves the error line as it
  // is.
  if (userName == mUserName->text()) return;
  mUserName->setText(userName);
  mErrorMessage->hide();
}

void FTPLoginController::setPassword(const QString &password) {
  if (password == mPassword->text()) return;
  mPassword->setText(password);
  mErrorMessage->hide();
}

// done() ends exec() with this code, which run() then checks.
void FTPLoginController::loginClicked() { done(QDialog::Accepted); }

void FTPLoginController::cancelClicked() { done(QDialog::Rejected); }

}  // namespace vesk
