#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace vesk {

class HVNMenuTabButton;

// The list of a menu tab: one row per title in the 12-point menu font, the last added at the
// bottom, a 4-point header and footer; the row under the pointer is selected, and a release with
// the mouse down tells the owner. As wide as the widest title plus 12. GUI thread.
class HVNMenuTabView : public QWidget {
  Q_OBJECT
 public:
  using Action = std::function<void(HVNMenuTabButton &)>;
  static constexpr int kHeaderHeight = 4;
  static constexpr int kFooterHeight = 4;
  static constexpr int kTextX = 6;

  explicit HVNMenuTabView(HVNMenuTabButton *owner = nullptr, QWidget *parent = nullptr);

  void addItem(const QString &title, Action action);
  void setBackgroundColor(const QColor &colour);
  void setSelectionColor(const QColor &colour);

  // Selects the row at a point of the view (none outside the rows).
  void selectAtPoint(QPointF point);
  std::optional<int> itemSelected() const { return mItemSelected; }
  std::optional<QString> selectedItem() const;
  Action selectedAction() const;
  void unselectItem();
  // A mouse-up that ends a press: tells the owner.
  void finishSelection();

  int itemWidth() const { return mItemWidth; }
  int itemHeight() const { return mItemHeight; }
  int count() const { return int(mItems.size()); }
  static QFont menuFont();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void updateAccessibleText();

  HVNMenuTabButton *mOwner;
  QStringList mItems;            // index 0 is the row just above the footer
  std::vector<Action> mActions;  // in step with mItems
  std::optional<QColor> mBackgroundColor;
  std::optional<QColor> mSelectionColor;
  std::optional<int> mItemSelected;
  bool mState = false;  // the mouse is down
  int mItemWidth = 0;
  int mItemHeight = 0;
};

}  // namespace vesk
