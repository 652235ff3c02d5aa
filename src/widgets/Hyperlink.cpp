/*
 * Builds link markup for labels and turns a label's text into such a link. hyperlinkFromString
 * writes an anchor whose inline style carries the colour, font family, size, weight and slant,
 * with the URL, text and family escaped for HTML. setHyperLink reduces rich text to plain text,
 * wraps it in that markup and sends clicks to DesktopLinks::openWebPage instead of the label's own
 * link opening.
 */
#include "widgets/Hyperlink.h"

#include "widgets/DesktopLinks.h"

#include <QLabel>
#include <QTextDocumentFragment>

namespace vesk {

QColor Hyperlink::standardLinkColor() { return QColor(0, 0, 255); }

QString Hyperlink::hyperlinkFromString(const QString &text, const QUrl &url, const QFont &font,
                                       const QColor &color) {
  QString style = QStringLiteral("color:%1; text-decoration:underline; font-family:'%2';")
                      .arg(color.name(QColor::HexRgb), font.family().toHtmlEscaped());
  // A pixel size wins over a point size; a font with neither puts no size in the style.
  if (font.pixelSize() > 0) {
    style += QStringLiteral(" font-size:%1px;").arg(font.pixelSize());
  } else if (font.pointSizeF() > 0) {
    style += QStringLiteral(" font-size:%1pt;").arg(font.pointSizeF());
  }
  if (font.bold()) style += QStringLiteral(" font-weight:bold;");
  if (font.italic()) style += QStringLiteral(" font-style:italic;");
  return QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>")
      .arg(QString::fromUtf8(url.toEncoded()).toHtmlEscaped(), style, text.toHtmlEscaped());
}

QString Hyperlink::hyperlinkFromString(const QString &text, const QUrl &url, const QFont &font) {
  return hyperlinkFromString(text, url, font, standardLinkColor());
}

std::expected<void, NSTextFieldHyperlinkCategory::Error> NSTextFieldHyperlinkCategory::setHyperLink(
    QLabel *field, const QString &url) {
  if (!field) {
    return std::unexpected(Error{Error::Kind::NoField, QStringLiteral("No field to link")});
  }
  QString text = field->text();
  // Rich text, such as the link from an earlier call, is reduced to plain text, so a second call
  // does not nest anchors.
  if (field->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)) {
    text = QTextDocumentFragment::fromHtml(text).toPlainText();
  }
  if (text.isEmpty()) {
    return std::unexpected(
        Error{Error::Kind::EmptyField, QStringLiteral("An empty field cannot hold a link")});
  }
  field->setTextFormat(Qt::RichText);
  field->setTextInteractionFlags(Qt::TextBrowserInteraction);
  // Opened by the program's own road, which tells the user when no browser opened it; once per
  // field, however often its link is set.
  field->setOpenExternalLinks(false);
  // The marker is a dynamic property on the field, so the check holds across calls and separately
  // for each field.
  static const char *const kOpensLinks = "veskOpensLinks";
  if (!field->property(kOpensLinks).toBool()) {
    field->setProperty(kOpensLinks, true);
    QObject::connect(field, &QLabel::linkActivated, field,
                     [](const QString &link) { DesktopLinks::openWebPage(QUrl(link)); });
  }
  // Tolerant parsing corrects common slips in the typed string rather than rejecting it.
  field->setText(Hyperlink::hyperlinkFromString(text, QUrl(url, QUrl::TolerantMode), field->font()));
  field->update();
  return {};
}

}  // namespace vesk
