/*
 * Reads the session the login page hands back in a redirect address: the raw "session=" query
 * value is unescaped, stripped of braces and split into name and value pairs, of which the key,
 * user id and secret must all be non-empty.
 */
#include "destinations/facebook/FacebookSession.h"

#include <QHash>
#include <QStringList>

namespace vesk {

namespace {

// Removes any run of the given characters from both ends; unlike QString::trimmed it touches only
// those characters, and text made only of them ends empty.
QString trimmed(QString text, const QString &characters) {
  while (!text.isEmpty() && characters.contains(text.front())) text.remove(0, 1);
  while (!text.isEmpty() && characters.contains(text.back())) text.chop(1);
  return text;
}

}  // namespace

std::optional<FacebookSession> FacebookSession::fromURL(const QUrl &address) {
  const QString query = address.query(QUrl::FullyEncoded);
  QString piece;
  for (const QString &part : query.split(QLatin1Char('&'))) {
    if (part.startsWith(QLatin1String("session="))) {
      piece = part.mid(8);
      break;
    }
  }
  if (piece.isEmpty()) return std::nullopt;
  // '+' is turned back into a space before percent escapes are undone, so an escaped "%2B" still
  // comes out as a plus.
  piece.replace(QLatin1Char('+'), QLatin1Char(' '));
  const QString session =
      trimmed(QUrl::fromPercentEncoding(piece.toLatin1()), QStringLiteral("{}"));
  QHash<QString, QString> values;
  for (const QString &entry : session.split(QLatin1Char(','))) {
    // An entry whose value holds another ':' splits into more than two parts and is dropped, not
    // cut.
    const QStringList parts = entry.split(QLatin1Char(':'));
    if (parts.size() != 2) continue;
    const QString quotes = QStringLiteral("\"'");
    values.insert(trimmed(parts[0].trimmed(), quotes), trimmed(parts[1].trimmed(), quotes));
  }
  FacebookSession result{values.value(QStringLiteral("session_key")),
                         values.value(QStringLiteral("uid")),
                         values.value(QStringLiteral("secret"))};
  if (result.sessionKey.isEmpty() || result.uid.isEmpty() || result.secret.isEmpty())
    return std::nullopt;
  return result;
}

}  // namespace vesk
