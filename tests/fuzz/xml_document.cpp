// The one XML reader: any bytes, read in each of its forms, either fail with a reason or give a
// document that keeps within the limits it promises (attributes on any element, namespace
// declarations in all), and the REST layer's dictionaries are made from any reply. The corpus
// holds attribute-heavy documents: one element of 100,000 attributes once took libxml2 47 s.
#include "FuzzTarget.h"

#include <vector>

#include "net/HVNRESTXML.h"
#include "net/XmlDocument.h"

using namespace vesk;

namespace {

// Every element of the tree, without recursion (libxml2 nests up to 256 deep).
void checkLimits(const xmlNode &root) {
  int declarations = 0;
  std::vector<const xmlNode *> pending{&root};
  while (!pending.empty()) {
    const xmlNode *node = pending.back();
    pending.pop_back();
    if (node->type != XML_ELEMENT_NODE) continue;
    int attributes = 0;
    for (const xmlAttr *attribute = node->properties; attribute; attribute = attribute->next)
      ++attributes;
    for (const xmlNs *declared = node->nsDef; declared; declared = declared->next) ++declarations;
    FUZZ_CHECK(attributes <= XmlDocument::kMaxAttributesPerElement);
    for (const xmlNode *child = node->children; child; child = child->next)
      pending.push_back(child);
  }
  FUZZ_CHECK(declarations <= XmlDocument::kMaxNamespaceDeclarations);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  for (const auto form :
       {XmlDocument::Form::Reply, XmlDocument::Form::Repaired, XmlDocument::Form::Strict}) {
    const auto document = XmlDocument::read(bytes, form);
    if (!document) {
      FUZZ_CHECK(!document.error().text.isEmpty());
      continue;
    }
    checkLimits(document->root());
  }
  const auto reply = HVNRESTXML::parse(bytes);
  FUZZ_CHECK(!reply || !reply->rootName.isEmpty());
  return 0;
}
