#include "net/XmlDocument.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>

#include <QByteArrayView>
#include <algorithm>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cstring>
#include <mutex>

namespace vesk {

namespace {

struct XmlTextFree {
  void operator()(xmlChar *text) const { xmlFree(text); }
};

const xmlChar *xml(const char *text) { return reinterpret_cast<const xmlChar *>(text); }

QString fromXml(const xmlChar *utf8) {
  return utf8 ? QString::fromUtf8(reinterpret_cast<const char *>(utf8)) : QString();
}

bool startsName(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

// The limits, on UTF-8 or single-byte text, in one pass. libxml2 ends a start tag at the next
// '<' whatever it is in (an attribute value holding one is cut there and the tag ends), so an
// element has no more attributes than there are '=' between its '<' and the next one; counting them
// needs no tokenising that could disagree with libxml2's own, broken markup included. Namespace
// declarations are every "xmlns" in such a stretch.
std::optional<XmlDocument::ReadError> limitPassed(const QByteArray &bytes) {
  using Kind = XmlDocument::ReadError::Kind;
  const char *at = bytes.constData();
  const char *const end = at + bytes.size();
  int declarations = 0;
  while ((at = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)))) != nullptr) {
    ++at;
    if (at == end || !startsName(static_cast<unsigned char>(*at))) continue;
    const auto *next = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
    const QByteArrayView tag(at, (next ? next : end) - at);
    if (tag.count('=') > XmlDocument::kMaxAttributesPerElement) {
      return XmlDocument::ReadError{Kind::TooManyAttributes,
                                    QStringLiteral("an element with more than %1 attributes")
                                        .arg(XmlDocument::kMaxAttributesPerElement)};
    }
    declarations += int(tag.count("xmlns"));
    if (declarations > XmlDocument::kMaxNamespaceDeclarations) {
      return XmlDocument::ReadError{Kind::TooManyNamespaces,
                                    QStringLiteral("more than %1 namespace declarations")
                                        .arg(XmlDocument::kMaxNamespaceDeclarations)};
    }
    if (!next) break;
    at = next;
  }
  return std::nullopt;
}

XmlDocument::ReadError unsupportedEncoding(const QString &which) {
  return {XmlDocument::ReadError::Kind::Malformed,
          QStringLiteral("in an encoding the reader does not take (%1)").arg(which)};
}

// The encoding its XML declaration names, if it has one.
std::optional<QString> declaredEncoding(const QByteArray &text) {
  static const QRegularExpression declaration(
      QStringLiteral(R"(^\x{FEFF}?\s*<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([^"'>]*)\1)"));
  const auto match = declaration.match(QString::fromUtf8(text.left(256)));
  return match.hasMatch() ? std::optional(match.captured(2)) : std::nullopt;
}

// Encodings in which '<' and '=' are those bytes and no others, so the count over the bytes is the
// count over the characters. A UTF-16 declaration over single bytes is one libxml2 ignores; every
// other encoding (UTF-7, ISO-2022, UTF-32, EBCDIC...) can write the markup otherwise.
bool isAsciiTransparent(const QString &name) {
  static const QRegularExpression transparent(
      QStringLiteral("^(UTF-?8|US-ASCII|ASCII|ISO-8859-([1-9]|1[0-6])|ISO-LATIN-1|LATIN-?1|"
                     "WINDOWS-125[0-8]|CP125[0-8]|UTF-?16)$"),
      QRegularExpression::CaseInsensitiveOption);
  return transparent.match(name).hasMatch();
}

// The limits over the characters libxml2 will read. It chooses the encoding from the first bytes
// (a byte-order mark, or "<?" in UTF-16 or UCS-4), then from the declaration unless told to ignore
// it, as a reply is: a document in UTF-16 is counted once decoded, one in an encoding the count
// cannot follow is refused. The bytes are also counted as they are, as a reply is read.
std::optional<XmlDocument::ReadError> limitPassed(const QByteArray &bytes, XmlDocument::Form form) {
  if (auto passed = limitPassed(bytes)) return passed;
  const auto *start = reinterpret_cast<const unsigned char *>(bytes.constData());
  const xmlCharEncoding detected = xmlDetectCharEncoding(start, int(std::min<qsizetype>(bytes.size(), 4)));
  switch (detected) {
    case XML_CHAR_ENCODING_NONE:
    case XML_CHAR_ENCODING_UTF8:
      break;
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE: {
      QStringDecoder decoder(detected == XML_CHAR_ENCODING_UTF16LE ? QStringConverter::Utf16LE
                                                                   : QStringConverter::Utf16BE);
      return limitPassed(QString(decoder(bytes)).toUtf8());
    }
    default:
      return unsupportedEncoding(QStringLiteral("neither UTF-8 nor UTF-16 at its start"));
  }
  if (form == XmlDocument::Form::Reply) return std::nullopt;
  const auto declared = declaredEncoding(bytes);
  if (declared && !isAsciiTransparent(*declared)) return unsupportedEncoding(*declared);
  return std::nullopt;
}

}  // namespace

std::expected<XmlDocument, XmlDocument::ReadError> XmlDocument::read(const QByteArray &bytes,
                                                                     Form form) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  if (bytes.size() > kMaxBytes) {
    return std::unexpected(ReadError{ReadError::Kind::TooLarge,
                                     QStringLiteral("larger than %1 bytes").arg(kMaxBytes)});
  }
  if (auto passed = limitPassed(bytes, form)) return std::unexpected(std::move(*passed));
  // No network, no external document type, no entity substitution; quiet. CDATA sections become
  // text.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  const char *encoding = nullptr;
  switch (form) {
    case Form::Reply:
      // Services send UTF-8 even where the declaration names another encoding (some front ends
      // write "utf-16" or a made-up name), and decoding by such a name garbles the text and drops
      // its '&', '<' and '>', so the declaration is ignored.
      options |= XML_PARSE_RECOVER | XML_PARSE_IGNORE_ENC;
      encoding = "UTF-8";
      break;
    case Form::Repaired:
      options |= XML_PARSE_RECOVER;
      break;
    case Form::Strict:
      break;
  }
  xmlDoc *document = bytes.isEmpty()
                         ? nullptr
                         : xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr,
                                         encoding, options);
  if (document == nullptr || xmlDocGetRootElement(document) == nullptr) {
    xmlFreeDoc(document);
    return std::unexpected(
        ReadError{ReadError::Kind::Malformed, QStringLiteral("not a well-formed document")});
  }
  return XmlDocument(document);
}

namespace Xml {

bool isElement(const xmlNode *node, const char *name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, xml(name)) == 0;
}

bool isElement(const xmlNode *node, const char *name, const char *namespaceUri) {
  if (!isElement(node, name)) return false;
  if (namespaceUri == nullptr) return node->ns == nullptr;
  return node->ns && node->ns->href && xmlStrcmp(node->ns->href, xml(namespaceUri)) == 0;
}

const xmlNode *child(const xmlNode *parent, const char *name, const char *namespaceUri) {
  for (const xmlNode *node = parent->children; node; node = node->next) {
    if (isElement(node, name, namespaceUri)) return node;
  }
  return nullptr;
}

QString name(const xmlNode *node) { return fromXml(node->name); }

QString text(const xmlNode *element) {
  QString text;
  for (const xmlNode *part = element->children; part; part = part->next) {
    if ((part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) && part->content) {
      text += fromXml(part->content);
    }
  }
  return text;
}

std::optional<QString> attribute(const xmlNode *element, const char *name,
                                 const char *namespaceUri) {
  const std::unique_ptr<xmlChar, XmlTextFree> value(
      namespaceUri ? xmlGetNsProp(element, xml(name), xml(namespaceUri))
                   : xmlGetNoNsProp(element, xml(name)));
  if (!value) return std::nullopt;
  return fromXml(value.get());
}

}  // namespace Xml
}  // namespace vesk
