#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace vesk {

// The session Facebook's login page hands back in the "next" address's query:
// "session={"session_key":"...","uid":"...","secret":"...",...}" (percent-escaped). Any thread.
struct FacebookSession {
  QString sessionKey;
  QString uid;
  QString secret;

  // The first query piece that begins with "session=", unescaped, trimmed of braces and split at
  // ","; each piece of exactly one ":" gives a name and a value trimmed of quotation marks.
  // Nothing when there is no session piece or it lacks the key, the user id or the secret.
  static std::optional<FacebookSession> fromURL(const QUrl &address);
};

}  // namespace vesk
