/*
 * Implements the tweet editor and the text object that paints its upload marker. The view
 * registers the cell with the document layout for kObjectType, so each marker character
 * appendMarker inserts is sized by intrinsicSize and painted by drawObject. setUploadProgress
 * repaints the viewport so the blue fill follows the upload. The editor keeps a selected
 * placeholder prefix that typing, clicking or pasting removes, turns Return and Enter into
 * returnPressed, and pastes plain single-line text.
 */
#include "destinations/twitter/TwitterTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>

#include "core/Localization.h"
#include "destinations/twitter/TweetText.h"

namespace vesk {

VeskTextAttachmentCell::VeskTextAttachmentCell(TwitterTextView *parentView)
    : QObject(parentView),
      mParentView(parentView),
      mUploadingText(localizedString("Uploading...", "Localizable")) {}

void VeskTextAttachmentCell::setUploadProgress(float fraction) {
  // Clamped so the fill never passes the box or goes below empty: 1.4 draws as 1, and -0.2 as 0.
  mUploadPercentage = std::clamp(fraction, 0.0f, 1.0f);
  mParentView->viewport()->update();
}

QSizeF VeskTextAttachmentCell::intrinsicSize(QTextDocument *, int, const QTextFormat &format) {
  const QFontMetricsF metrics(format.toCharFormat().font());
  // The width depends only on the label and font. A label 80 wide gives a marker 100 wide and one
  // line high.
  return {metrics.horizontalAdvance(mUploadingText) + 20, metrics.height()};
}

void VeskTextAttachmentCell::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                        const QTextFormat &format) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The box is inset 3 at each side and 1 at top and bottom within the marker's rectangle.
  const QRectF box = rect.adjusted(3, 1, -3, -1);
  QPainterPath shape;
  shape.addRoundedRect(box, 5, 5);
  // Clipping to the rounded shape gives the square progress fill the box's round corners.
  painter->setClipPath(shape);
  // The fill's width is the box width times the fraction; 0.25 of a box 94 wide fills 23.5.
  painter->fillRect(QRectF(box.left(), box.top(), box.width() * mUploadPercentage, box.height()),
                    QColor::fromRgbF(0.271f, 0.683f, 1.0f));
  painter->setClipping(false);
  painter->setPen(QPen(QColor(0, 0, 255), 1.5));
  painter->drawPath(shape);
  painter->setFont(format.toCharFormat().font());
  painter->setPen(mParentView->palette().color(QPalette::Text));
  // The label starts 10 in from the marker's left edge, which is 7 inside the box.
  painter->drawText(rect.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, mUploadingText);
  painter->restore();
}

TwitterTextView::TwitterTextView(QWidget *parent)
    : QTextEdit(parent), mCell(new VeskTextAttachmentCell(this)) {
  setAcceptRichText(false);
  document()->documentLayout()->registerHandler(VeskTextAttachmentCell::kObjectType, mCell);
}

void TwitterTextView::setSelectedPrefix(const QString &prefix) {
  // Setting the same prefix again does nothing, so the user's selection is not reset.
  if (prefix == mSelectedPrefix) return;
  QTextCursor cursor(document());
  // The old prefix is removed only while the text still starts with it. Otherwise the new prefix
  // goes in front and the existing text stays whole.
  if (!mSelectedPrefix.isEmpty() && toPlainText().startsWith(mSelectedPrefix)) {
    cursor.setPosition(static_cast<int>(mSelectedPrefix.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.setPosition(0);
  // With an empty character format the prefix is plain text and never takes the marker's object
  // format.
  cursor.insertText(prefix, QTextCharFormat());
  mSelectedPrefix = prefix;
  QTextCursor selection(document());
  // Selects from 0 to the end of the prefix so it shows as selected placeholder text.
  selection.setPosition(static_cast<int>(prefix.size()), QTextCursor::KeepAnchor);
  setTextCursor(selection);
}

void TwitterTextView::clearPrefix() {
  // Going through setSelectedPrefix with an empty prefix removes the old one and leaves the cursor
  // at the start of the text.
  if (!mSelectedPrefix.isEmpty()) setSelectedPrefix(QString());
}

void TwitterTextView::appendMarker() {
  QTextCharFormat marker;
  marker.setObjectType(VeskTextAttachmentCell::kObjectType);
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  // The marker is TweetText::kMarker carrying the object format. replaceMarker assumes it takes a
  // single position.
  cursor.insertText(QString(TweetText::kMarker), marker);
}

bool TwitterTextView::hasMarker() const { return toPlainText().contains(TweetText::kMarker); }

bool TwitterTextView::replaceMarker(const QString &text) {
  // The plain-text index is used as the document position. Return is never inserted and pasted
  // line ends become spaces, which keeps the text to one block.
  const qsizetype at = toPlainText().indexOf(TweetText::kMarker);
  if (at < 0) return false;
  QTextCursor cursor(document());
  cursor.setPosition(static_cast<int>(at));
  cursor.setPosition(static_cast<int>(at) + 1, QTextCursor::KeepAnchor);
  // The replacement gets a plain format so it is ordinary text and not drawn by the cell.
  cursor.insertText(text, QTextCharFormat());
  return true;
}

void TwitterTextView::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Q_EMIT returnPressed();
    return;
  }
  // Only printable input clears the prefix; arrows, Backspace and modifiers leave it in place.
  if (!event->text().isEmpty() && event->text().at(0).isPrint()) clearPrefix();
  QTextEdit::keyPressEvent(event);
}

void TwitterTextView::mousePressEvent(QMouseEvent *event) {
  QTextEdit::mousePressEvent(event);
  clearPrefix();
}

void TwitterTextView::insertFromMimeData(const QMimeData *source) {
  clearPrefix();
  QString text = source->text();
  // Only the sheet's own marker is an object; line ends post nothing.
  text.remove(TweetText::kMarker);
  // For example, pasting "a\nb" inserts "a b".
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  textCursor().insertText(text);
}

}  // namespace vesk
