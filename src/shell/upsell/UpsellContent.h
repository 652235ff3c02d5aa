#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace vesk {

// The texts, picture and links of the Framix upsell window, read from an XML file:
//
//   <UpsellContent version="1">
//     <CampaignVersion>1.9</CampaignVersion>
//     <DialogTitle>...</DialogTitle>
//     <Image source-url="framix-upsell.png" redirect-target="tag"/>
//     <PrimaryButton label="..." redirect-target="tag"/>
//     <OtherButton label="..." redirect-target="tag"/>
//     <CancelButton label="..."/>
//   </UpsellContent>
//
// Read with the one XML reader (XmlDocument), well-formed and without a document type. Targets are
// redirect tags; a picture address without a scheme is relative to the content file. Any thread.
struct UpsellContent {
  std::optional<double> campaignVersion;
  QString dialogTitle;
  QUrl imageURL;
  QUrl imageTarget;
  QString primaryButtonLabel;
  QUrl primaryButtonTarget;
  QString otherButtonLabel;
  QUrl otherButtonTarget;
  QString cancelButtonLabel;

  static constexpr qint64 kMaxBytes = 256 * 1024;

  // The bundled content: resources/upsell/DefaultUpsellContent.xml.
  static QUrl defaultContentURL();
  // None when the file cannot be read, is not well-formed, or is not version 1.
  static std::optional<UpsellContent> contentFromURL(const QUrl &url);
  static std::optional<UpsellContent> contentFromData(const QByteArray &xml, const QUrl &baseURL);

  // Everything the window needs: title, picture and its target, primary and cancel buttons, and the
  // other button either whole or not at all.
  bool isComplete() const;
  bool hasOtherButton() const { return !otherButtonLabel.isEmpty() && otherButtonTarget.isValid(); }
};

}  // namespace vesk
