#include "shell/update/UpdateFeed.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <memory>

#include "core/Version.h"
#include "shell/XmlNodes.h"

namespace vesk {

namespace {

constexpr const char *kNamespace = "https://vesk.app/xml/appcast";
constexpr int kSignatureBytes = 64;

bool isElement(const xmlNode *node, const char *name, const char *ns = nullptr) {
  if (node->type != XML_ELEMENT_NODE ||
      xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) != 0) {
    return false;
  }
  if (ns == nullptr) {
    return node->ns == nullptr;
  }
  return node->ns && node->ns->href &&
         xmlStrcmp(node->ns->href, reinterpret_cast<const xmlChar *>(ns)) == 0;
}

const xmlNode *child(const xmlNode *parent, const char *name, const char *ns = nullptr) {
  for (const xmlNode *node = parent->children; node; node = node->next) {
    if (isElement(node, name, ns)) {
      return node;
    }
  }
  return nullptr;
}

std::optional<QString> attribute(const xmlNode *node, const char *name, const char *ns = nullptr) {
  const std::unique_ptr<xmlChar, XmlStringFreer> value(
      ns ? xmlGetNsProp(node, reinterpret_cast<const xmlChar *>(name),
                        reinterpret_cast<const xmlChar *>(ns))
         : xmlGetNoNsProp(node, reinterpret_cast<const xmlChar *>(name)));
  if (!value) {
    return std::nullopt;
  }
  return QString::fromUtf8(reinterpret_cast<const char *>(value.get()));
}

std::optional<UpdateFeedItem> itemFrom(const xmlNode *item) {
  const xmlNode *enclosure = child(item, "enclosure");
  if (!enclosure) {
    return std::nullopt;
  }
  UpdateFeedItem result;
  if (const xmlNode *title = child(item, "title")) {
    result.title = elementText(title);
  }
  result.version = attribute(enclosure, "version", kNamespace).value_or(QString()).trimmed();
  result.url = QUrl(attribute(enclosure, "url").value_or(QString()).trimmed(), QUrl::StrictMode);
  bool lengthOk = false;
  result.length =
      attribute(enclosure, "length").value_or(QString()).trimmed().toLongLong(&lengthOk);
  const QByteArray signature =
      attribute(enclosure, "edSignature", kNamespace).value_or(QString()).trimmed().toLatin1();
  const auto decoded =
      QByteArray::fromBase64Encoding(signature, QByteArray::AbortOnBase64DecodingErrors);
  if (!UpdateFeed::isPlainVersion(result.version) || !result.url.isValid() ||
      result.url.scheme() != QLatin1String("https") || result.url.host().isEmpty() || !lengthOk ||
      result.length <= 0 || !decoded || decoded.decoded.size() != kSignatureBytes) {
    return std::nullopt;
  }
  result.signature = decoded.decoded;
  if (const xmlNode *grace = child(item, "gracePeriod", kNamespace)) {
    result.gracePeriodHours = UpdateFeed::gracePeriodFromText(elementText(grace));
  }
  return result;
}

}  // namespace

namespace UpdateFeed {

bool isPlainVersion(const QString &version) {
  static const QRegularExpression plain(
      QStringLiteral("^[0-9A-Za-z][0-9A-Za-z+_-]*(\\.[0-9A-Za-z+_-]+)*$"));
  return version.size() <= 64 && plain.match(version).hasMatch();
}

std::expected<std::vector<UpdateFeedItem>, UpdateError> parse(const QByteArray &xml) {
  if (xml.isEmpty() || xml.size() > kMaxFeedBytes) {
    return std::unexpected(
        UpdateError{UpdateError::Kind::BadFeed, QStringLiteral("the feed is empty or too large")});
  }
  // No network, no entity substitution, no DTD loading; quiet.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  const std::unique_ptr<xmlDoc, XmlDocFreer> doc(
      xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "feed.xml", nullptr, options));
  if (!doc) {
    return std::unexpected(
        UpdateError{UpdateError::Kind::BadFeed, QStringLiteral("the feed is not well-formed XML")});
  }
  if (doc->intSubset != nullptr) {
    return std::unexpected(UpdateError{UpdateError::Kind::BadFeed,
                                       QStringLiteral("the feed declares a document type")});
  }
  const xmlNode *root = xmlDocGetRootElement(doc.get());
  if (!root || !isElement(root, "rss")) {
    return std::unexpected(
        UpdateError{UpdateError::Kind::BadFeed, QStringLiteral("the feed is not an RSS document")});
  }
  const xmlNode *channel = child(root, "channel");
  if (!channel) {
    return std::unexpected(
        UpdateError{UpdateError::Kind::BadFeed, QStringLiteral("the feed has no channel")});
  }
  std::vector<UpdateFeedItem> items;
  for (const xmlNode *node = channel->children; node; node = node->next) {
    if (isElement(node, "item")) {
      if (auto item = itemFrom(node)) {
        items.push_back(std::move(*item));
      }
    }
  }
  return items;
}

std::optional<UpdateFeedItem> newestLaterThan(const std::vector<UpdateFeedItem> &items,
                                              const QString &runningVersion) {
  std::optional<UpdateFeedItem> best;
  for (const UpdateFeedItem &item : items) {
    if (!NSStringVersion::isLaterVersionThan(item.version, runningVersion)) {
      continue;
    }
    if (!best || NSStringVersion::isLaterVersionThan(item.version, best->version)) {
      best = item;
    }
  }
  return best;
}

std::optional<int> gracePeriodFromText(const QString &text) {
  bool ok = false;
  const qlonglong hours = text.trimmed().toLongLong(&ok, 10);
  if (!ok) {
    return std::nullopt;
  }
  return static_cast<int>(std::clamp<qlonglong>(hours, 0, std::numeric_limits<int>::max()));
}

}  // namespace UpdateFeed
}  // namespace vesk
