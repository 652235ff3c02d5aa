#include "history/KeptCaptureNotes.h"

#include <QFile>
#include <QFileInfo>

#include "log/HVLog.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

namespace vesk {

namespace {

const QString kTitles = QStringLiteral("titles");

// A handful of captures at a time; a larger file is none of ours.
constexpr qint64 kMaxNotesBytes = 1 << 20;

}  // namespace

std::expected<KeptCaptureNotes, QString> KeptCaptureNotes::read(const QString &path) {
  if (!QFileInfo::exists(path)) return KeptCaptureNotes{};
  const auto read = PropertyList::read(path, kMaxNotesBytes);
  if (!read && read.error().kind != PropertyList::ReadError::Kind::Malformed)
    return std::unexpected(read.error().text);
  KeptCaptureNotes notes;
  bool wellFormed = read && read->typeId() == QMetaType::QVariantMap;
  if (wellFormed) {
    const QVariantMap map = read->toMap();
    const QVariant titles = map.value(kTitles, QVariantMap());
    wellFormed = titles.typeId() == QMetaType::QVariantMap;
    const QVariantMap titleMap = titles.toMap();
    for (auto it = titleMap.cbegin(); wellFormed && it != titleMap.cend(); ++it) {
      wellFormed = it.value().typeId() == QMetaType::QString;
      notes.titles.insert(it.key(), it.value().toString());
    }
  }
  if (!wellFormed) {
    const auto aside = AtomicFile::keepAside(path);
    HVLogWithPrefix(LogCategory::Bin | LogCategory::Error,
                    "The notes on kept captures %s are not readable (%s): kept aside as %s",
                    qPrintable(path), read ? "not notes" : qPrintable(read.error().text),
                    qPrintable(aside ? *aside : QStringLiteral("nothing, ") + aside.error()));
    return KeptCaptureNotes{};
  }
  return notes;
}

std::expected<void, QString> KeptCaptureNotes::write(const QString &path) const {
  if (isEmpty()) {
    if (!QFileInfo::exists(path) || QFile::remove(path)) return {};
    return std::unexpected(QStringLiteral("%1 could not be removed").arg(path));
  }
  if (auto folder = Paths::ensurePrivateDir(QFileInfo(path).path()); !folder)
    return std::unexpected(folder.error());
  QVariantMap titleMap;
  for (auto it = titles.cbegin(); it != titles.cend(); ++it) titleMap.insert(it.key(), it.value());
  return PropertyList::writeFile(path, QVariantMap{{kTitles, titleMap}}, PlistFormat::Xml);
}

}  // namespace vesk
