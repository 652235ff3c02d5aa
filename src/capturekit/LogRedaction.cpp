#include "capturekit/LogRedaction.h"

#include <QRegularExpression>
#include <array>

namespace vesk::LogRedaction {

namespace {

// Compared after lower-casing and dropping '_', '-' and '.'.
constexpr std::array kExactSecretKeys = {"pass", "pwd", "sig", "session", "authorization",
                                         "proxyauthorization", "cookie", "setcookie"};
constexpr std::array kSecretKeySuffixes = {"password", "passwd", "passphrase", "secret",
                                           "token", "signature", "authcode", "sessionkey",
                                           "sessionid", "apisig", "apikey", "privatekey"};

enum class KeyCheck { SecretKeysOnly, Always };

// One textual form: a pattern with a "key" group (unless always secret) and one or more
// alternative value groups, of which the one that took part in the match is replaced.
struct Form {
  QRegularExpression pattern;
  KeyCheck check;
  std::array<const char *, 3> valueGroups;
};

const std::array<Form, 6> &forms() {
  // Each pattern consumes only its key part and looks ahead at the value, so a harmless key never
  // swallows a secret that follows it. Compiled once per thread, never shared across threads.
  constexpr auto options = QRegularExpression::CaseInsensitiveOption;
  const auto form = [options](const char *pattern, KeyCheck check,
                              std::array<const char *, 3> groups) {
    return Form{QRegularExpression(QString::fromLatin1(pattern), options), check, groups};
  };
  thread_local const std::array<Form, 6> all = {
      // scheme://user:password@host
      form(R"re([A-Za-z][\w+.-]*://[^/\s:@]*:(?=(?<value>[^/\s@]*)@))re", KeyCheck::Always,
           {"value", nullptr, nullptr}),
      // <key>password</key><string>value</string>
      form(R"re(<key>\s*(?<key>[^<]*?)\s*</key>\s*<(?<tag>string|data|integer|real|date)>)re"
           R"re((?=(?<value>[^<]*)</\k<tag>\s*>))re",
           KeyCheck::SecretKeysOnly, {"value", nullptr, nullptr}),
      // <password attr="...">value</password>, CDATA included
      form(R"re(<(?<key>[A-Za-z_][\w.:-]*)(?:\s[^<>]*)?>)re"
           R"re((?=(?<value>(?:<!\[CDATA\[[\s\S]*?\]\]>|[^<])*)</\k<key>\s*>))re",
           KeyCheck::SecretKeysOnly, {"value", nullptr, nullptr}),
      // "password": "value", "password": 1234, and the single-quoted 'password': 'value'
      form(R"re((?<kq>["'])(?<key>[^"'\\\r\n]{1,128})\k<kq>\s*:\s*)re"
           R"re((?=(?:"(?<value>(?:[^"\\]|\\.)*)"|'(?<sq>(?:[^'\\]|\\.)*)'|(?<bare>[^\s,}\]]+))))re",
           KeyCheck::SecretKeysOnly, {"value", "sq", "bare"}),
      // password=value, password = "value", oauth_token='value', "sessionKey" = value;
      form(R"re((?<![\w.:-])(?<kq>["']?)(?<key>[A-Za-z_][\w.:-]*)\k<kq>[ \t]*=[ \t]*)re"
           R"re((?=(?:"(?<value>(?:[^"\\]|\\.)*)"|'(?<sq>[^']*)'|(?<bare>[^&\s"'<>;]*))))re",
           KeyCheck::SecretKeysOnly, {"value", "sq", "bare"}),
      // Password: value   (the rest of the line)
      form(R"re((?<![\w"'.:-])(?<key>[A-Za-z_][\w.-]*)[ \t]*:[ \t]*(?=(?<value>[^\r\n]+)))re",
           KeyCheck::SecretKeysOnly, {"value", nullptr, nullptr}),
  };
  return all;
}

QString applyForm(const QString &text, const Form &form) {
  QString out;
  qsizetype copiedUpTo = 0;
  bool changed = false;
  auto it = form.pattern.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    if (form.check == KeyCheck::SecretKeysOnly && !isSecretKey(match.capturedView(u"key"))) {
      continue;
    }
    for (const char *group : form.valueGroups) {
      if (group == nullptr) {
        break;
      }
      const QString name = QString::fromLatin1(group);
      const qsizetype start = match.capturedStart(name);
      const qsizetype length = match.capturedLength(name);
      if (start < 0 || length == 0) {
        continue;
      }
      if (start < copiedUpTo) {
        break;   // inside a value already dropped
      }
      out += QStringView(text).mid(copiedUpTo, start - copiedUpTo);
      out += QLatin1String(kRedacted);
      copiedUpTo = start + length;
      changed = true;
      break;
    }
  }
  if (!changed) {
    return text;
  }
  out += QStringView(text).mid(copiedUpTo);
  return out;
}

}  // namespace

bool isSecretKey(QStringView key) {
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
  if (normalised.isEmpty()) {
    return false;
  }
  for (const char *exact : kExactSecretKeys) {
    if (normalised == QLatin1String(exact)) {
      return true;
    }
  }
  for (const char *suffix : kSecretKeySuffixes) {
    if (normalised.endsWith(QLatin1String(suffix))) {
      return true;
    }
  }
  return false;
}

QString redact(const QString &text) {
  if (!text.contains(u'=') && !text.contains(u':') && !text.contains(u'<')) {
    return text;
  }
  QString result = text;
  for (const Form &form : forms()) {
    result = applyForm(result, form);
  }
  return result;
}

}  // namespace vesk::LogRedaction
