/*
 * Picks a file name not yet used in a folder: slashes and NUL characters become hyphens, "." and
 * ".." become "_", the extension gets exactly one dot, and "-1", "-2" and so on go onto the base
 * until no file or link of that name exists.
 */
#include "platform/PathUtilities.h"

#include <QDir>
#include <QFileInfo>

namespace vesk {
namespace {

QString safeFileName(QString name) {
  name.replace(u'/', u'-');
  name.replace(QChar(0), u'-');
  if (name == u"." || name == u"..") name = QStringLiteral("_");
  return name;
}

QString withExtension(const QString &name, const QString &extension) {
  if (extension.isEmpty()) return name;
  return extension.startsWith(u'.') ? name + extension : name + u'.' + extension;
}

bool existsIn(const QDir &dir, const QString &name) {
  // A dangling link is taken too: writing there would follow it.
  const QFileInfo info(dir.filePath(name));
  return info.exists() || info.isSymLink();
}

}  // namespace

QString PathUtilities::generateUniqueNameInFolder(const QString &folder, const QString &desiredFileName,
                                                  const QString &extension) {
  const QDir dir(folder);
  const QString base = safeFileName(desiredFileName);
  QString name = withExtension(base, extension);
  // For example, with "report" and "txt", when report.txt and report-1.txt exist, the loop returns
  // report-2.txt.
  for (int n = 1; existsIn(dir, name); ++n) {
    name = withExtension(base + QStringLiteral("-%1").arg(n), extension);
  }
  return name;
}

}  // namespace vesk
