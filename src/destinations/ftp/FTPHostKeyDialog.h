#pragma once

#include <QMessageBox>

#include "destinations/ftp/KnownHosts.h"

namespace vesk {

// Asks whether to trust an SFTP server's key seen for the first time, before any password is sent
// to it: host, port, key type and fingerprint, with "Trust" and "Cancel". GUI thread only.
class FTPHostKeyDialog : public QMessageBox {
  Q_OBJECT
 public:
  explicit FTPHostKeyDialog(const HostKeyInfo &key, QWidget *parent = nullptr);

  // Runs the dialog modally; true when the user trusted the key.
  static bool ask(const HostKeyInfo &key);

  QAbstractButton *trustButton() const { return mTrust; }

 private:
  QAbstractButton *mTrust = nullptr;
};

}  // namespace vesk
