#include "net/HVNRESTXML.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QHash>
#include <QVariantList>
#include <memory>
#include <mutex>

namespace vesk::HVNRESTXML {

namespace {

struct DocumentFree {
  void operator()(xmlDoc *document) const { xmlFreeDoc(document); }
};
struct XmlCharFree {
  void operator()(xmlChar *text) const { xmlFree(text); }
};

QString text(const xmlChar *utf8) {
  return utf8 ? QString::fromUtf8(reinterpret_cast<const char *>(utf8)) : QString();
}

QString nodeContent(const xmlNode *node) {
  const std::unique_ptr<xmlChar, XmlCharFree> content(xmlNodeGetContent(node));
  return text(content.get());
}

bool isText(const xmlNode *node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

QVariantMap dictionaryOf(const xmlNode *element);

QVariant valueOf(const xmlNode *element) {
  const xmlNode *first = element->children;
  if (first == nullptr) return nullValue();
  if (first->next == nullptr && isText(first)) return nodeContent(first);
  return dictionaryOf(element);
}

QVariantMap dictionaryOf(const xmlNode *element) {
  // Values are gathered per name first, so a repeated name grows one list in place: storing into
  // the map at each repeat would copy the whole list every time.
  QHash<QString, QVariantList> values;
  for (const xmlNode *child = element->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    const QString name = text(child->name);
    QVariant value = valueOf(child);
    if (child->properties != nullptr) {
      QVariantMap withAttributes;
      if (!isNullValue(value)) withAttributes.insert(name, value);
      for (const xmlAttr *attribute = child->properties; attribute; attribute = attribute->next) {
        withAttributes.insert(text(attribute->name),
                              nodeContent(reinterpret_cast<const xmlNode *>(attribute)));
      }
      value = withAttributes;
    }
    values[name].append(std::move(value));
  }
  QVariantMap dictionary;
  for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
    dictionary.insert(entry.key(),
                      entry->size() == 1 ? entry->first() : QVariant::fromValue(*entry));
  }
  return dictionary;
}

std::unique_ptr<xmlDoc, DocumentFree> readDocument(const QByteArray &bytes) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  if (bytes.isEmpty() || bytes.size() > kMaxDocumentBytes) return nullptr;
  // Repair what can be repaired; no network, no DTD loading, no entity substitution. Services
  // send UTF-8 even where the declaration names another encoding (some front ends write
  // "utf-16" or a made-up name), and decoding by such a name garbles the text and drops its
  // '&', '<' and '>', so the declaration is ignored.
  constexpr int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR |
                          XML_PARSE_NOWARNING | XML_PARSE_NOCDATA | XML_PARSE_IGNORE_ENC;
  return std::unique_ptr<xmlDoc, DocumentFree>(
      xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8", options));
}

}  // namespace

QVariant nullValue() { return QVariant::fromValue(nullptr); }

bool isNullValue(const QVariant &value) { return value.typeId() == QMetaType::Nullptr; }

std::optional<Document> parse(const QByteArray &bytes) {
  const auto document = readDocument(bytes);
  const xmlNode *root = document ? xmlDocGetRootElement(document.get()) : nullptr;
  if (root == nullptr) return std::nullopt;
  Document result;
  result.rootName = text(root->name);
  for (const xmlAttr *attribute = root->properties; attribute; attribute = attribute->next) {
    result.rootAttributes.insert(text(attribute->name),
                                 nodeContent(reinterpret_cast<const xmlNode *>(attribute)));
  }
  result.children = dictionaryOf(root);
  return result;
}

QVariantMap createDictionary(const QByteArray &xmlElementText) {
  const std::optional<Document> document = parse(xmlElementText);
  return document ? document->children : QVariantMap();
}

}  // namespace vesk::HVNRESTXML
