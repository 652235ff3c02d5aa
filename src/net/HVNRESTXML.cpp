/*
 * Turns a reply's XML tree into nested QVariantMaps. parse reads the document and keeps the root's
 * name and attributes apart, while dictionaryOf and valueOf recurse through the child elements.
 * childrenOf and elements help callers walk the result, whatever shape a repeated or attributed
 * element took.
 */
#include "net/HVNRESTXML.h"

#include <QHash>
#include <QVariantList>

#include "net/XmlDocument.h"

namespace vesk::HVNRESTXML {

namespace {

// A text node's text, or an attribute's value.
QString nodeContent(const xmlNode *node) {
  xmlChar *content = xmlNodeGetContent(node);
  const QString text =
      content ? QString::fromUtf8(reinterpret_cast<const char *>(content)) : QString();
  xmlFree(content);
  return text;
}

bool isText(const xmlNode *node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

QVariantMap dictionaryOf(const xmlNode *element);

QVariant valueOf(const xmlNode *element) {
  const xmlNode *first = element->children;
  if (first == nullptr) return nullValue();
  // Only a lone text or CDATA child yields text: <a>x</a> gives "x", while <a>x<!--c-->y</a> has
  // three nodes and becomes an empty dictionary, because non-element nodes are skipped.
  if (first->next == nullptr && isText(first)) return nodeContent(first);
  return dictionaryOf(element);
}

QVariantMap dictionaryOf(const xmlNode *element) {
  // Values are gathered per name first, so a repeated name grows one list in place: storing into
  // the map at each repeat would copy the whole list every time.
  QHash<QString, QVariantList> values;
  for (const xmlNode *child = element->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    const QString name = Xml::name(child);
    QVariant value = valueOf(child);
    if (child->properties != nullptr) {
      QVariantMap withAttributes;
      // An empty element with attributes keeps just its attributes; an attribute named like its
      // element replaces the element's value, since the later insert overwrites it.
      if (!isNullValue(value)) withAttributes.insert(name, value);
      for (const xmlAttr *attribute = child->properties; attribute; attribute = attribute->next) {
        withAttributes.insert(Xml::name(reinterpret_cast<const xmlNode *>(attribute)),
                              nodeContent(reinterpret_cast<const xmlNode *>(attribute)));
      }
      value = withAttributes;
    }
    values[name].append(std::move(value));
  }
  QVariantMap dictionary;
  // QVariantMap orders its keys itself, so the hash's iteration order does not matter; only the
  // order within each list follows the document.
  for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
    dictionary.insert(entry.key(),
                      entry->size() == 1 ? entry->first() : QVariant::fromValue(*entry));
  }
  return dictionary;
}

}  // namespace

QVariant nullValue() { return QVariant::fromValue(nullptr); }

bool isNullValue(const QVariant &value) { return value.typeId() == QMetaType::Nullptr; }

std::optional<Document> parse(const QByteArray &bytes) {
  const auto document = XmlDocument::read(bytes, XmlDocument::Form::Reply);
  if (!document) return std::nullopt;
  // The tree lives only inside this function; every value taken from it is copied into new
  // QStrings.
  const xmlNode *root = &document->root();
  Document result;
  result.rootName = Xml::name(root);
  for (const xmlAttr *attribute = root->properties; attribute; attribute = attribute->next) {
    result.rootAttributes.insert(Xml::name(reinterpret_cast<const xmlNode *>(attribute)),
                                 nodeContent(reinterpret_cast<const xmlNode *>(attribute)));
  }
  result.children = dictionaryOf(root);
  return result;
}

QVariantMap createDictionary(const QByteArray &xmlElementText) {
  const std::optional<Document> document = parse(xmlElementText);
  return document ? document->children : QVariantMap();
}

QVariantMap childrenOf(const QVariant &element, const QString &name) {
  const QVariantMap map = element.toMap();
  const QVariant inner = map.value(name);
  if (inner.typeId() == QMetaType::QVariantMap) return inner.toMap();
  return map;
}

QVariantList elements(const QVariant &value) {
  // A single element becomes a one-entry list; text or null values give an empty list.
  if (value.typeId() == QMetaType::QVariantMap) return {value};
  QVariantList found;
  if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant &entry : value.toList()) {
      if (entry.typeId() == QMetaType::QVariantMap) found.append(entry);
    }
  }
  return found;
}

}  // namespace vesk::HVNRESTXML
