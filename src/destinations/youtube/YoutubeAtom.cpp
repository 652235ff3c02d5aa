#include "destinations/youtube/YoutubeAtom.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace vesk::YoutubeAtom {

namespace {

// An entry is a few kilobytes; nothing the service sends nests deeper than a handful of levels.
constexpr int kMaxDepth = 64;

bool isAtom(const QXmlStreamReader &reader, const char *name) {
  return reader.namespaceUri() == QLatin1String(kAtomNamespace) &&
         reader.name() == QLatin1String(name);
}

}  // namespace

std::expected<Entry, ReadError> readEntry(const QByteArray &document) {
  using Kind = ReadError::Kind;
  QXmlStreamReader reader(document);
  Entry entry;
  int depth = 0;
  bool haveRoot = false;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::EndElement) {
      --depth;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    if (++depth > kMaxDepth)
      return std::unexpected(ReadError{Kind::Malformed, QStringLiteral("nested too deeply")});
    if (depth == 1) {
      if (!isAtom(reader, "entry"))
        return std::unexpected(ReadError{Kind::NotAnEntry, QStringLiteral("not an Atom entry")});
      haveRoot = true;
      continue;
    }
    if (depth != 2) continue;
    if (isAtom(reader, "id") && entry.identifier.isEmpty()) {
      entry.identifier = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
      --depth;
    } else if (isAtom(reader, "link") && entry.selfLink.isEmpty() &&
               reader.attributes().value(QLatin1String("rel")) == QLatin1String("self")) {
      entry.selfLink = reader.attributes().value(QLatin1String("href")).toString().trimmed();
    }
  }
  if (reader.hasError()) {
    return std::unexpected(ReadError{
        Kind::Malformed, QStringLiteral("malformed entry: %1").arg(reader.errorString())});
  }
  if (!haveRoot) return std::unexpected(ReadError{Kind::NotAnEntry, QStringLiteral("no entry")});
  if (entry.identifier.isEmpty())
    return std::unexpected(ReadError{Kind::Incomplete, QStringLiteral("entry without an id")});
  if (entry.selfLink.isEmpty())
    return std::unexpected(
        ReadError{Kind::Incomplete, QStringLiteral("entry without a self link")});
  return entry;
}

bool isFeed(const QByteArray &document) {
  QXmlStreamReader reader(document);
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement) return isAtom(reader, "feed");
  }
  return false;
}

QString videoId(const QString &identifier) {
  static const QRegularExpression kSafeId(QStringLiteral("^[A-Za-z0-9_-]+$"));
  const QString id = identifier.section(QLatin1Char('/'), -1);
  return kSafeId.match(id).hasMatch() ? id : QString();
}

QByteArray uploadEntry(const QString &title, const QString &category, const QString &developerTag,
                       const QString &keywords) {
  QByteArray document;
  QXmlStreamWriter writer(&document);
  writer.writeStartDocument();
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
  const QByteArray prefix = name + '=';
  for (const QByteArray &line : reply.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith(prefix)) return QString::fromUtf8(trimmed.mid(prefix.size()));
  }
  return {};
}

}  // namespace vesk::YoutubeAtom
