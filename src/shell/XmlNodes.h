#pragma once

#include <libxml/tree.h>

#include <QString>

namespace vesk {

// Owners of what libxml2 hands out, for std::unique_ptr.
struct XmlDocFreer {
  void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
struct XmlStringFreer {
  void operator()(xmlChar *text) const { xmlFree(text); }
};

inline bool isNamedElement(const xmlNode *node, const char *name) {
  return node->type == XML_ELEMENT_NODE &&
         xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

// An element's text and CDATA children; entity references stay unexpanded, so no entity can make
// the text grow.
inline QString elementText(const xmlNode *node) {
  QString text;
  for (const xmlNode *part = node->children; part; part = part->next) {
    if ((part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) && part->content) {
      text += QString::fromUtf8(reinterpret_cast<const char *>(part->content));
    }
  }
  return text;
}

}  // namespace vesk
