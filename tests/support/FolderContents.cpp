#include "FolderContents.h"

#include <QDirIterator>
#include <QFile>

namespace vesk::test {

QByteArray everyFileIn(const QString &folder) {
  QByteArray all;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly)) all += file.readAll();
  }
  return all;
}

QByteArray fileContents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace vesk::test
