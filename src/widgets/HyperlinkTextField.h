#pragma once

#include <QColor>
#include <QLabel>

namespace vesk {

// A text field that looks and acts as a link: underlined at rest, not while the mouse button is
// held on it, a hand cursor, an optional colour while the pointer is over it (in the active
// window), and `clicked` on a release inside. Tab reaches it (it draws the focus ring), and Return,
// Enter or Space, or an assistive tool's press, follow it as a click does.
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
  // Follows the link, as a click does (nothing when no one listens to `clicked`).
  void activate();

 Q_SIGNALS:
  void clicked(vesk::HyperlinkTextField *field);

 protected:
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  void setTextColor(const QColor &color);

  bool mUnderlined = false;
  QColor mOriginalTextColor;
  QColor mMouseOverTextColor;
};

}  // namespace vesk
