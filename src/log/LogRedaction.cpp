#include "log/LogRedaction.h"

#include <QRegularExpression>

#include <array>
#include <functional>

namespace vesk::LogRedaction {

namespace {

// Compared after lower-casing and dropping '_', '-' and '.'.
constexpr std::array kExactSecretKeys = {"pass", "pwd", "sig", "session", "authorization",
                                         "proxyauthorization", "cookie", "setcookie", "code",
                                         "auth", "frob"};
constexpr std::array kSecretKeySuffixes = {"password", "passwd", "passphrase", "secret",
                                           "token", "signature", "authcode", "sessionkey",
                                           "sessionid", "apisig", "apikey", "privatekey",
                                           "verifier", "credentials", "userpwd"};
// Secret as a key=value or JSON key, but words too common in plain "Name: value" text ("error
// code: 404") to drop the rest of such a line for.
constexpr std::array kNotSecretInPlainText = {"code", "auth"};
// Keys whose value is "<scheme> <credentials>" (an HTTP authorisation header).
constexpr std::array kSchemeKeys = {"authorization", "proxyauthorization"};

QString normalisedKey(QStringView key) {
  const qsizetype colon = key.lastIndexOf(u':');
  if (colon >= 0) {
    key = key.mid(colon + 1);
  }
  QString normalised;
  normalised.reserve(key.size());
  for (QChar c : key) {
    if (c != u'_' && c != u'-' && c != u'.') {
      normalised += c.toLower();
    }
  }
  return normalised;
}

template <size_t N>
bool isOneOf(const QString &normalised, const std::array<const char *, N> &words) {
  for (const char *word : words) {
    if (normalised == QLatin1String(word)) {
      return true;
    }
  }
  return false;
}

bool isSecretNormalised(const QString &normalised) {
  if (normalised.isEmpty()) {
    return false;
  }
  if (isOneOf(normalised, kExactSecretKeys)) {
    return true;
  }
  for (const char *suffix : kSecretKeySuffixes) {
    if (normalised.endsWith(QLatin1String(suffix))) {
      return true;
    }
  }
  return false;
}

// A value's extent [start, end) in the text; empty when there is none.
struct Extent {
  qsizetype start = 0;
  qsizetype end = 0;
  bool isEmpty() const { return end <= start; }
};

// Where the value after a matched key lies. Each function reads from `from` forward and stops at
// the value's delimiter, so every character of a line is looked at a bounded number of times.
using ValueFinder = std::function<Extent(const QString &text, qsizetype from, const QString &normalisedKey)>;

bool isOneOfChars(QChar c, QStringView chars) { return chars.contains(c); }

qsizetype runUntil(const QString &text, qsizetype from, QStringView stops) {
  qsizetype end = from;
  while (end < text.size() && !isOneOfChars(text.at(end), stops)) {
    ++end;
  }
  return end;
}

// A quoted value after its opening quote: up to the closing quote, a backslash escaping the next
// character when `escapes`; an unclosed one runs to the end of the line.
Extent quoted(const QString &text, qsizetype from, QChar quote, bool escapes) {
  qsizetype end = from;
  while (end < text.size() && text.at(end) != quote && text.at(end) != u'\n' && text.at(end) != u'\r') {
    end += (escapes && text.at(end) == u'\\' && end + 1 < text.size()) ? 2 : 1;
  }
  return {from, std::min(end, text.size())};
}

// XML text: character data and CDATA sections up to the next other markup.
Extent xmlText(const QString &text, qsizetype from) {
  static const QString cdataOpen = QStringLiteral("<![CDATA[");
  qsizetype end = from;
  while (end < text.size()) {
    if (text.at(end) != u'<') {
      ++end;
      continue;
    }
    if (QStringView(text).mid(end).startsWith(cdataOpen)) {
      const qsizetype close = text.indexOf(QStringLiteral("]]>"), end + cdataOpen.size());
      end = close < 0 ? text.size() : close + 3;
      continue;
    }
    break;
  }
  return {from, end};
}

Extent keyValueValue(const QString &text, qsizetype from, const QString &normalised) {
  if (from >= text.size()) {
    return {};
  }
  const QChar first = text.at(from);
  if (first == u'"') {
    return quoted(text, from + 1, u'"', true);
  }
  if (first == u'\'') {
    return quoted(text, from + 1, u'\'', false);
  }
  static const QString bareStops = QStringLiteral("&\t\n\r \"'<>;");
  Extent value{from, runUntil(text, from, bareStops)};
  // "Authorization=Bearer abc": the scheme and the credentials after it.
  if (!value.isEmpty() && isOneOf(normalised, kSchemeKeys)) {
    qsizetype next = value.end;
    while (next < text.size() && (text.at(next) == u' ' || text.at(next) == u'\t')) {
      ++next;
    }
    const qsizetype credentialsEnd = runUntil(text, next, bareStops);
    if (credentialsEnd > next) {
      value.end = credentialsEnd;
    }
  }
  return value;
}

Extent jsonValue(const QString &text, qsizetype from, const QString &) {
  if (from >= text.size()) {
    return {};
  }
  if (text.at(from) == u'"') {
    return quoted(text, from + 1, u'"', true);
  }
  if (text.at(from) == u'\'') {
    return quoted(text, from + 1, u'\'', true);
  }
  return {from, runUntil(text, from, u"\t\n\r ,}]")};
}

// password%3Dvalue%26next%3D...: up to the encoded '&' or a real delimiter.
Extent urlEncodedValue(const QString &text, qsizetype from, const QString &) {
  qsizetype end = from;
  while (end < text.size()) {
    const QChar c = text.at(end);
    if (isOneOfChars(c, u"&\t\n\r \"'<>;,")) {
      break;
    }
    if (c == u'%' && QStringView(text).mid(end, 3).compare(u"%26", Qt::CaseInsensitive) == 0) {
      break;
    }
    ++end;
  }
  return {from, end};
}

Extent restOfLine(const QString &text, qsizetype from, const QString &) {
  return {from, runUntil(text, from, u"\r\n")};
}

// scheme://user:password@host — the password runs to the last '@' of the authority, so one that
// holds an '@' itself is dropped whole.
Extent urlPassword(const QString &text, qsizetype from, const QString &) {
  const qsizetype authorityEnd = runUntil(text, from, u"/?#\t\n\r ");
  const qsizetype at = QStringView(text).mid(from, authorityEnd - from).lastIndexOf(u'@');
  return at < 0 ? Extent{} : Extent{from, from + at};
}

Extent xmlValue(const QString &text, qsizetype from, const QString &) { return xmlText(text, from); }

enum class KeyCheck { Always, SecretKeys, SecretKeysInPlainText };

// One textual form: a pattern that matches a key and what leads to its value (never the value
// itself, so no match reads further than its key), and the function that finds the value.
struct Form {
  QRegularExpression pattern;
  KeyCheck check;
  ValueFinder value;
};

const std::array<Form, 7> &forms() {
  // Compiled once per thread, never shared across threads. Every pattern starts only at the
  // beginning of a word (a look-behind), so a long word is tried once, not at each of its letters.
  constexpr auto options = QRegularExpression::CaseInsensitiveOption;
  const auto form = [options](const char *pattern, KeyCheck check, ValueFinder value) {
    return Form{QRegularExpression(QString::fromLatin1(pattern), options), check, std::move(value)};
  };
  thread_local const std::array<Form, 7> all = {
      // scheme://user:password@host
      form(R"re((?<![\w+.-])[A-Za-z][\w+.-]{0,31}://[^/\s:@]*:)re", KeyCheck::Always, urlPassword),
      // <key>password</key><string>value</string>, CDATA included
      form(R"re(<key>\s{0,64}(?<key>[^<]{0,256}?)\s{0,64}</key>\s{0,64}<(?:string|data|integer|real|date)>)re",
           KeyCheck::SecretKeys, xmlValue),
      // <password attr="...">value</password>, CDATA included
      form(R"re(<(?<key>[A-Za-z_][\w.:-]{0,127})(?:\s[^<>]*)?>)re", KeyCheck::SecretKeys, xmlValue),
      // "password": "value", "password": 1234, and the single-quoted 'password': 'value'
      form(R"re((?<kq>["'])(?<key>[^"'\\\r\n]{1,128})\k<kq>\s{0,64}:\s{0,64})re", KeyCheck::SecretKeys,
           jsonValue),
      // password=value, password = "value", oauth_token='value', "sessionKey" = value;
      form(R"re((?<![\w.:-])(?<kq>["']?)(?<key>[A-Za-z_][\w.:-]{0,127})\k<kq>[ \t]{0,64}=[ \t]{0,64})re",
           KeyCheck::SecretKeys, keyValueValue),
      // URL-encoded pairs, as OAuth signature base strings hold them: oauth_token%3Dvalue%26...
      form(R"re((?:(?<![\w.:%-])|(?<=%26)|(?<=%3F)|(?<=%2C)|(?<=%20))(?<key>[A-Za-z_][\w.-]{0,127})%3D)re",
           KeyCheck::SecretKeys, urlEncodedValue),
      // Password: value   (the rest of the line)
      form(R"re((?<![\w"'.:-])(?<key>[A-Za-z_][\w.-]{0,127})[ \t]{0,64}:[ \t]{0,64})re",
           KeyCheck::SecretKeysInPlainText, restOfLine),
  };
  return all;
}

bool keyQualifies(const Form &form, const QRegularExpressionMatch &match, QString &normalised) {
  if (form.check == KeyCheck::Always) {
    return true;
  }
  normalised = normalisedKey(match.capturedView(u"key"));
  if (!isSecretNormalised(normalised)) {
    return false;
  }
  return form.check != KeyCheck::SecretKeysInPlainText || !isOneOf(normalised, kNotSecretInPlainText);
}

// Linear in the text: matching resumes after each key, or after the value it dropped.
QString applyForm(const QString &text, const Form &form) {
  QString out;
  qsizetype copiedUpTo = 0;
  qsizetype searchFrom = 0;
  bool changed = false;
  while (searchFrom <= text.size()) {
    // The text was checked once (see redact()): checking it again on every call would make the
    // whole redaction quadratic.
    const QRegularExpressionMatch match = form.pattern.match(
        text, searchFrom, QRegularExpression::NormalMatch,
        QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!match.hasMatch()) {
      break;
    }
    const qsizetype keyEnd = match.capturedEnd(0);
    searchFrom = std::max(keyEnd, match.capturedStart(0) + 1);
    QString normalised;
    if (!keyQualifies(form, match, normalised)) {
      continue;
    }
    const Extent value = form.value(text, keyEnd, normalised);
    if (value.isEmpty()) {
      continue;
    }
    out += QStringView(text).mid(copiedUpTo, value.start - copiedUpTo);
    out += QLatin1String(kRedacted);
    copiedUpTo = value.end;
    searchFrom = std::max(searchFrom, value.end);
    changed = true;
  }
  if (!changed) {
    return text;
  }
  out += QStringView(text).mid(copiedUpTo);
  return out;
}

}  // namespace

bool isSecretKey(QStringView key) { return isSecretNormalised(normalisedKey(key)); }

QString redact(const QString &text) {
  if (!text.contains(u'=') && !text.contains(u':') && !text.contains(u'<') && !text.contains(u'%')) {
    return text;
  }
  QString result = text;
  if (!QStringView(result).isValidUtf16()) {
    // Matching skips the per-call validity check, so lone surrogates are replaced first.
    for (qsizetype i = 0; i < result.size(); ++i) {
      const QChar c = result.at(i);
      if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
        ++i;
      } else if (c.isSurrogate()) {
        result[i] = QChar::ReplacementCharacter;
      }
    }
  }
  for (const Form &form : forms()) {
    result = applyForm(result, form);
  }
  return result;
}

}  // namespace vesk::LogRedaction
