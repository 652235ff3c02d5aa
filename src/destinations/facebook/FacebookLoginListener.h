#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace vesk {

// Where the browser comes back after Facebook's login page: a listener on a loopback port, for one
// sign-in only, whose two addresses ("next" and "cancel_url") sit under a random path so that no
// other page can guess them. Each request for one of them is answered with a short page and
// reported; anything else is refused. GUI thread.
class FacebookLoginListener : public QObject {
  Q_OBJECT
 public:
  explicit FacebookLoginListener(QObject *parent = nullptr);
  ~FacebookLoginListener() override;

  // False when no port could be opened.
  bool listen();
  void close();
  bool isListening() const;
  QString nextAddress() const;    // "http://127.0.0.1:<port>/<random>/successFacebookAuth"
  QString cancelAddress() const;  // ".../cancelFacebookAuth"

 Q_SIGNALS:
  // The whole address the browser was sent to.
  void nextReached(const QUrl &address);
  void cancelReached();

 private:
  void serve(QTcpSocket *socket);

  QTcpServer *mServer;
  QString mPath;
};

}  // namespace vesk
