#include "capture/NewCapturesFolder.h"

#include "platform/Paths.h"
#include "widgets/PathUtilities.h"

#include <QDateTime>

namespace vesk::NewCapturesFolder {

QString path() { return Paths::temporaryDir() + QStringLiteral("/New Captures"); }

std::expected<QString, QString> tempImageFilepath() {
  const QString folder = path();
  if (auto made = Paths::ensurePrivateDir(folder); !made) return std::unexpected(made.error());
  const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("'Capture' yyyy-MM-dd 'at' HH.mm.ss"));
  return folder + QLatin1Char('/') + PathUtilities::generateUniqueNameInFolder(folder, stem, QStringLiteral("png"));
}

}  // namespace vesk::NewCapturesFolder
