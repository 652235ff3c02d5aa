#include "ChildSanitizerReports.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vesk::test {

namespace {

// Removed with its reports when the test process ends.
QTemporaryDir &reportFolder() {
  static QTemporaryDir folder(QDir::tempPath() + "/vesk-sanitizer-XXXXXX");
  return folder;
}

// Appends `option` to the sanitizer options variable `name`; a later option wins over an earlier
// one of the same name, so a child test run passes its parent's folder on to its own children.
void appendOption(const char *name, const QByteArray &option) {
  QByteArray options = qgetenv(name);
  if (!options.isEmpty()) options += ':';
  qputenv(name, options + option);
}

}  // namespace

void sendChildSanitizerReportsToFolder() {
  if (!reportFolder().isValid()) return;
  // Each sanitizer writes "<log_path>.<pid>"; LeakSanitizer reports through AddressSanitizer's.
  const QByteArray logPath = "log_path=" + QFile::encodeName(reportFolder().filePath("report"));
  for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) appendOption(name, logPath);
}

QStringList takeChildSanitizerReports() {
  QStringList reports;
  if (!reportFolder().isValid()) return reports;
  QDir folder(reportFolder().path());
  for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::ReadOnly)) reports << QString::fromUtf8(file.readAll());
    file.remove();
  }
  return reports;
}

}  // namespace vesk::test
