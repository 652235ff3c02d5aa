#include "widgets/HyperlinkTextField.h"

#include <QMetaMethod>
#include <QMouseEvent>

namespace vesk {

HyperlinkTextField::HyperlinkTextField(QWidget *parent) : HyperlinkTextField(QString(), parent) {}

HyperlinkTextField::HyperlinkTextField(const QString &text, QWidget *parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  setUpHyperlink();
}

void HyperlinkTextField::setStringValue(const QString &text) {
  setText(text);
  setUpHyperlink();
}

void HyperlinkTextField::setUpHyperlink() {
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
  const bool hasAction = isSignalConnected(QMetaMethod::fromSignal(&HyperlinkTextField::clicked));
  if (rect().contains(event->position().toPoint()) && hasAction) {
    removeMouseOverTextColor();
    Q_EMIT clicked(this);
  }
}

}  // namespace vesk
