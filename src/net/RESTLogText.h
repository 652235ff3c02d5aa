#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariantMap>

// What the REST log may show of a request or a reply. The log manager redacts the common secret
// names on its own; these helpers also hide the service parameters it does not know (password
// hashes, activation codes) and keep reply dumps short.
namespace vesk::RESTLogText {

inline constexpr const char *kRedacted = "<redacted>";

// True for a parameter or element whose value must never be logged: every name the log redaction
// treats as secret, and any name containing "password", and activation codes.
bool isSecretName(QStringView name);

// A reply as UTF-8 text, at most a few kilobytes, with the text of secret elements replaced.
QString replyForLog(const QByteArray &reply);

// "{name = value; ...}" with secret values replaced; nested dictionaries and lists are summarised.
QString dictionaryForLog(const QVariantMap &dictionary);

}  // namespace vesk::RESTLogText
