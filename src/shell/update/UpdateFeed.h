#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <expected>
#include <optional>
#include <vector>

#include "shell/update/UpdateError.h"

namespace vesk {

// The update feed: an RSS 2.0 channel whose items announce versions, each with one enclosure in
// the "https://vesk.app/xml/appcast" namespace:
//
//   <item><title>Vesk 1.2</title><vesk:gracePeriod>48</vesk:gracePeriod>
//     <enclosure url="https://.../vesk-1.2.tar.gz" length="123" type="application/gzip"
//                vesk:version="1.2" vesk:edSignature="base64 Ed25519 signature of the file"/>
//   </item>
//
// Parsed without network access, entity expansion or document types. Items that lack a version, an
// HTTPS address, a length or a 64-byte signature are skipped. Any thread.
struct UpdateFeedItem {
  QString title;
  QString version;
  QUrl url;
  qint64 length = 0;
  QByteArray signature;  // raw, 64 bytes
  // Hours of grace before sharing is refused; only a text that is a whole number counts (negative
  // values count as 0).
  std::optional<int> gracePeriodHours;
};

namespace UpdateFeed {

// Feeds and packages larger than this are not ours.
constexpr qint64 kMaxFeedBytes = 1 << 20;

std::expected<std::vector<UpdateFeedItem>, UpdateError> parse(const QByteArray &xml);

// The item of the highest version later than `runningVersion`, if any.
std::optional<UpdateFeedItem> newestLaterThan(const std::vector<UpdateFeedItem> &items,
                                              const QString &runningVersion);

// A version names a folder of its own: letters, digits, "+", "_" and "-" in parts separated by
// dots, 64 characters at most; no way out of its folder.
bool isPlainVersion(const QString &version);

// A "gracePeriod" text as hours: a whole number (optionally signed, blanks around allowed);
// anything else gives none.
std::optional<int> gracePeriodFromText(const QString &text);

}  // namespace UpdateFeed
}  // namespace vesk
