/*
 * Reads the sun launcher's poses and drawing offsets from a property list. `load` opens the file
 * and parses it with PropertyList, and `fromPropertyList` walks the root map's "states" and
 * "graphicsOffsets" lists. Each state dictionary becomes a State through `fromDictionary`, and
 * every number goes through `readNumber`, so a value of the wrong type keeps the field's previous
 * value. An unopenable file, unparsable data or a root that is not a map gives an empty
 * Configuration, not an error.
 */
#include "launcher/SunLauncherConfig.h"

#include <QFile>
#include <QVariantList>
#include <QVariantMap>

#include "platform/PropertyList.h"
#include "launcher/LauncherResources.h"

namespace vesk::SunLauncherConfig {

namespace {

// Writes `out` only when the key holds a number; a missing or non-numeric value leaves whatever
// the caller put there first, so callers set their default before calling.
void readNumber(const QVariantMap &dictionary, const char *key, float &out) {
  const QVariant value = dictionary.value(QLatin1String(key));
  if (PropertyList::isNumber(value)) {
    out = value.toFloat();
  }
}

}  // namespace

// Names are given in ElementIndex order; distance, scale and trans keep their zero defaults.
std::array<Element, kElementCount> State::defaultElements() {
  static const char *const names[kElementCount] = {"sunBody", "sunRay22", "ball22", "sunRay45",
                                                   "ball45",  "sunRay67", "ball67", "sunRay11",
                                                   "sunRay34", "sunRay56", "sunRay79"};
  std::array<Element, kElementCount> elements;
  for (int i = 0; i < kElementCount; ++i) {
    elements[std::size_t(i)].name = QString::fromLatin1(names[i]);
  }
  return elements;
}

State State::fromDictionary(const QVariantMap &dictionary) {
  State state;
  if (const QVariant name = dictionary.value(QStringLiteral("stateName")); name.typeId() == QMetaType::QString) {
    state.stateName = name.toString();
  }
  // Read as a float and truncated toward zero, so 2.9 clicks becomes 2.
  float afterClicks = 0;
  readNumber(dictionary, "afterClicks", afterClicks);
  state.afterClicks = int(afterClicks);
  readNumber(dictionary, "mouseRadius", state.mouseRadius);
  readNumber(dictionary, "mouseX", state.mouseX);
  readNumber(dictionary, "mouseY", state.mouseY);
  readNumber(dictionary, "anyParam", state.anyParam);

  // A missing or non-list "elements" gives an empty list, and all 11 elements then get the
  // invisible fill below. `i` outlives the loop so the fill starts where reading stopped: with 7
  // entries, indices 0–6 are read and 7–10 get trans 100.
  const QVariantList list = dictionary.value(QStringLiteral("elements")).toList();
  std::size_t i = 0;
  for (; i < std::size_t(list.size()) && i < std::size_t(kElementCount); ++i) {
    const QVariantMap entry = list[qsizetype(i)].toMap();
    Element &element = state.elements[i];
    if (const QVariant name = entry.value(QStringLiteral("name")); name.typeId() == QMetaType::QString) {
      element.name = name.toString();
    }
    // An entry that is not a map reads as an empty map, so that element keeps its default name and
    // ends with distance, scale and trans all 0, which is fully opaque.
    element.distance = element.scale = element.trans = 0;
    readNumber(entry, "distance", element.distance);
    readNumber(entry, "scale", element.scale);
    readNumber(entry, "trans", element.trans);
  }
  // Missing elements are drawn fully transparent.
  for (; i < std::size_t(kElementCount); ++i) {
    state.elements[i].distance = 0;
    state.elements[i].scale = 0;
    state.elements[i].trans = 100;
  }
  return state;
}

Configuration Configuration::fromPropertyList(const QVariant &root) {
  Configuration configuration;
  if (root.typeId() != QMetaType::QVariantMap) {
    return configuration;
  }
  const QVariantMap map = root.toMap();
  // Entries that are not maps are skipped, so a state's index is its position among the valid
  // entries only.
  for (const QVariant &entry : map.value(QStringLiteral("states")).toList()) {
    if (entry.typeId() == QMetaType::QVariantMap) {
      configuration.states.push_back(State::fromDictionary(entry.toMap()));
    }
  }
  // Unlike states, every entry is kept; one that is not a map becomes an offset with an empty name
  // and zero adjustments.
  for (const QVariant &entry : map.value(QStringLiteral("graphicsOffsets")).toList()) {
    const QVariantMap offset = entry.toMap();
    GraphicsOffset graphicsOffset;
    graphicsOffset.name = offset.value(QStringLiteral("name")).toString();
    readNumber(offset, "adjX", graphicsOffset.adjX);
    readNumber(offset, "adjY", graphicsOffset.adjY);
    configuration.graphicsOffsets.push_back(graphicsOffset);
  }
  return configuration;
}

Configuration Configuration::load(const QString &path) {
  // Runs before the QFile is opened so that a resource path such as the default one can be found.
  LauncherResources::ensureLoaded();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  const auto root = PropertyList::fromData(file.readAll());
  return root ? fromPropertyList(*root) : Configuration{};
}

// The first entry with a matching name wins; an unknown name gives a zero offset carrying that
// name, so the graphic is drawn unadjusted.
GraphicsOffset Configuration::offsetNamed(const QString &name) const {
  for (const GraphicsOffset &offset : graphicsOffsets) {
    if (offset.name == name) {
      return offset;
    }
  }
  return {name, 0, 0};
}

}  // namespace vesk::SunLauncherConfig
