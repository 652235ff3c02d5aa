#pragma once

#include <QDialog>
#include <optional>

#include "destinations/ftp/FTPShareHandler.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vesk {

// The FTP destination's login window ("FTPLogin"): user name, password, whether to keep the
// password in the keyring, and a line that says the last try was refused until the user edits a
// field. GUI thread only.
class FTPLoginController : public QDialog {
  Q_OBJECT
 public:
  explicit FTPLoginController(const FTPLoginInformation &information, QWidget *parent = nullptr);

  // Runs the window modally; the answers, or nothing when the user cancelled.
  static std::optional<FTPLoginInformation> run(const FTPLoginInformation &information);

  FTPLoginInformation information() const;
  QString userName() const;
  QString password() const;
  // A value different from the current one is taken and hides the error line.
  void setUserName(const QString &userName);
  void setPassword(const QString &password);
  bool showErrorMessage() const;

  void loginClicked();
  void cancelClicked();

 private:
  QLineEdit *mUserName = nullptr;
  QLineEdit *mPassword = nullptr;
  QCheckBox *mStorePassword = nullptr;
  QLabel *mErrorMessage = nullptr;
};

}  // namespace vesk
