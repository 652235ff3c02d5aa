/*
 * Builds paths for new capture files in the New Captures folder under the temporary directory;
 * both public functions go through freePath, which creates the folder first and then names the
 * file after the current time.
 */
#include "capture/NewCapturesFolder.h"

#include "platform/Paths.h"
#include "platform/PathUtilities.h"

#include <QDateTime>

namespace vesk::NewCapturesFolder {

QString path() { return Paths::temporaryDir() + QStringLiteral("/New Captures"); }

namespace {

std::expected<QString, QString> freePath(const QString &extension) {
  const QString folder = path();
  // A failure to create the folder is passed up as the error, and no path is built.
  if (auto made = Paths::ensurePrivateDir(folder); !made) return std::unexpected(made.error());
  const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("'Capture' yyyy-MM-dd 'at' HH.mm.ss"));
  return folder + QLatin1Char('/') + PathUtilities::generateUniqueNameInFolder(folder, stem, extension);
}

}  // namespace

std::expected<QString, QString> tempImageFilepath() { return freePath(QStringLiteral("png")); }

std::expected<QString, QString> tempMovieFilepath(const QString &extension) { return freePath(extension); }

}  // namespace vesk::NewCapturesFolder
