#pragma once

#include <libxml/tree.h>

#include <QByteArray>
#include <QString>
#include <expected>
#include <memory>
#include <optional>

namespace vesk {

// The program's one XML reader, over libxml2: the web services' replies, the update feed, the site
// configuration and the upsell content are all read through read(). It never reaches the network,
// never loads an external document type and never substitutes entities, and it holds every
// document to one set of limits, checked on the bytes before libxml2 parses them where libxml2
// itself would spend more than linear time:
// - at most kMaxBytes;
// - at most kMaxAttributesPerElement attributes on one element (libxml2 compares each attribute of
//   an element with every other: 100,000 of them took 47 s);
// - at most kMaxNamespaceDeclarations namespace declarations in the whole document (every prefixed
//   name is looked up through all that are in scope);
// - nesting as deep as libxml2's own limit (256).
// The counts are over the characters libxml2 will read: UTF-16 is decoded for them, and a document
// in an encoding where '<' and '=' may be written as other bytes (UTF-7, ISO-2022, UCS-4, EBCDIC)
// is refused.
// Any thread; a document is used on one thread at a time.
class XmlDocument {
 public:
  static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;
  static constexpr int kMaxAttributesPerElement = 256;
  static constexpr int kMaxNamespaceDeclarations = 1024;

  enum class Form {
    Reply,     // broken markup repaired as far as it can be; UTF-8 whatever the declaration says
    Repaired,  // broken markup repaired as far as it can be, in the encoding it declares
    Strict,    // well-formed only, in the encoding it declares
  };

  struct ReadError {
    enum class Kind { TooLarge, TooManyAttributes, TooManyNamespaces, Malformed };
    Kind kind = Kind::Malformed;
    QString text;  // for the log
  };

  // The document of `bytes`, with a root element; an error when a limit is passed or no root
  // element can be made out.
  static std::expected<XmlDocument, ReadError> read(const QByteArray &bytes, Form form);

  const xmlNode &root() const { return *xmlDocGetRootElement(mDocument.get()); }
  // The document as libxml2 holds it, for a check of its own document type.
  xmlDoc &document() const { return *mDocument; }
  bool hasDocumentType() const { return mDocument->intSubset != nullptr; }

 private:
  struct Free {
    void operator()(xmlDoc *document) const { xmlFreeDoc(document); }
  };
  explicit XmlDocument(xmlDoc *document) : mDocument(document) {}

  std::unique_ptr<xmlDoc, Free> mDocument;
};

// Reading a document's nodes.
namespace Xml {

// An element of that local name, in any namespace.
bool isElement(const xmlNode *node, const char *name);
// An element of that local name in the namespace `namespaceUri`; nullptr: in none.
bool isElement(const xmlNode *node, const char *name, const char *namespaceUri);
// The first child element `isElement(child, name, namespaceUri)`; nullptr when none.
const xmlNode *child(const xmlNode *parent, const char *name, const char *namespaceUri = nullptr);
// The node's local name.
QString name(const xmlNode *node);
// An element's text and CDATA children, entity references left unexpanded (so no entity can make
// the text grow).
QString text(const xmlNode *element);
// The attribute's value, entity references as their text; `namespaceUri` nullptr: one without a
// namespace. Nothing when the element has no such attribute.
std::optional<QString> attribute(const xmlNode *element, const char *name,
                                 const char *namespaceUri = nullptr);

}  // namespace Xml
}  // namespace vesk
