/*
 * Makes the first process per user and display listen on a local socket and lets later starts hand
 * over to it. start() takes a file lock beside the socket and sends a one-line "reopen" request on
 * the name. On the "ok" answer it returns Secondary; when nobody listens, it removes the stale
 * socket and listens itself. One deadline bounds the lock, the connect, the write and the read
 * together. The listening side answers each well-formed request and emits reopenRequested().
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <unistd.h>

namespace vesk {

namespace {

// The whole exchange is one newline-ended line each way; the listening side cuts off anything
// else.
const QByteArray kReopenMessage = QByteArrayLiteral("reopen\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
// Caps each read, so a peer that never sends a newline cannot make the buffer grow without end.
constexpr qint64 kLongestMessageBytes = 64;

// ":1" and ":1.0" name the same X server; the name keeps only safe characters.
QString displayPart() {
  QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
  static const QRegularExpression screenSuffix(QStringLiteral("(:\\d+)\\.\\d+$"));
  // ":1.0" becomes ":1", and the colon, being unsafe, then gives "_1"; an unset DISPLAY gives
  // "none".
  display.replace(screenSuffix, QStringLiteral("\\1"));
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
  display.replace(unsafe, QStringLiteral("_"));
  return display.isEmpty() ? QStringLiteral("none") : display;
}

QString lockFilePath(const QString &serverName) {
  // QLocalServer puts relative names under the temporary folder, so the lock sits beside the
  // socket it guards.
  const QString socketPath =
      QDir::isAbsolutePath(serverName) ? serverName : QDir::tempPath() + u'/' + serverName;
  return socketPath + QStringLiteral(".lock");
}

}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent), mServerName(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
  const QString name = QStringLiteral("vesk-%1-%2").arg(getuid()).arg(displayPart());
  // The runtime folder is private to the user (Qt checks it is 0700 and ours).
  const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // For uid 1000 on ":0" this is "<runtime>/vesk-1000-_0"; with no runtime folder the bare name is
  // left to QLocalServer.
  return runtimeDir.isEmpty() ? name : runtimeDir + u'/' + name;
}

std::expected<SingleInstance::Role, SingleInstance::StartError> SingleInstance::start(int timeoutMs) {
  // A second call after becoming primary changes nothing.
  if (mServer) {
    return Role::Primary;
  }
  const QDeadlineTimer deadline(timeoutMs);
  const auto noAnswer = [](const QString &text) {
    return std::unexpected(StartError{StartError::Kind::OtherCopyDoesNotAnswer, text});
  };
  // Two starts at once must not both find the socket dead and then remove each other's.
  QLockFile lock(lockFilePath(mServerName));
  lock.setStaleLockTime(0);  // only a lock whose process has died is stale
  // The lock is held until start() returns, across contacting and listening, and the QLockFile
  // destructor releases it.
  if (!lock.tryLock(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
    // LockFailedError means a live process holds the lock; any other error means the lock file
    // cannot be made at all.
    if (lock.error() == QLockFile::LockFailedError) {
      return noAnswer(QStringLiteral("Another start of the program is under way"));
    }
    return std::unexpected(StartError{StartError::Kind::CannotListen,
                                      QStringLiteral("The start lock %1 cannot be made").arg(lockFilePath(mServerName))});
  }
  auto contact = contactPrimary(deadline);
  if (!contact) {
    return noAnswer(contact.error());
  }
  if (*contact == Contact::Reopened) {
    return Role::Secondary;
  }
  if (auto listening = listen(); !listening) {
    return std::unexpected(StartError{StartError::Kind::CannotListen, listening.error()});
  }
  return Role::Primary;
}

std::expected<SingleInstance::Contact, QString> SingleInstance::contactPrimary(const QDeadlineTimer &deadline) {
  // Never negative, because Qt's waitFor calls treat -1 as no limit.
  const auto left = [&deadline] { return int(std::max<qint64>(deadline.remainingTime(), 0)); };
  QLocalSocket socket;
  socket.connectToServer(mServerName);
  if (!socket.waitForConnected(left())) {
    switch (socket.error()) {
      case QLocalSocket::ServerNotFoundError:
      case QLocalSocket::ConnectionRefusedError:  // a socket file left by a crash
        return Contact::NobodyListens;
      default:
        return std::unexpected(QStringLiteral("Cannot reach the running program: %1")
                                   .arg(socket.errorString()));
    }
  }
  socket.write(kReopenMessage);
  if (!socket.waitForBytesWritten(left())) {
    return std::unexpected(QStringLiteral("Cannot reach the running program: %1")
                               .arg(socket.errorString()));
  }
  // Bytes may arrive in pieces, so this waits until a whole line is buffered or the deadline
  // passes.
  while (!socket.canReadLine()) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(left())) {
      return std::unexpected(QStringLiteral("The running program does not answer"));
    }
  }
  // Anything but exactly "ok\n" counts as a foreign or broken listener.
  if (socket.readLine(kLongestMessageBytes) != kAnswer) {
    return std::unexpected(QStringLiteral("The running program gave an unexpected answer"));
  }
  socket.disconnectFromServer();
  return Contact::Reopened;
}

std::expected<void, QString> SingleInstance::listen() {
  // Only reached when nothing answers on the name, so whatever file is there is left over.
  QLocalServer::removeServer(mServerName);
  auto server = std::make_unique<QLocalServer>();
  // Restricts the socket to this user, on top of the private runtime folder.
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(mServerName)) {
    return std::unexpected(
        QStringLiteral("Cannot listen on %1: %2").arg(mServerName, server->errorString()));
  }
  mServer = std::move(server);
  // The slot is connected only once the server listens, so mServer is set whenever it runs.
  connect(mServer.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
  return {};
}

void SingleInstance::acceptConnections() {
  // One newConnection can stand for several queued clients, so every pending one is taken.
  while (QLocalSocket *socket = mServer->nextPendingConnection()) {
    // Each socket frees itself once either side disconnects.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        // A partial line longer than the cap can never be a valid request, so the peer is dropped
        // instead of buffered.
        if (socket->bytesAvailable() > kLongestMessageBytes) {
          socket->abort();
        }
        return;
      }
      const QByteArray message = socket->readLine(kLongestMessageBytes);
      if (message != kReopenMessage) {
        socket->abort();
        return;
      }
      // The answer goes out before the signal, so the waiting process is released even if a slot
      // takes long.
      socket->write(kAnswer);
      socket->flush();
      socket->disconnectFromServer();
      Q_EMIT reopenRequested();
    });
  }
}

}  // namespace vesk
