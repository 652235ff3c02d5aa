/*
 * Reads the service's Atom documents and writes the metadata entry an upload sends. readEntry and
 * readFeed parse strictly through XmlDocument, check the root element's name and namespace, then
 * pass each <entry> element to entryOf, which keeps the first usable id, self link, title and
 * publication time among its direct children. readEntry refuses an entry that lacks an identifier
 * or a self link, while readFeed drops such entries and keeps the rest. videoId, uploadEntry and
 * lineValue work only on the strings and bytes they are given.
 */
#include "destinations/youtube/YoutubeAtom.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include "net/XmlDocument.h"

namespace vesk::YoutubeAtom {

namespace {

// The fields of one <entry> element.
Entry entryOf(const xmlNode *element) {
  Entry entry;
  // Only direct children are read. Each field takes the first child that fills it, and the
  // emptiness and validity tests skip later duplicates.
  for (const xmlNode *node = element->children; node; node = node->next) {
    if (Xml::isElement(node, "id", kAtomNamespace) && entry.identifier.isEmpty()) {
      entry.identifier = Xml::text(node).trimmed();
    } else if (Xml::isElement(node, "link", kAtomNamespace) && entry.selfLink.isEmpty() &&
               Xml::attribute(node, "rel") == QLatin1String("self")) {
      // A self link without an href leaves the field empty, so a later self link can still fill
      // it.
      entry.selfLink = Xml::attribute(node, "href").value_or(QString()).trimmed();
    } else if (Xml::isElement(node, "title", kAtomNamespace) && entry.title.isNull()) {
      entry.title = Xml::text(node);
    } else if (Xml::isElement(node, "published", kAtomNamespace) && !entry.published.isValid()) {
      // Text that does not parse, such as a date without a time, leaves the value invalid, so a
      // later <published> is tried.
      entry.published = QDateTime::fromString(Xml::text(node).trimmed(), Qt::ISODateWithMs);
    }
  }
  return entry;
}

}  // namespace

std::expected<Entry, ReadError> readEntry(const QByteArray &document) {
  using Kind = ReadError::Kind;
  const auto xml = XmlDocument::read(document, XmlDocument::Form::Strict);
  if (!xml) {
    return std::unexpected(
        ReadError{Kind::Malformed, QStringLiteral("malformed entry: %1").arg(xml.error().text)});
  }
  const xmlNode *root = &xml->root();
  if (!Xml::isElement(root, "entry", kAtomNamespace))
    return std::unexpected(ReadError{Kind::NotAnEntry, QStringLiteral("not an Atom entry")});
  // The identifier is tested before the self link, so an entry missing both reports that it has no
  // id.
  const Entry entry = entryOf(root);
  if (entry.identifier.isEmpty())
    return std::unexpected(ReadError{Kind::Incomplete, QStringLiteral("entry without an id")});
  if (entry.selfLink.isEmpty())
    return std::unexpected(
        ReadError{Kind::Incomplete, QStringLiteral("entry without a self link")});
  return entry;
}

bool isFeed(const QByteArray &document) {
  // A malformed document also gives false; the document is parsed in full even though only its
  // root is looked at.
  const auto xml = XmlDocument::read(document, XmlDocument::Form::Strict);
  return xml && Xml::isElement(&xml->root(), "feed", kAtomNamespace);
}

std::expected<std::vector<Entry>, ReadError> readFeed(const QByteArray &document) {
  using Kind = ReadError::Kind;
  const auto xml = XmlDocument::read(document, XmlDocument::Form::Strict);
  if (!xml) {
    return std::unexpected(
        ReadError{Kind::Malformed, QStringLiteral("malformed feed: %1").arg(xml.error().text)});
  }
  const xmlNode *root = &xml->root();
  if (!Xml::isElement(root, "feed", kAtomNamespace))
    return std::unexpected(ReadError{Kind::NotAnEntry, QStringLiteral("not an Atom feed")});
  std::vector<Entry> entries;
  for (const xmlNode *node = root->children; node; node = node->next) {
    if (!Xml::isElement(node, "entry", kAtomNamespace)) continue;
    Entry entry = entryOf(node);
    // A feed whose entries all lack either field yields an empty vector, not an error.
    if (!entry.identifier.isEmpty() && !entry.selfLink.isEmpty()) entries.push_back(entry);
  }
  return entries;
}

QString videoId(const QString &identifier) {
  static const QRegularExpression kSafeId(QStringLiteral("^[A-Za-z0-9_-]+$"));
  // The text after the last slash: ".../feeds/api/videos/ab_1-X" gives "ab_1-X". An identifier
  // ending in "/" gives an empty section, which the pattern's "+" rejects.
  const QString id = identifier.section(QLatin1Char('/'), -1);
  return kSafeId.match(id).hasMatch() ? id : QString();
}

QByteArray uploadEntry(const QString &title, const QString &category, const QString &developerTag,
                       const QString &keywords) {
  QByteArray document;
  QXmlStreamWriter writer(&document);
  writer.writeStartDocument();
  // Declaring the namespaces before the first element makes Atom the default namespace and gives
  // the media namespace the "media" prefix on every element below.
  writer.writeDefaultNamespace(QString::fromLatin1(kAtomNamespace));
  writer.writeNamespace(QString::fromLatin1(kMediaNamespace), QStringLiteral("media"));
  const QString atom = QString::fromLatin1(kAtomNamespace);
  const QString media = QString::fromLatin1(kMediaNamespace);
  writer.writeStartElement(atom, QStringLiteral("entry"));
  writer.writeStartElement(media, QStringLiteral("group"));
  writer.writeStartElement(media, QStringLiteral("title"));
  writer.writeAttribute(QStringLiteral("type"), QStringLiteral("plain"));
  writer.writeCharacters(title);
  writer.writeEndElement();
  // Each category is a media:category element whose scheme attribute names the vocabulary its
  // value comes from.
  const auto writeCategory = [&](const QString &value, const char *scheme) {
    writer.writeStartElement(media, QStringLiteral("category"));
    writer.writeAttribute(QStringLiteral("scheme"), QString::fromLatin1(scheme));
    writer.writeCharacters(value);
    writer.writeEndElement();
  };
  writeCategory(category, kCategoryScheme);
  writeCategory(developerTag, kDeveloperTagScheme);
  writer.writeTextElement(media, QStringLiteral("keywords"), keywords);
  writer.writeEndElement();  // group
  writer.writeEndElement();  // entry
  writer.writeEndDocument();
  return document;
}

QString lineValue(const QByteArray &reply, const QByteArray &name) {
  // The "=" is part of the prefix, so a name "Auth" matches "Auth=xyz" but not "AuthKey=xyz".
  // Lines are trimmed first, so a "\r" or surrounding spaces do not end up in the value.
  const QByteArray prefix = name + '=';
  for (const QByteArray &line : reply.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith(prefix)) return QString::fromUtf8(trimmed.mid(prefix.size()));
  }
  return {};
}

}  // namespace vesk::YoutubeAtom
