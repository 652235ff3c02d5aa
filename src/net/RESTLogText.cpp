/*
 * Produces text that is fit for the REST log. isSecretName decides which names hide their values.
 * replyForLog applies it to XML-like elements in a capped reply, and dictionaryForLog applies it
 * to map keys, recursing into nested maps.
 */
#include "net/RESTLogText.h"

#include <QRegularExpression>
#include <QStringList>

#include "log/LogRedaction.h"

namespace vesk::RESTLogText {

namespace {
constexpr qsizetype kMaxReplyLogBytes = 4096;
}  // namespace

bool isSecretName(QStringView name) {
  if (LogRedaction::isSecretKey(name)) return true;
  const QString lower = name.toString().toLower();
  // Catches names such as "newPassword" in any case, and "activatecode" only as the whole name.
  return lower.contains(QLatin1String("password")) || lower == QLatin1String("activatecode");
}

QString replyForLog(const QByteArray &reply) {
  // The cut is made on bytes, before decoding, so a multi-byte character split at 4096 decodes as
  // a replacement character.
  QString text = QString::fromUtf8(reply.left(kMaxReplyLogBytes));
  if (reply.size() > kMaxReplyLogBytes) {
    text += QStringLiteral("... (%1 bytes)").arg(reply.size());
  }
  // <name ...>value</name> for every secret name; the log manager's own pass covers the rest.
  static const QRegularExpression element(
      QStringLiteral(R"re(<([A-Za-z_][\w.:-]*)(\s[^<>]*)?>([^<]*)</\1\s*>)re"));
  QString out;
  qsizetype copied = 0;
  auto it = element.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // Empty values are left as they are, so nothing is replaced.
    if (!isSecretName(match.capturedView(1)) || match.capturedLength(3) == 0) continue;
    out += QStringView(text).mid(copied, match.capturedStart(3) - copied);
    out += QLatin1String(kRedacted);
    copied = match.capturedEnd(3);
  }
  // copied stays 0 only when nothing was replaced, since a value always follows its opening tag.
  if (copied == 0) return text;
  out += QStringView(text).mid(copied);
  return out;
}

QString dictionaryForLog(const QVariantMap &dictionary) {
  QStringList entries;
  for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
    QString value;
    if (isSecretName(it.key())) {
      value = QLatin1String(kRedacted);
    } else if (it->typeId() == QMetaType::QVariantMap) {
      value = dictionaryForLog(it->toMap());
    } else if (it->typeId() == QMetaType::QVariantList) {
      // Lists show only their length, so secrets inside them are never printed.
      value = QStringLiteral("(%1 items)").arg(it->toList().size());
    } else if (it->typeId() == QMetaType::QByteArray) {
      value = QStringLiteral("<%1 bytes>").arg(it->toByteArray().size());
    } else {
      value = it->toString();
    }
    entries.append(QStringLiteral("%1 = %2").arg(it.key(), value));
  }
  return QStringLiteral("{") + entries.join(QStringLiteral("; ")) + QStringLiteral("}");
}

}  // namespace vesk::RESTLogText
