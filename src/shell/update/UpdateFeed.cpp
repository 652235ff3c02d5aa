/*
 * Turns feed bytes into a list of checked update items and chooses among them. parse checks the
 * size, reads the XML strictly, refuses a document type, walks the children of rss/channel and
 * gives each item element to itemFrom. itemFrom drops an item with any bad field instead of
 * failing the whole feed. newestLaterThan then picks the highest version above the running one,
 * and gracePeriodFromText turns the optional grace text into hours.
 */
#include "shell/update/UpdateFeed.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "core/Version.h"
#include "net/XmlDocument.h"

namespace vesk {

namespace {

constexpr const char *kNamespace = "https://vesk.app/xml/appcast";
constexpr int kSignatureBytes = 64;

// Returns none when there is no enclosure or a required field is bad; a missing attribute becomes
// an empty string and so fails the checks below. The title and grace period are optional.
std::optional<UpdateFeedItem> itemFrom(const xmlNode *item) {
  const xmlNode *enclosure = Xml::child(item, "enclosure");
  if (!enclosure) {
    return std::nullopt;
  }
  UpdateFeedItem result;
  if (const xmlNode *title = Xml::child(item, "title")) {
    result.title = Xml::text(title);
  }
  result.version = Xml::attribute(enclosure, "version", kNamespace).value_or(QString()).trimmed();
  result.url =
      QUrl(Xml::attribute(enclosure, "url").value_or(QString()).trimmed(), QUrl::StrictMode);
  bool lengthOk = false;
  result.length =
      Xml::attribute(enclosure, "length").value_or(QString()).trimmed().toLongLong(&lengthOk);
  const QByteArray signature =
      Xml::attribute(enclosure, "edSignature", kNamespace).value_or(QString()).trimmed().toLatin1();
  // A stray character makes decoding fail instead of being skipped.
  const auto decoded =
      QByteArray::fromBase64Encoding(signature, QByteArray::AbortOnBase64DecodingErrors);
  // A 64-byte signature is 88 Base64 characters with padding; the URL needs the https scheme and a
  // host, and the length must parse and be above zero.
  if (!UpdateFeed::isPlainVersion(result.version) || !result.url.isValid() ||
      result.url.scheme() != QLatin1String("https") || result.url.host().isEmpty() || !lengthOk ||
      result.length <= 0 || !decoded || decoded.decoded.size() != kSignatureBytes) {
    return std::nullopt;
  }
  result.signature = decoded.decoded;
  // A grace text that is not a whole number leaves gracePeriodHours empty rather than dropping the
  // item.
  if (const xmlNode *grace = Xml::child(item, "gracePeriod", kNamespace)) {
    result.gracePeriodHours = UpdateFeed::gracePeriodFromText(Xml::text(grace));
  }
  return result;
}

}  // namespace

namespace UpdateFeed {

bool isPlainVersion(const QString &version) {
  static const QRegularExpression plain(
      QStringLiteral("^[0-9A-Za-z][0-9A-Za-z+_-]*(\\.[0-9A-Za-z+_-]+)*$"));
  // "1.2-beta" matches; "..", ".hidden" and "1/2" do not, because each part needs at least one
  // allowed character and the first must be a letter or digit.
  return version.size() <= 64 && plain.match(version).hasMatch();
}

std::expected<std::vector<UpdateFeedItem>, UpdateError> parse(const QByteArray &xml) {
  if (xml.isEmpty() || xml.size() > kMaxFeedBytes) {
    return std::unexpected(
        UpdateError{UpdateError::Kind::BadFeed, QStringLiteral("the feed is empty or too large")});
  }
  const auto doc = XmlDocument::read(xml, XmlDocument::Form::Strict);
  if (!doc) {
    return std::unexpected(
        UpdateError{UpdateError::Kind::BadFeed,
                    QStringLiteral("the feed is unreadable: %1").arg(doc.error().text)});
  }
  if (doc->hasDocumentType()) {
    return std::unexpected(UpdateError{UpdateError::Kind::BadFeed,
                                       QStringLiteral("the feed declares a document type")});
  }
  const xmlNode *root = &doc->root();
  if (!Xml::isElement(root, "rss", nullptr)) {
    return std::unexpected(
        UpdateError{UpdateError::Kind::BadFeed, QStringLiteral("the feed is not an RSS document")});
  }
  const xmlNode *channel = Xml::child(root, "channel");
  if (!channel) {
    return std::unexpected(
        UpdateError{UpdateError::Kind::BadFeed, QStringLiteral("the feed has no channel")});
  }
  std::vector<UpdateFeedItem> items;
  // Only direct children of the channel are read; nodes that are not item elements are passed
  // over.
  for (const xmlNode *node = channel->children; node; node = node->next) {
    if (Xml::isElement(node, "item", nullptr)) {
      if (auto item = itemFrom(node)) {
        items.push_back(std::move(*item));
      }
    }
  }
  // A feed whose items were all skipped gives an empty list, which is still a success.
  return items;
}

std::optional<UpdateFeedItem> newestLaterThan(const std::vector<UpdateFeedItem> &items,
                                              const QString &runningVersion) {
  std::optional<UpdateFeedItem> best;
  for (const UpdateFeedItem &item : items) {
    if (!NSStringVersion::isLaterVersionThan(item.version, runningVersion)) {
      continue;
    }
    // A later item with a version equal to the best does not replace it, so among equal versions
    // the first listed wins.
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
  // "-5" gives 0 and "99999999999" gives the largest int; a number too large for qlonglong fails
  // to parse and gives none.
  return static_cast<int>(std::clamp<qlonglong>(hours, 0, std::numeric_limits<int>::max()));
}

}  // namespace UpdateFeed
}  // namespace vesk
