/*
 * Builds and runs the trust question for an SFTP server key seen for the first time. The
 * constructor fills a warning message box with the host, port, key type and fingerprint and
 * records the Trust button. ask() runs a dialog on the stack modally and compares the clicked
 * button with that recorded one.
 */
#include "destinations/ftp/FTPHostKeyDialog.h"

#include <QPushButton>

#include "core/Localization.h"

namespace vesk {

FTPHostKeyDialog::FTPHostKeyDialog(const HostKeyInfo &key, QWidget *parent) : QMessageBox(parent) {
  setObjectName(QStringLiteral("FTPHostKey"));
  setWindowTitle(veskText("Unknown SFTP Server"));
  setIcon(QMessageBox::Warning);
  setTextFormat(Qt::PlainText);  // the host comes from the profile, never markup
  setText(veskText("Vesk has not connected to the SFTP server \"%1\" on port %2 before.")
              .arg(key.host)
              .arg(key.port));
  setInformativeText(
      veskText(
          "Its %1 key has the fingerprint\n%2\n\nTrust it only when this is the fingerprint the "
          "server's administrator gave you. Vesk remembers a trusted key and refuses a server "
          "whose key changes.")
          .arg(key.keyType.isEmpty() ? veskText("unknown") : key.keyType, key.fingerprint));
  QPushButton *cancel = addButton(veskText("Cancel"), QMessageBox::RejectRole);
  cancel->setAccessibleName(veskText("Cancel"));
  QPushButton *trust = addButton(veskText("Trust"), QMessageBox::AcceptRole);
  trust->setAccessibleName(veskText("Trust"));
  mTrust = trust;
  // Cancel is both the default and the escape button, so Enter or Escape never trusts the key.
  setDefaultButton(cancel);
  setEscapeButton(cancel);
}

bool FTPHostKeyDialog::ask(const HostKeyInfo &key) {
  FTPHostKeyDialog dialog(key);
  dialog.raise();
  dialog.activateWindow();
  dialog.exec();
  return dialog.clickedButton() == dialog.mTrust;
}

}  // namespace vesk
