#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "net/XmlDocument.h"

// XML replies of REST services turned into dictionaries.
namespace vesk::HVNRESTXML {

// The value of an element without content (`<x/>`): present in the dictionary, but null.
QVariant nullValue();
bool isNullValue(const QVariant &value);

struct Document {
  QString rootName;
  QVariantMap rootAttributes;
  // The root element's children as createDictionary makes them; the root's own attributes are not
  // kept.
  QVariantMap children;
};

// A reply document is a few kilobytes; past this size it is not parsed at all.
constexpr qsizetype kMaxDocumentBytes = XmlDocument::kMaxBytes;

// Parses a reply as XmlDocument reads a reply (broken markup repaired as far as it can be, UTF-8
// whatever encoding it declares, in time linear in its size, never reaching the network, never
// expanding entities). Nothing when no root element can be made out or a limit of XmlDocument is
// passed.
std::optional<Document> parse(const QByteArray &bytes);

// The dictionary of the children of `xmlElementText`'s root element: for every child element in
// document order its value is its text when its only node is text, the dictionary of its own
// children when it has others, and nullValue() when it is empty; an element with attributes
// becomes a dictionary of its attributes plus the former value under the element's own name;
// a repeated name turns into a list in document order.
// Example: <err code="100" msg="Bad"/> gives {"err": {"code": "100", "msg": "Bad"}}.
QVariantMap createDictionary(const QByteArray &xmlElementText);

// The children of an element as such a dictionary holds it: an element with attributes is a
// dictionary of them with its children under its own name (`name`), one without is its children.
QVariantMap childrenOf(const QVariant &element, const QString &name);
// A value that is one element or a list of them, as a list of elements (dictionaries); the bare
// texts a damaged reply may mix in are left out.
QVariantList elements(const QVariant &value);

}  // namespace vesk::HVNRESTXML
