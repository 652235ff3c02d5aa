/*
 * Serves the browser's return from Facebook's login page on a loopback port. The constructor picks
 * a random path segment and takes each incoming connection, parenting its socket to the listener
 * and serving it whenever data arrives. listen() must succeed before nextAddress() and
 * cancelAddress() are handed out, because both carry the port the system chose. Each request gets
 * one page and then a closed connection; only a GET for one of the two addresses under the random
 * path emits a signal.
 */
#include "destinations/facebook/FacebookLoginListener.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace vesk {

namespace {

// A socket holding more than this many unread bytes is aborted without any reply.
constexpr qsizetype kMaxRequestBytes = 64 * 1024;

// Builds a whole HTTP/1.1 response: the status line, an HTML body wrapping `text`, and a
// Content-Length counted from that body, so the browser knows where the page ends before the
// connection closes.
QByteArray page(const QByteArray &status, const QByteArray &text) {
  const QByteArray body =
      "<html><head><title>Vesk</title></head><body><p>" + text + "</p></body></html>";
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

FacebookLoginListener::FacebookLoginListener(QObject *parent)
    : QObject(parent), mServer(new QTcpServer(this)) {
  // Two 64-bit values from the system generator give 16 bytes, which become 32 lower-case
  // hexadecimal digits in mPath.
  quint64 random[2] = {QRandomGenerator::system()->generate64(),
                       QRandomGenerator::system()->generate64()};
  mPath = QString::fromLatin1(
      QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex());
  connect(mServer, &QTcpServer::newConnection, this, [this] {
    // The loop takes every pending connection, since one newConnection signal may stand for
    // several.
    while (QTcpSocket *socket = mServer->nextPendingConnection()) {
      // With the listener as parent, sockets still open are deleted along with it; deleteLater on
      // disconnect frees the others sooner.
      socket->setParent(this);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

FacebookLoginListener::~FacebookLoginListener() = default;

// Port 0 lets the system pick a free port, which serverPort() then reports to the two address
// builders.
bool FacebookLoginListener::listen() { return mServer->listen(QHostAddress::LocalHost, 0); }
void FacebookLoginListener::close() { mServer->close(); }
bool FacebookLoginListener::isListening() const { return mServer->isListening(); }

QString FacebookLoginListener::nextAddress() const {
  return QStringLiteral("http://127.0.0.1:%1/%2/successFacebookAuth")
      .arg(mServer->serverPort())
      .arg(mPath);
}

QString FacebookLoginListener::cancelAddress() const {
  return QStringLiteral("http://127.0.0.1:%1/%2/cancelFacebookAuth")
      .arg(mServer->serverPort())
      .arg(mPath);
}

// Runs on every readyRead; until a whole request line has arrived it returns and waits for more
// data.
void FacebookLoginListener::serve(QTcpSocket *socket) {
  if (socket->bytesAvailable() > kMaxRequestBytes) {
    socket->abort();
    return;
  }
  if (!socket->canReadLine()) return;
  const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
  // Headers and any body are read and discarded; only the request line decides the answer.
  socket->readAll();
  if (requestLine.size() != 3 || requestLine[0] != "GET") {
    socket->write(page("400 Bad Request", "Bad request."));
    socket->disconnectFromHost();
    return;
  }
  // The target is joined to the loopback origin so that QUrl splits off the query: path() alone is
  // compared, while nextReached gets the whole address, query included.
  const QUrl address(QStringLiteral("http://127.0.0.1:%1").arg(mServer->serverPort()) +
                     QString::fromLatin1(requestLine[1]));
  const QString prefix = QLatin1Char('/') + mPath + QLatin1Char('/');
  if (address.path() == prefix + QLatin1String("successFacebookAuth")) {
    socket->write(page(
        "200 OK", "You are signed in to Facebook. You can close this page and return to Vesk."));
    socket->disconnectFromHost();
    Q_EMIT nextReached(address);
  } else if (address.path() == prefix + QLatin1String("cancelFacebookAuth")) {
    socket->write(page("200 OK", "The sign-in was cancelled. You can close this page."));
    socket->disconnectFromHost();
    Q_EMIT cancelReached();
  } else {
    socket->write(page("404 Not Found", "Not found."));
    socket->disconnectFromHost();
  }
}

}  // namespace vesk
