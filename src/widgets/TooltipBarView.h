#pragma once

#include <QString>
#include <QWidget>

namespace vesk {

// The strip under a button row that shows the hovered button's tooltip: one line of white text,
// centred under the button and kept inside the strip. No background of its own.
class TooltipBarView : public QWidget {
  Q_OBJECT
 public:
  explicit TooltipBarView(QWidget *parent = nullptr);
  ~TooltipBarView() override;

  // `xcenter` in the window's coordinates. An empty text clears the line.
  void setText(const QString &text, float xcenter);
  QString text() const { return mText; }
  float xcenter() const { return mXcenter; }

  // Where the text goes in a bar of `barWidth` for a text of `textWidth` centred at `xInView`
  // (view coordinates): pushed left to end at the bar's right edge, never starting left of 0.
  static double textX(double xInView, double textWidth, double barWidth);
  static QFont textFont();

  // Observes VeskButtonMouseNotification for buttons whose parent is `row` and shows their text.
  // The bar stops observing when it is destroyed.
  void followButtonsIn(const QWidget *row);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QString mText;
  float mXcenter = 30.0f;
  bool mObserving = false;
};

}  // namespace vesk
