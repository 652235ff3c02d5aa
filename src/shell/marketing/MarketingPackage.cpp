/*
 * Builds the success toast's marketing messages in two ways. From a downloaded manifest, each
 * picture is loaded beside the manifest and each link must pass `isAllowedLink`. From the built-in
 * resources, pictures are paired with redirect-tag links, built once. The manifest path is all or
 * nothing, while the built-in path skips a row it cannot load.
 */
#include "shell/marketing/MarketingPackage.h"

#include <QDir>
#include <QFileInfo>
#include <array>

#include "log/HVLog.h"
#include "sharing/DestinationOffers.h"
#include "sharing/RedirectManager.h"
#include "shell/marketing/MarketingManifest.h"

// The art lives in a static library; referencing its initialiser keeps the linker from dropping it.
static void initMarketingArt() { Q_INIT_RESOURCE(marketing); }

namespace vesk::MarketingPackage {

namespace {

constexpr const char *kOwnDomain = "vesk.app";

struct Row {
  const char *product;
  const char *feature;
};
// Each row names the resource ":/marketing/<product>-<feature>-toastMarketing.png" and the
// redirect tag "m_captureShared_<feature>_<product>".
constexpr std::array<Row, 13> kDefaultRows = {{{"framix", "5MinBigIdeas"},
                                               {"framix", "5MinLimit"},
                                               {"framix", "blurTool"},
                                               {"framix", "imageEffects"},
                                               {"framix", "imageFormats"},
                                               {"framix", "scrollingCapture"},
                                               {"framix", "youTube"},
                                               {"movara", "primeTime"},
                                               {"movara", "autoPan"},
                                               {"movara", "systemAudio"},
                                               {"movara", "videoEditing"},
                                               {"movara", "videoTrimming"},
                                               {"movara", "videoZooming"}}};

}  // namespace

// Only http and https links qualify. The last two host labels are compared, so "news.vesk.app"
// gives "vesk.app". A one-label host such as "localhost" is refused.
bool isAllowedLink(const QUrl &url) {
  if (!url.isValid() ||
      (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
    return false;
  }
  const QStringList labels = url.host().split(QLatin1Char('.'));
  if (labels.size() < 2) {
    return false;
  }
  const QString domain = labels.at(labels.size() - 2) + QLatin1Char('.') + labels.last();
  return domain == QLatin1String(kOwnDomain) || DestinationOffers::webDomains().contains(domain);
}

// One message lacking a loadable picture or an allowed link rejects the whole manifest rather than
// being skipped.
std::optional<MarketingMessages> toastMessagesForManifestAtPath(const QString &path) {
  const auto manifest = MarketingManifest::fromFilePath(path);
  if (!manifest) {
    HVLogWithPrefix(LogCategory::Normal, "Marketing manifest refused: %s",
                    qPrintable(manifest.error().text));
    return std::nullopt;
  }
  const QDir folder = QFileInfo(path).dir();
  MarketingMessages messages;
  for (qsizetype i = 0; i < manifest->imageFilenames.size(); ++i) {
    // Names are already plain file names, so each picture is read only from the manifest's own
    // folder.
    const QImage image(folder.filePath(manifest->imageFilenames.at(i)));
    // In strict mode a malformed link makes the URL invalid, and `isAllowedLink` then refuses it.
    const QUrl url(manifest->learnMoreURLs.at(i), QUrl::StrictMode);
    if (image.isNull() || !isAllowedLink(url)) {
      HVLogWithPrefix(LogCategory::Normal,
                      "Marketing manifest refused: message %lld has no picture or no allowed link",
                      static_cast<long long>(i));
      return std::nullopt;
    }
    messages.push_back({image, url});
  }
  return messages;
}

const MarketingMessages &defaultContent() {
  // A function-local static is built once, even with concurrent callers. Later calls return the
  // same list.
  static const MarketingMessages content = [] {
    initMarketingArt();
    MarketingMessages messages;
    for (const Row &row : kDefaultRows) {
      const QString name = QStringLiteral("%1-%2-toastMarketing.png").arg(row.product, row.feature);
      const QImage image(QStringLiteral(":/marketing/") + name);
      // A missing picture is logged and its row left out, so the built-in list may hold fewer than
      // 13 messages.
      if (image.isNull()) {
        HVLogWithPrefix(LogCategory::Error, "failed to load %s", qPrintable(name));
      }
      const QUrl url = RedirectManager::URLForRedirectTag(
          QStringLiteral("m_captureShared_%1_%2").arg(row.feature, row.product));
      if (!image.isNull() && url.isValid()) {
        messages.push_back({image, url});
      }
    }
    return messages;
  }();
  return content;
}

}  // namespace vesk::MarketingPackage
