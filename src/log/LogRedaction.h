#pragma once

#include <QString>
#include <QStringView>

// Keeps secrets out of log lines. Every line passes through redact() before it is written anywhere.
namespace vesk::LogRedaction {

inline constexpr const char *kRedacted = "<redacted>";

// True for keys whose values are secrets (password, token, signature, session key...). Matching
// ignores case, '_' and '-', and any namespace prefix ("ns:password").
bool isSecretKey(QStringView key);

// Replaces the values of secret keys by "<redacted>" in these forms:
//   key=value and key="value" (URL queries, forms, OAuth headers, XML attributes, dictionary dumps)
//   "key": value, 'key': 'value' (JSON and dictionary dumps)
//   <key>value</key>            (XML elements)
//   <key>key</key><string>value</string>   (property lists; also data/integer/real values)
//   key: value                  (plain "name: value" text; the rest of the line is dropped)
// A value is dropped up to its delimiter, so a malformed value is over-redacted, never leaked.
QString redact(const QString &text);

}  // namespace vesk::LogRedaction
