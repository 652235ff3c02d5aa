/*
 * Builds the paths and folder names under which history items and fresh captures are kept, and
 * takes file names apart into extension and base. Item folders are named by 8-digit zero-padded
 * numbers, and the two parsers read those names strictly or leniently.
 */
#include "history/BinPaths.h"

#include <QDir>
#include <algorithm>
#include <limits>

#include "platform/Paths.h"

namespace vesk::BinPaths {

QString filesRootPath() { return QDir(Paths::applicationSupportDir()).filePath(QStringLiteral("Holvane/Vesk")); }

QString binRootPath() { return filesRootPath() + QStringLiteral("/Bin"); }

// New captures live in the temporary directory, not under the application-support root.
QString capturesRootPath() { return Paths::temporaryDir() + QStringLiteral("/New Captures"); }

QString keptCaptureNotesPath() { return filesRootPath() + QStringLiteral("/KeptCaptures.plist"); }

// The number is zero-padded to 8 digits: 42 gives "00000042".
QString itemFolderName(int itemNumber) { return QStringLiteral("%1").arg(itemNumber, 8, 10, QLatin1Char('0')); }

std::optional<int> itemNumberFromFolderName(QStringView name) {
  // Accepts 8 digits, or 9 without a leading zero. The result, at most 999,999,999, fits an int,
  // and a value of zero is rejected.
  if (name.size() != 8 && (name.size() != 9 || name.front() == u'0')) {
    return std::nullopt;
  }
  int number = 0;
  for (const QChar c : name) {
    if (c < u'0' || c > u'9') {
      return std::nullopt;
    }
    number = number * 10 + (c.unicode() - u'0');
  }
  return number > 0 ? std::optional<int>(number) : std::nullopt;
}

// Reads a leading number the way atoi does: blanks are skipped, a minus gives 0 and a plus is
// allowed. Reading stops at the first non-digit and clamps at INT_MAX, so "12abc" gives 12.
int numberReadFromFolderName(QStringView name) {
  qsizetype i = 0;
  while (i < name.size() && name[i].isSpace()) ++i;
  if (i < name.size() && name[i] == u'-') return 0;
  if (i < name.size() && name[i] == u'+') ++i;
  qint64 number = 0;
  for (; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i) {
    number = std::min<qint64>(number * 10 + (name[i].unicode() - u'0'), std::numeric_limits<int>::max());
  }
  return int(number);
}

QString replacingExtension(const QString &path, const QString &extension) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot counts only after the last slash and not as the name's first character. So "/x/y.png"
  // becomes "/x/y.tmb", but "/x/.tmb" becomes "/x/.tmb.stm" when stm is added.
  const QString base = dot > slash + 1 ? path.left(dot) : path;
  return base + u'.' + extension;
}

QString extensionOf(const QString &path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot > slash + 1 ? path.mid(dot + 1) : QString();
}

bool isMovieExtension(const QString &extension) {
  return extension == u"mov" || extension == u"mp4" || extension == u"swf";
}

}  // namespace vesk::BinPaths
