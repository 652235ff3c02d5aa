#include "core/Version.h"

#include <QStringList>
#include <limits>

namespace vesk::NSStringVersion {

namespace {

// A part's integer value read the forgiving way version texts need: leading spaces and a sign
// allowed, digits up to the first other character, nothing numeric is 0, overflow saturates.
int integerValue(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
  qint64 value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min(limit, value * 10 + (text[i].unicode() - u'0'));
  }
  if (negative) {
    return static_cast<int>(-value);
  }
  return static_cast<int>(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

}  // namespace

int majorVersion(const QString &version) {
  return integerValue(QStringView(version).left(version.indexOf(u'.')));
}

bool isLaterVersionThan(const QString &version, const QString &other) {
  const QStringList mine = version.split(u'.');
  const QStringList theirs = other.split(u'.');
  const qsizetype shared = std::min(mine.size(), theirs.size());
  for (qsizetype i = 0; i < shared; ++i) {
    const int a = integerValue(mine[i]);
    const int b = integerValue(theirs[i]);
    if (a != b) {
      return a > b;
    }
  }
  return mine.size() > theirs.size();
}

}  // namespace vesk::NSStringVersion
