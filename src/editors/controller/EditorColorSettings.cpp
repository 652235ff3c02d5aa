/*
 * Keeps one process-wide colour map, built on first use from the initial colours overlaid with the
 * colours stored in the user defaults. setGlobalColor writes the whole map back as hex ARGB
 * strings and synchronises, and reload drops the map so that the next global() reads the defaults
 * again.
 */
#include "editors/controller/EditorColorSettings.h"

#include "platform/UserDefaults.h"

#include <QVariantMap>

namespace vesk {

namespace {

std::optional<QMap<QString, QColor>> &storage() {
  static std::optional<QMap<QString, QColor>> colors;
  return colors;
}

// A stored entry whose string does not parse as a colour is skipped, so its key keeps its initial
// colour or stays absent.
QMap<QString, QColor> readColors() {
  QMap<QString, QColor> colors = EditorColorSettings::initialColors();
  const QVariantMap stored = UserDefaults::standard().dictionaryForKey(EditorColorSettings::kDefaultsKey);
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
    const QColor color = QColor::fromString(it.value().toString());
    if (color.isValid()) {
      colors.insert(it.key(), color);
    }
  }
  return colors;
}

}  // namespace

QMap<QString, QColor> EditorColorSettings::initialColors() {
  return {{kDrawingColor, QColor(Qt::red)}, {kHiliteColor, QColor(Qt::yellow)}};
}

const QMap<QString, QColor> &EditorColorSettings::global() {
  if (!storage()) {
    storage() = readColors();
  }
  return *storage();
}

void EditorColorSettings::setGlobalColor(const QString &key, const QColor &color) {
  // Called only so that storage() is filled before the insert dereferences it.
  global();
  storage()->insert(key, color);
  QVariantMap stored;
  for (auto it = storage()->cbegin(); it != storage()->cend(); ++it) {
    stored.insert(it.key(), it.value().name(QColor::HexArgb));
  }
  UserDefaults::standard().setObject(stored, kDefaultsKey);
  UserDefaults::standard().synchronize();
}

void EditorColorSettings::reload() { storage().reset(); }

}  // namespace vesk
