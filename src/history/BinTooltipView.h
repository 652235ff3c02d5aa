#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

namespace vesk {

// The small floating label that names the history grid's button under the pointer ("View",
// "Share", "Delete"). A frameless, see-through window. GUI thread.
class BinTooltipView : public QWidget {
  Q_OBJECT
 public:
  explicit BinTooltipView(QWidget *parent = nullptr);

  // Shows the text with its top-left corner at `screenPoint` (Qt global coordinates), as wide as
  // the text plus 7.
  void showTooltip(const QString &text, QPointF screenPoint);
  void hideTooltip();
  QString tooltip() const { return mText; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QString mText;
};

}  // namespace vesk
