#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <expected>
#include <memory>

class QLocalServer;

namespace vesk {

// One running copy of the program per user and display. The first process listens on a local
// socket; a later one reaches it, asks it to reopen (bring its window to the front) and learns
// that it should exit. A socket left behind by a crashed process is removed and taken over.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    Primary,    // this process is the one: it listens and emits reopenRequested
    Secondary,  // another process runs and has been asked to reopen: this one should exit
  };

  // `serverName`: a QLocalServer name or an absolute socket path; defaultServerName() normally.
  explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
  ~SingleInstance() override;

  struct StartError {
    enum class Kind {
      // Another copy holds the name but did not answer in time (it is starting slowly, is stopped
      // or hangs), or another start is under way: this start must not run as a second copy.
      OtherCopyDoesNotAnswer,
      // Nobody else runs, but this process cannot listen on the name.
      CannotListen,
    };
    Kind kind = Kind::OtherCopyDoesNotAnswer;
    QString text;
  };

  // "vesk-<uid>-<display>" in the user's private runtime folder.
  static QString defaultServerName();

  // Becomes the primary, or tells the running primary to reopen. Blocks for at most `timeoutMs`
  // in all (the start lock, connecting, asking and the answer). Call once, before the event loop.
  std::expected<Role, StartError> start(int timeoutMs = 5000);

  QString serverName() const { return mServerName; }

 Q_SIGNALS:
  // Another start of the program asked the running one to come to the front.
  void reopenRequested();

 private:
  enum class Contact { Reopened, NobodyListens };
  std::expected<Contact, QString> contactPrimary(const QDeadlineTimer &deadline);
  std::expected<void, QString> listen();
  void acceptConnections();

  QString mServerName;
  std::unique_ptr<QLocalServer> mServer;
};

}  // namespace vesk
