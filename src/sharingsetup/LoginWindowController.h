#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "sharing/LoginWindowLayout.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vesk {

class HyperlinkTextField;
// The one sign-in window, built from a layout: the proxy's (LoginWindowLayout::proxyLogin()) or a
// destination's own (its ProfileClass::loginWindow), which may add the forgotten-password link, the
// create-account button and the create-folder box. The caller fills the fields, runs the window
// modally and reads the fields back when the result is ResultCode::OK. GUI thread only.
class LoginWindowController : public QObject {
  Q_OBJECT
 public:
  // Modal result codes.
  enum ResultCode : int { Cancel = 0, OK = 1, CreateAccount = 2 };

  // Where the create-folder text links to.
  static inline const QString kWebSiteURL = QStringLiteral("https://vesk.app/");

  // nullptr (and "Failed to load Nib" logged) for a layout without a name.
  static std::unique_ptr<LoginWindowController> initWithLayout(const LoginWindowLayout &layout,
                                                               QWidget *parent = nullptr);
  ~LoginWindowController() override;

  // The dialog; its window title and object name are the layout's name.
  QDialog *window() const { return mWindow; }
  QString nibName() const { return mNibName; }

  QString emailAddress() const;
  QString password() const;
  void setEmailAddressValue(const QString &value);
  void setPasswordValue(const QString &value);
  void setEmailAddressEnabled(bool enabled);
  bool useKeychain() const;
  void setUseKeychain(bool use);
  bool allowBlankPassword() const { return mAllowBlankPassword; }
  void setAllowBlankPassword(bool allow) { mAllowBlankPassword = allow; }
  // The explanatory top text, shown as plain text. "ProxyLogin"'s holds one "%1" for the proxy's
  // name, which the caller fills in with QString::arg and sets back.
  QString mainTextStringValue() const;
  void setMainTextStringValue(const QString &text);
  // Shows or hides the create-folder box, growing or shrinking the window by its height. A call
  // that matches the current state does nothing.
  void setShowCreateFolder(bool show);
  bool isBoxShowing() const { return mIsBoxShowing; }

  // Runs the window modally; returns a ResultCode.
  int runModal();

  // The buttons' actions. authenticate() refuses a blank password (unless allowed) with the
  // window-modal "Authentication Error" alert and leaves the window open.
  void authenticate();
  void cancel();
  void createTrialAccount();

 private:
  LoginWindowController(const LoginWindowLayout &layout, QWidget *parent);
  void finish(ResultCode code);

  QString mNibName;
  QPointer<QDialog> mWindow;
  QLabel *mMainText = nullptr;
  QLineEdit *mEmailAddress = nullptr;
  QLineEdit *mPassword = nullptr;
  QCheckBox *mUseKeychainButton = nullptr;
  QWidget *mCreateFolderBox = nullptr;          // optional
  QLabel *mCreateFolderLink = nullptr;          // optional
  HyperlinkTextField *mForgotYourPasswordLink = nullptr;   // optional
  bool mIsBoxShowing = true;
  bool mAllowBlankPassword = false;
};

}  // namespace vesk
