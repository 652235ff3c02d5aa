/*
 * Builds the sign-in dialog in code from a LoginWindowLayout and wraps its fields in getters and
 * setters. The layout's flags decide which optional parts are built, so the forgotten-password
 * link, create-folder box and create-account button may be absent and their pointers stay null.
 * The caller fills the fields, calls runModal(), and on OK reads them back. Each button ends the
 * modal run through finish() with its ResultCode, which becomes exec()'s return value, except when
 * authenticate() refuses a blank password and keeps the dialog open.
 */
#include "sharingsetup/LoginWindowController.h"

#include "core/Localization.h"
#include "log/HVLog.h"
#include "sharing/RedirectManager.h"
#include "widgets/Hyperlink.h"
#include "widgets/HyperlinkTextField.h"
#include "widgets/WindowTitles.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

std::unique_ptr<LoginWindowController> LoginWindowController::initWithLayout(const LoginWindowLayout &layout,
                                                                             QWidget *parent) {
  // A layout without a name is taken as one that failed to load: it is logged and no controller is
  // made.
  if (layout.name.isEmpty()) {
    HVLogWithPrefix(LogCategory::Error, "Failed to load Nib");
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it and the raw new is wrapped
  // here.
  return std::unique_ptr<LoginWindowController>(new LoginWindowController(layout, parent));
}

LoginWindowController::LoginWindowController(const LoginWindowLayout &layout, QWidget *parent)
    : mNibName(layout.name), mWindow(new QDialog(parent)) {
  // A layout with an empty title gets no translated title.
  WindowTitles::name(*mWindow, layout.name, *layout.title ? veskText(layout.title) : QString());
  mWindow->setModal(true);

  auto *column = new QVBoxLayout(mWindow);
  mMainText = new QLabel(veskText(layout.mainText));
  mMainText->setTextFormat(Qt::PlainText);   // a proxy name from outside never becomes markup
  mMainText->setWordWrap(true);
  column->addWidget(mMainText);

  auto *form = new QFormLayout;
  mEmailAddress = new QLineEdit;
  mEmailAddress->setObjectName(QStringLiteral("emailAddress"));
  mPassword = new QLineEdit;
  mPassword->setObjectName(QStringLiteral("password"));
  // Echo mode hides what is typed. password() still returns the real text.
  mPassword->setEchoMode(QLineEdit::Password);
  form->addRow(veskText(layout.accountLabel), mEmailAddress);
  form->addRow(veskText("Password:"), mPassword);
  column->addLayout(form);

  mUseKeychainButton = new QCheckBox(veskText("Remember password in keyring"));
  mUseKeychainButton->setObjectName(QStringLiteral("useKeychainButton"));
  column->addWidget(mUseKeychainButton);

  // The link is built only when the layout names a redirect tag. The tooltip shows the URL that
  // the tag resolves to.
  if (!layout.forgotPasswordRedirectTag.isEmpty()) {
    mForgotYourPasswordLink = new HyperlinkTextField(veskText("Forgot your password?"));
    mForgotYourPasswordLink->setObjectName(QStringLiteral("forgotYourPasswordLink"));
    mForgotYourPasswordLink->setToolTip(
        RedirectManager::URLForRedirectTag(layout.forgotPasswordRedirectTag).toString());
    // The tag is copied into the lambda because the layout is only borrowed for the length of the
    // constructor.
    connect(mForgotYourPasswordLink, &HyperlinkTextField::clicked, this,
            [tag = layout.forgotPasswordRedirectTag] { RedirectManager::launchRedirectTag(tag); });
    column->addWidget(mForgotYourPasswordLink);
  }

  if (layout.createFolderBox) {
    mCreateFolderBox = new QWidget;
    mCreateFolderBox->setObjectName(QStringLiteral("createFolderBox"));
    auto *boxLayout = new QVBoxLayout(mCreateFolderBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    mCreateFolderLink = new QLabel(veskText("Learn about folders on the Vesk web site"));
    mCreateFolderLink->setObjectName(QStringLiteral("createFolderLink"));
    // Lets the mouse follow the link set on the label.
    mCreateFolderLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    NSTextFieldHyperlinkCategory::setHyperLink(mCreateFolderLink, kWebSiteURL);
    boxLayout->addWidget(mCreateFolderLink);
    column->addWidget(mCreateFolderBox);
  }

  auto *buttons = new QHBoxLayout;
  if (layout.createAccountButton) {
    auto *create = new QPushButton(veskText("Create Account"));
    create->setObjectName(QStringLiteral("createTrialAccount"));
    connect(create, &QPushButton::clicked, this, &LoginWindowController::createTrialAccount);
    buttons->addWidget(create);
  }
  buttons->addStretch();
  auto *cancelButton = new QPushButton(veskText("Cancel"));
  cancelButton->setObjectName(QStringLiteral("cancel"));
  connect(cancelButton, &QPushButton::clicked, this, &LoginWindowController::cancel);
  auto *okButton = new QPushButton(veskText("OK"));
  okButton->setObjectName(QStringLiteral("authenticate"));
  // As the default button, OK is pressed by Return in either field, so Return goes through
  // authenticate()'s blank-password check.
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &LoginWindowController::authenticate);
  buttons->addWidget(cancelButton);
  buttons->addWidget(okButton);
  column->addLayout(buttons);

  // Closing the window by its frame is a cancel.
  connect(mWindow, &QDialog::rejected, this, [this] { mWindow->setResult(Cancel); });
  // Sizes the dialog to the parts actually built. setShowCreateFolder() later grows or shrinks it
  // from this size.
  mWindow->adjustSize();
}

LoginWindowController::~LoginWindowController() {
  // Deletes the dialog only when no parent owns it. The QPointer is null if the dialog was already
  // destroyed, so it is never deleted twice.
  if (mWindow && !mWindow->parent()) delete mWindow;
}

QString LoginWindowController::emailAddress() const { return mEmailAddress->text(); }
QString LoginWindowController::password() const { return mPassword->text(); }
void LoginWindowController::setEmailAddressValue(const QString &value) { mEmailAddress->setText(value); }
void LoginWindowController::setPasswordValue(const QString &value) { mPassword->setText(value); }
void LoginWindowController::setEmailAddressEnabled(bool enabled) { mEmailAddress->setEnabled(enabled); }
bool LoginWindowController::useKeychain() const { return mUseKeychainButton->isChecked(); }
void LoginWindowController::setUseKeychain(bool use) { mUseKeychainButton->setChecked(use); }
QString LoginWindowController::mainTextStringValue() const { return mMainText->text(); }
void LoginWindowController::setMainTextStringValue(const QString &text) { mMainText->setText(text); }

void LoginWindowController::setShowCreateFolder(bool show) {
  // Without this guard a repeated call would move the window's top edge again.
  if (show == mIsBoxShowing) return;
  mIsBoxShowing = show;
  // The requested state is recorded even when the layout built no box, so isBoxShowing() follows
  // the calls.
  if (!mCreateFolderBox) return;
  // The box's height plus the layout's spacing. For example, a 20-point box with 6-point spacing
  // moves a top edge at y=100 to y=74 on show, and back to 100 on hide.
  const int boxHeight = mCreateFolderBox->sizeHint().height() + mWindow->layout()->spacing();
  QRect frame = mWindow->geometry();
  mCreateFolderBox->setVisible(show);
  // The bottom edge stays where it is; the top moves by the box's height.
  if (show) {
    frame.setTop(frame.top() - boxHeight);
  } else {
    frame.setTop(frame.top() + boxHeight);
  }
  // The layout is activated before the new geometry is set, so it accounts for the box's changed
  // visibility.
  mWindow->layout()->activate();
  mWindow->setGeometry(frame);
}

// exec() blocks in a nested event loop until finish() or a rejection ends it.
int LoginWindowController::runModal() { return mWindow->exec(); }

void LoginWindowController::finish(ResultCode code) {
  mWindow->done(code);   // hides the window and ends a modal run with the code
}

void LoginWindowController::authenticate() {
  // An empty password counts as blank. setAllowBlankPassword(true) lets it through.
  if (!mAllowBlankPassword && mPassword->text().isEmpty()) {
    auto *alert = new QMessageBox(QMessageBox::Warning, veskText("Authentication Error"),
                                  veskText("Password cannot be blank."), QMessageBox::Ok, mWindow);
    alert->setObjectName(QStringLiteral("AuthenticationError"));
    alert->setWindowModality(Qt::WindowModal);
    // open() returns at once. The alert is window-modal over the dialog and deletes itself when
    // dismissed, so nothing here keeps a pointer to it.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
    return;
  }
  finish(OK);
}

void LoginWindowController::cancel() { finish(Cancel); }

void LoginWindowController::createTrialAccount() { finish(CreateAccount); }

}  // namespace vesk
