#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <functional>

namespace vesk {

// A server's SSH host key as the user is shown it.
struct HostKeyInfo {
  QString host;
  unsigned port = 22;
  QString keyType;      // "ssh-ed25519"
  QString fingerprint;  // as `ssh-keygen -l` prints it: "SHA256:" and unpadded base64
};

// The SSH host keys the user trusted, in a known_hosts file of OpenSSH's format (private to the
// user, "[host]:port" off port 22). Plain host names only: hashed and marked (@revoked,
// @cert-authority) lines are kept in the file but never match. Any thread; writers are serialised.
class KnownHosts {
 public:
  enum class Match { Known, Unknown, Changed };
  // Why a key was not added.
  struct AddError {
    enum class Kind {
      UnreadableKey,  // the key's wire form names no key type
      WriteFailed,    // the file or its folder could not be made or written
    };
    Kind kind = Kind::WriteFailed;
    QString text;
  };
  // Asked about a key seen for the first time; true when the user trusts it. Runs on the
  // connecting thread (a prompt with a window hands itself to the GUI thread and waits).
  using Prompt = std::function<bool(const HostKeyInfo &key)>;

  // $XDG_DATA_HOME/Holvane/Vesk/known_hosts
  static QString defaultPath();

  explicit KnownHosts(QString path) : mPath(std::move(path)) {}

  // Known when an entry of the host holds this key; Changed when the host has entries but none
  // with this key; Unknown when it has none (or the file does not exist).
  Match check(const QString &host, unsigned port, const QByteArray &keyBlob) const;
  // Appends an entry for the key (the file is rewritten atomically, mode 0600).
  std::expected<void, AddError> add(const QString &host, unsigned port, const QByteArray &keyBlob);

  // What a key is, read from its wire form.
  static HostKeyInfo describe(const QString &host, unsigned port, const QByteArray &keyBlob);
  // The host's name in the file: "host", or "[host]:port" off port 22.
  static QString hostPattern(const QString &host, unsigned port);

 private:
  QString mPath;
};

}  // namespace vesk
