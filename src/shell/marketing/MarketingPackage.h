#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace vesk {

// One message of the success toast's marketing strip: a picture and where it leads.
struct MarketingMessage {
  QImage image;
  QUrl url;
};
using MarketingMessages = std::vector<MarketingMessage>;

namespace MarketingPackage {

// The registrable domains a message may link to: our web site and the destinations' own sites
// (DestinationOffers::webDomains(), the hosting service's). Any thread.
bool isAllowedLink(const QUrl &url);

// The messages of the manifest at `path`, pictures read from its folder; none when the manifest is
// invalid or any message lacks its picture or an allowed link. GUI or worker thread (QImage).
std::optional<MarketingMessages> toastMessagesForManifestAtPath(const QString &path);

// The built-in package: our own pictures, each linking to its redirect tag.
const MarketingMessages &defaultContent();

}  // namespace MarketingPackage
}  // namespace vesk
