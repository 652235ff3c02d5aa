/*
 * Reads and writes the notes on kept captures as an XML property list holding a "titles" map and
 * an "unannounced" list. read has three outcomes: no file gives empty notes; a file that cannot be
 * read gives its error text; and a file that is malformed or of the wrong shape is kept aside,
 * logged and treated as empty notes. write removes the file when the notes are empty; otherwise it
 * makes sure the folder is private and writes the whole list.
 */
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
const QString kUnannounced = QStringLiteral("unannounced");

// A handful of captures at a time; a larger file is none of ours.
constexpr qint64 kMaxNotesBytes = 1 << 20;

}  // namespace

std::expected<KeptCaptureNotes, QString> KeptCaptureNotes::read(const QString &path) {
  if (!QFileInfo::exists(path)) return KeptCaptureNotes{};
  const auto read = PropertyList::read(path, kMaxNotesBytes);
  // Any read failure other than malformed content is returned as an error, and the file is left
  // untouched.
  if (!read && read.error().kind != PropertyList::ReadError::Kind::Malformed)
    return std::unexpected(read.error().text);
  KeptCaptureNotes notes;
  bool wellFormed = read && read->typeId() == QMetaType::QVariantMap;
  if (wellFormed) {
    const QVariantMap map = read->toMap();
    // A missing key counts as empty, because its default already has the expected type; only a key
    // that is present with the wrong type fails.
    const QVariant titles = map.value(kTitles, QVariantMap());
    const QVariant unannounced = map.value(kUnannounced, QVariantList());
    wellFormed = titles.typeId() == QMetaType::QVariantMap &&
                 unannounced.typeId() == QMetaType::QVariantList;
    const QVariantMap titleMap = titles.toMap();
    // Stops at the first title that is not a string; in that case the partly filled notes are
    // discarded below.
    for (auto it = titleMap.cbegin(); wellFormed && it != titleMap.cend(); ++it) {
      wellFormed = it.value().typeId() == QMetaType::QString;
      notes.titles.insert(it.key(), it.value().toString());
    }
    for (const QVariant &name : unannounced.toList()) {
      // Once wellFormed is false it stays false for the rest of the list.
      wellFormed = wellFormed && name.typeId() == QMetaType::QString;
      notes.unannounced << name.toString();
    }
  }
  if (!wellFormed) {
    // Also reached when the file is not a map at all. The log records where the file went, or why
    // keeping it aside failed.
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
    // Empty notes with no file succeed at once; an existing file must be removed for success.
    if (!QFileInfo::exists(path) || QFile::remove(path)) return {};
    return std::unexpected(QStringLiteral("%1 could not be removed").arg(path));
  }
  if (auto folder = Paths::ensurePrivateDir(QFileInfo(path).path()); !folder)
    return std::unexpected(folder.error());
  QVariantMap titleMap;
  for (auto it = titles.cbegin(); it != titles.cend(); ++it) titleMap.insert(it.key(), it.value());
  QVariantList names;
  for (const QString &name : unannounced) names.append(name);
  return PropertyList::writeFile(path, QVariantMap{{kTitles, titleMap}, {kUnannounced, names}},
                                 PlistFormat::Xml);
}

}  // namespace vesk
