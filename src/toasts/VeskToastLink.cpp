/*
 * Decides what a toast's link target may open: an http or https address with a host, or an
 * existing absolute file path; anything else is refused with a reason.
 */
#include "toasts/VeskToastLink.h"

#include <QDir>
#include <QFileInfo>

namespace vesk::VeskToastLink {

namespace {

bool looksLikeScheme(const QString &target) {
  // "scheme:" as URLs spell it; a local path never starts that way.
  const qsizetype colon = target.indexOf(u':');
  if (colon <= 0) return false;
  // For "/tmp/a:b" the character before the colon includes "/", which fails the check, so the
  // target is treated as a path.
  for (qsizetype i = 0; i < colon; ++i) {
    const QChar c = target.at(i);
    const bool ok = c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.';
    if (!ok || (i == 0 && !c.isLetter())) return false;
  }
  return true;
}

}  // namespace

Decision decideWebOnly(const QString &target) {
  const QUrl url(target.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // The scheme compares case-insensitively; an address with no host, such as http:page, is
  // refused.
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
    return Refuse{QStringLiteral("not a web link: %1").arg(target)};
  }
  return OpenUrl{url};
}

Decision decide(const QString &target) {
  if (target.isEmpty()) {
    return Refuse{QStringLiteral("no target")};
  }
  if (looksLikeScheme(target)) {
    return decideWebOnly(target);
  }
  const QFileInfo file(target);
  // Relative paths, and anything that is not a regular file such as a directory, are refused.
  if (!QDir::isAbsolutePath(target) || !file.isFile()) {
    return Refuse{QStringLiteral("no such file: %1").arg(target)};
  }
  return OpenFile{file.absoluteFilePath()};
}

}  // namespace vesk::VeskToastLink
