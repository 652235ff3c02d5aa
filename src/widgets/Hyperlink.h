#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>
#include <expected>

class QLabel;

namespace vesk {

// Link strings: rich text that a QLabel shows as an underlined link to the URL.
namespace Hyperlink {

// `text` (escaped) as a link to the URL's full string, in `font`, `color` and underlined.
QString hyperlinkFromString(const QString &text, const QUrl &url, const QFont &font, const QColor &color);
// The same in the standard link blue.
QString hyperlinkFromString(const QString &text, const QUrl &url, const QFont &font);

QColor standardLinkColor();

}  // namespace Hyperlink

namespace NSTextFieldHyperlinkCategory {

// Why a field could not be made a link.
struct Error {
  enum class Kind {
    NoField,     // no field was given
    EmptyField,  // the field has no text to carry the link
  };

  Kind kind = Kind::EmptyField;
  QString text;
};

// Turns the field's whole text into a link to `url` (taken verbatim), opened in the user's
// browser on a click. The field keeps its text and font. An empty field cannot carry a link: it
// stays as it is and the call answers an error.
std::expected<void, Error> setHyperLink(QLabel *field, const QString &url);

}  // namespace NSTextFieldHyperlinkCategory
}  // namespace vesk
