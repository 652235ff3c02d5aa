#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vesk {

// A button drawn only as its title: link-blue, underlined, with a hand cursor.
class LinkButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit LinkButton(const QString &title = {}, QWidget *parent = nullptr);

  // Left (the default), right or centre; anything else draws as left.
  void setAlignment(Qt::Alignment alignment);
  // The title's colour where the standard link blue would not stand out (a dark background).
  void setLinkColor(const QColor &color);
  Qt::Alignment alignment() const { return mAlignment; }

  // 11 pixels below a height of 30, else 14.
  static QFont fontForHeight(int height);
  // The title's x in a button of `boundsWidth`.
  static double titleX(Qt::Alignment alignment, double textWidth, double boundsWidth);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  Qt::Alignment mAlignment = Qt::AlignLeft;
  QColor mLinkColor;  // invalid: the standard link colour
};

}  // namespace vesk
