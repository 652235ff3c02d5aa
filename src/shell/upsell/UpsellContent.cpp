#include "shell/upsell/UpsellContent.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QFile>
#include <memory>

#include "platform/GuardedFileRead.h"
#include "sharing/RedirectManager.h"
#include "shell/XmlNodes.h"

// The default content lives in a static library; referencing its initialiser keeps it linked.
static void initUpsellContent() { Q_INIT_RESOURCE(upsell); }

namespace vesk {

namespace {

std::optional<QString> attributeValue(const xmlNode *node, const char *name) {
  const std::unique_ptr<xmlChar, XmlStringFreer> value(
      xmlGetNoNsProp(node, reinterpret_cast<const xmlChar *>(name)));
  if (!value) return std::nullopt;
  return QString::fromUtf8(reinterpret_cast<const char *>(value.get()));
}

// A redirect attribute: its tag's redirect address, when the tag is non-empty.
QUrl redirect(const xmlNode *node, const char *name) {
  const QString tag = attributeValue(node, name).value_or(QString()).trimmed();
  return tag.isEmpty() ? QUrl() : RedirectManager::URLForRedirectTag(tag);
}

}  // namespace

QUrl UpsellContent::defaultContentURL() {
  static const bool loaded = (initUpsellContent(), true);
  Q_UNUSED(loaded);
  return QUrl(QStringLiteral("qrc:/upsell/DefaultUpsellContent.xml"));
}

std::optional<UpsellContent> UpsellContent::contentFromURL(const QUrl &url) {
  QString path;
  if (url.scheme() == QLatin1String("qrc")) {
    path = QLatin1Char(':') + url.path();
  } else if (url.isLocalFile()) {
    path = url.toLocalFile();
  } else {
    return std::nullopt;  // content is never fetched from the network
  }
  if (url.isLocalFile()) {
    const auto data = GuardedFileRead::read(path, kMaxBytes);
    return data ? contentFromData(*data, url) : std::nullopt;
  }
  QFile file(path);  // built in
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  return contentFromData(file.read(kMaxBytes + 1), url);
}

std::optional<UpsellContent> UpsellContent::contentFromData(const QByteArray &xml,
                                                            const QUrl &baseURL) {
  if (xml.isEmpty() || xml.size() > kMaxBytes) {
    return std::nullopt;
  }
  const int options =
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
  const std::unique_ptr<xmlDoc, XmlDocFreer> doc(
      xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "upsell.xml", nullptr, options));
  if (!doc || doc->intSubset != nullptr) {
    return std::nullopt;
  }
  const xmlNode *root = xmlDocGetRootElement(doc.get());
  if (!root || !isNamedElement(root, "UpsellContent")) {
    return std::nullopt;
  }
  bool ok = false;
  const double version =
      attributeValue(root, "version").value_or(QString()).trimmed().toDouble(&ok);
  // Any version 1.x; compared as a double, since one past every integer does not convert.
  if (!ok || !(version >= 1.0 && version < 2.0)) {
    return std::nullopt;
  }
  UpsellContent content;
  for (const xmlNode *node = root->children; node; node = node->next) {
    if (isNamedElement(node, "CampaignVersion")) {
      const double campaign = elementText(node).trimmed().toDouble(&ok);
      if (ok) content.campaignVersion = campaign;
    } else if (isNamedElement(node, "DialogTitle")) {
      content.dialogTitle = elementText(node).trimmed();
    } else if (isNamedElement(node, "Image")) {
      const QString source = attributeValue(node, "source-url").value_or(QString()).trimmed();
      QUrl image(source, QUrl::StrictMode);
      if (image.isValid() && !source.isEmpty()) {
        content.imageURL = image.scheme().isEmpty() ? baseURL.resolved(image) : image;
      }
      content.imageTarget = redirect(node, "redirect-target");
    } else if (isNamedElement(node, "PrimaryButton")) {
      content.primaryButtonLabel = attributeValue(node, "label").value_or(QString());
      content.primaryButtonTarget = redirect(node, "redirect-target");
    } else if (isNamedElement(node, "OtherButton")) {
      content.otherButtonLabel = attributeValue(node, "label").value_or(QString());
      content.otherButtonTarget = redirect(node, "redirect-target");
    } else if (isNamedElement(node, "CancelButton")) {
      content.cancelButtonLabel = attributeValue(node, "label").value_or(QString());
    }
  }
  return content;
}

bool UpsellContent::isComplete() const {
  const bool otherWhole = otherButtonLabel.isEmpty() == !otherButtonTarget.isValid();
  return !dialogTitle.isEmpty() && imageURL.isValid() && imageTarget.isValid() &&
         !primaryButtonLabel.isEmpty() && primaryButtonTarget.isValid() &&
         !cancelButtonLabel.isEmpty() && otherWhole;
}

}  // namespace vesk
