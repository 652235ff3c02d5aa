#pragma once

#include <QColor>
#include <QLabel>

namespace vesk {

// A text field that looks and acts as a link: underlined at rest, not while the mouse button is
// held on it, a hand cursor, an optional colour while the pointer is over it (in the active
// window), and `clicked` on a release inside.
class HyperlinkTextField : public QLabel {
  Q_OBJECT
 public:
  explicit HyperlinkTextField(QWidget *parent = nullptr);
  explicit HyperlinkTextField(const QString &text, QWidget *parent = nullptr);

  void setStringValue(const QString &text);
  void setUpHyperlink();

  bool underlined() const { return mUnderlined; }
  void setUnderlined(bool underlined);

  // Invalid (the default): no change on hover.
  void setMouseOverTextColor(const QColor &color) { mMouseOverTextColor = color; }

  QColor textColor() const;
  void applyMouseOverTextColor();
  void removeMouseOverTextColor();

 Q_SIGNALS:
  void clicked(vesk::HyperlinkTextField *field);

 protected:
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void setTextColor(const QColor &color);

  bool mUnderlined = false;
  QColor mOriginalTextColor;
  QColor mMouseOverTextColor;
};

}  // namespace vesk
