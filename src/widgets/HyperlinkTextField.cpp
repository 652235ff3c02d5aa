/*
 * Gives a plain-text label the behaviour of a link. The underline lives in the font: it is set at
 * construction and by setStringValue, lifted on press and restored on release. The hover colour
 * goes through the palette's WindowText role, and the colour captured at the last setUpHyperlink
 * is the one restored. A release inside the label and Return, Enter or Space all go through
 * activate, which emits clicked only when something is connected.
 */
#include "widgets/HyperlinkTextField.h"

#include "widgets/FocusRing.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

namespace vesk {

HyperlinkTextField::HyperlinkTextField(QWidget *parent) : HyperlinkTextField(QString(), parent) {}

HyperlinkTextField::HyperlinkTextField(const QString &text, QWidget *parent) : QLabel(text, parent) {
  // Plain text, so a title is shown as typed and never read as markup.
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setUpHyperlink();
}

void HyperlinkTextField::setStringValue(const QString &text) {
  setText(text);
  setUpHyperlink();
}

void HyperlinkTextField::setUpHyperlink() {
  // This records the colour that leaving restores; call it again after changing the text colour.
  mOriginalTextColor = textColor();
  setUnderlined(true);
}

void HyperlinkTextField::setUnderlined(bool underlined) {
  mUnderlined = underlined;
  QFont f = font();
  f.setUnderline(underlined);
  setFont(f);
}

QColor HyperlinkTextField::textColor() const { return palette().color(QPalette::WindowText); }

void HyperlinkTextField::setTextColor(const QColor &color) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color);
  setPalette(p);
}

void HyperlinkTextField::applyMouseOverTextColor() {
  if (mMouseOverTextColor.isValid()) setTextColor(mMouseOverTextColor);
}

void HyperlinkTextField::removeMouseOverTextColor() {
  if (mMouseOverTextColor.isValid()) setTextColor(mOriginalTextColor);
}

void HyperlinkTextField::enterEvent(QEnterEvent *event) {
  QLabel::enterEvent(event);
  // Only the active window shows the hover colour, but leaving always restores the colour; that
  // does nothing when no hover colour is set.
  if (isActiveWindow()) applyMouseOverTextColor();
}

void HyperlinkTextField::leaveEvent(QEvent *event) {
  QLabel::leaveEvent(event);
  removeMouseOverTextColor();
}

void HyperlinkTextField::mousePressEvent(QMouseEvent *event) {
  // The press neither edits nor selects: it only lifts the underline while held.
  setUnderlined(false);
  event->accept();
}

void HyperlinkTextField::mouseReleaseEvent(QMouseEvent *event) {
  setUnderlined(true);
  event->accept();
  // A release after dragging off the label restores the underline but follows nothing.
  if (rect().contains(event->position().toPoint())) activate();
}

void HyperlinkTextField::activate() {
  // With no listener nothing happens at all, not even the colour reset.
  if (!isSignalConnected(QMetaMethod::fromSignal(&HyperlinkTextField::clicked))) return;
  removeMouseOverTextColor();
  Q_EMIT clicked(this);
}

void HyperlinkTextField::keyPressEvent(QKeyEvent *event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    // A held key activates once, on its first press, not on each repeat.
    if (!event->isAutoRepeat()) activate();
    return;
  }
  QLabel::keyPressEvent(event);
}

void HyperlinkTextField::paintEvent(QPaintEvent *event) {
  QLabel::paintEvent(event);
  if (hasFocus()) {
    QPainter painter(this);
    // Drawn after the label's own painting, so the ring sits on top of the text.
    FocusRing::paint(painter, rect(), 3);
  }
}

}  // namespace vesk
