#pragma once

#include <QString>
#include <QUrl>
#include <variant>

namespace vesk::VeskToastLink {

// What clicking a toast's link (or its marketing picture) does with its target.
struct OpenUrl {
  QUrl url;
};
struct OpenFile {
  QString path;
};
struct Refuse {
  QString reason;
};
using Decision = std::variant<OpenUrl, OpenFile, Refuse>;

// A target with a scheme is opened only when it is a web link (http or https) with a host; any
// other scheme (file:, javascript:, a custom handler, ...) is refused. A target without a scheme
// is a local file (the Save destination's path) and is opened only when it is an absolute path to
// an existing file.
Decision decide(const QString &target);

// The same for a marketing link: web links only.
Decision decideWebOnly(const QString &target);

}  // namespace vesk::VeskToastLink
