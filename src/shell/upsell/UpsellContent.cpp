/*
 * Parses the upsell window's XML description into UpsellContent and checks that it is whole.
 * Content is read only from Qt resources or local files, capped at kMaxBytes, then parsed
 * strictly. Redirect tags are turned into addresses through RedirectManager.
 */
#include "shell/upsell/UpsellContent.h"

#include <QFile>

#include "net/XmlDocument.h"
#include "platform/GuardedFileRead.h"
#include "sharing/RedirectManager.h"

// The default content lives in a static library; referencing its initialiser keeps it linked.
static void initUpsellContent() { Q_INIT_RESOURCE(upsell); }

namespace vesk {

namespace {

// A redirect attribute: its tag's redirect address, when the tag is non-empty.
QUrl redirect(const xmlNode *node, const char *name) {
  // A missing or blank attribute gives an invalid URL, which isComplete treats as no target.
  const QString tag = Xml::attribute(node, name).value_or(QString()).trimmed();
  return tag.isEmpty() ? QUrl() : RedirectManager::URLForRedirectTag(tag);
}

}  // namespace

QUrl UpsellContent::defaultContentURL() {
  // The function-local static runs the resource initialiser once, on the first call, before the
  // resource URL is handed out.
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
  // Local files go through GuardedFileRead with the size cap; resources are opened directly.
  if (url.isLocalFile()) {
    const auto data = GuardedFileRead::read(path, kMaxBytes);
    return data ? contentFromData(*data, url) : std::nullopt;
  }
  QFile file(path);  // built in
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  // Reading one byte past the cap lets contentFromData reject an oversized resource: 262145 bytes
  // fail its size check, while 262144 pass.
  return contentFromData(file.read(kMaxBytes + 1), url);
}

std::optional<UpsellContent> UpsellContent::contentFromData(const QByteArray &xml,
                                                            const QUrl &baseURL) {
  if (xml.isEmpty() || xml.size() > kMaxBytes) {
    return std::nullopt;
  }
  const auto doc = XmlDocument::read(xml, XmlDocument::Form::Strict);
  // The text must parse under the strict form, and any document type declaration refuses the whole
  // document.
  if (!doc || doc->hasDocumentType()) {
    return std::nullopt;
  }
  const xmlNode *root = &doc->root();
  if (!Xml::isElement(root, "UpsellContent")) {
    return std::nullopt;
  }
  bool ok = false;
  // A missing version becomes an empty string, whose conversion clears ok, so the content is
  // refused.
  const double version =
      Xml::attribute(root, "version").value_or(QString()).trimmed().toDouble(&ok);
  // Any version 1.x; compared as a double, since one past every integer does not convert.
  if (!ok || !(version >= 1.0 && version < 2.0)) {
    return std::nullopt;
  }
  UpsellContent content;
  // Children are scanned in order and unknown elements are skipped. A repeated element overwrites
  // the earlier one's fields, except that an unparsable CampaignVersion keeps the previous value.
  for (const xmlNode *node = root->children; node; node = node->next) {
    if (Xml::isElement(node, "CampaignVersion")) {
      const double campaign = Xml::text(node).trimmed().toDouble(&ok);
      if (ok) content.campaignVersion = campaign;
    } else if (Xml::isElement(node, "DialogTitle")) {
      content.dialogTitle = Xml::text(node).trimmed();
    } else if (Xml::isElement(node, "Image")) {
      const QString source = Xml::attribute(node, "source-url").value_or(QString()).trimmed();
      QUrl image(source, QUrl::StrictMode);
      if (image.isValid() && !source.isEmpty()) {
        // A source without a scheme resolves against the content's own URL: framix-upsell.png in
        // qrc:/upsell/DefaultUpsellContent.xml becomes qrc:/upsell/framix-upsell.png.
        content.imageURL = image.scheme().isEmpty() ? baseURL.resolved(image) : image;
      }
      content.imageTarget = redirect(node, "redirect-target");
    } else if (Xml::isElement(node, "PrimaryButton")) {
      content.primaryButtonLabel = Xml::attribute(node, "label").value_or(QString());
      content.primaryButtonTarget = redirect(node, "redirect-target");
    } else if (Xml::isElement(node, "OtherButton")) {
      content.otherButtonLabel = Xml::attribute(node, "label").value_or(QString());
      content.otherButtonTarget = redirect(node, "redirect-target");
    } else if (Xml::isElement(node, "CancelButton")) {
      content.cancelButtonLabel = Xml::attribute(node, "label").value_or(QString());
    }
  }
  return content;
}

bool UpsellContent::isComplete() const {
  // The other button is whole when its label and its target are both present or both absent. A
  // label without a valid target, or a target without a label, makes the whole content incomplete.
  const bool otherWhole = otherButtonLabel.isEmpty() == !otherButtonTarget.isValid();
  return !dialogTitle.isEmpty() && imageURL.isValid() && imageTarget.isValid() &&
         !primaryButtonLabel.isEmpty() && primaryButtonTarget.isValid() &&
         !cancelButtonLabel.isEmpty() && otherWhole;
}

}  // namespace vesk
