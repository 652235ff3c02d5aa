#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "widgets/AMButtonBarCell.h"
#include "widgets/AMButtonBarItem.h"
#include "widgets/CTGradient.h"

class QAbstractButton;

namespace vesk {

// Posted by a bar (as the object) after its selection changed; user info "selectedItems": the
// identifiers of the items that are on, in bar order.
inline constexpr const char *AMButtonBarSelectionDidChangeNotification =
    "AMButtonBarSelectionDidChangeNotification";

class AMButtonBar;

// Told after the selection of a bar changed, before the notification goes out.
class AMButtonBarDelegate {
 public:
  virtual ~AMButtonBarDelegate() = default;
  virtual void buttonBarSelectionDidChange(AMButtonBar &bar, const QStringList &selectedItems) = 0;
};

// A strip of pill-shaped text buttons laid out from the left, of which one (single selection) or
// any number (multiple selection) are on. A press turns the item under it on while the button is
// held; sliding off lets it go, and for as long as the button stays down the bar looks again every
// 0.1 s, so a press slid onto another item takes that one up; releasing on an item selects it.
// A selection change sends the item's action, tells the delegate, then posts
// AMButtonBarSelectionDidChangeNotification. For assistive tools and the keyboard each item is a
// button named by its title over its frame: Tab reaches it, showing the focus ring, and Space,
// Return or Enter chooses it. GUI thread.
class AMButtonBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kFirstItemX = 8;
  static constexpr double kItemSpacing = 2;
  static constexpr int kRecheckMs = 100;

  explicit AMButtonBar(QWidget *parent = nullptr);
  ~AMButtonBar() override;

  // The delegate is held weakly: it may be destroyed first. A QObject that is not an
  // AMButtonBarDelegate is never told anything.
  void setDelegate(QObject *delegate);
  QObject *delegate() const { return mDelegate; }
  bool delegateRespondsToSelectionDidChange() const { return mDelegateResponds; }

  void setBackgroundGradient(const CTGradient &gradient);
  void setShowsBaselineSeparator(bool shows);
  void setAllowsMultipleSelection(bool allows) { mAllowsMultipleSelection = allows; }
  void setBarStyles(std::optional<AMButtonBarStyles> styles);
  AMButtonBarCell &buttonCell() { return mButtonCell; }

  // An index past the end appends (insert) or does nothing (remove).
  void insertItem(const AMButtonBarItem::Ptr &item, int index);
  void addItem(const AMButtonBarItem::Ptr &item) { insertItem(item, int(mItems.size())); }
  void removeItem(const AMButtonBarItem::Ptr &item);
  void removeItemAtIndex(int index);
  const std::vector<AMButtonBarItem::Ptr> &items() const { return mItems; }
  AMButtonBarItem::Ptr itemAtIndex(int index) const;

  // Clicks the first item with that identifier (nothing when none has it).
  void selectItemWithIdentifier(const QString &identifier);
  // Clicks every item named, in bar order; ignored for more than one name without multiple
  // selection.
  void selectItemsWithIdentifiers(const QStringList &identifiers);
  QString selectedItemIdentifier() const;
  QStringList selectedItemIdentifiers() const;

  // The buttons that stand for the items, in bar order (Tab stops and assistive tools' buttons).
  std::vector<QAbstractButton *> itemButtons();
  // Lays the items out now when the layout is out of date (drawing does it too).
  void layoutItemsIfNeeded();
  // Bar coordinates; none when no item's frame holds the point.
  AMButtonBarItem::Ptr itemAtPoint(QPointF point);
  QRectF frameForItemAtIndex(int index);
  // Marks the item as under the pointer and every other as not.
  void mouseOverItem(const AMButtonBarItem::Ptr &item);
  // Whether a press is being re-checked every 0.1 s.
  bool isRecheckPending() const { return mRecheckTimer.isActive(); }

 Q_SIGNALS:
  void selectionDidChange(const QStringList &selectedItems);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  struct Press {
    AMButtonBarItem::Ptr item;
    int savedState = 0;
  };
  void setNeedsLayout();
  void layoutItems();
  void prepareCellWithItem(const AMButtonBarItem &item);
  void redrawItem(const AMButtonBarItem &item);
  void handleMouseDownForPoint(QPointF point);
  void endPress(bool clicked);
  void stopRechecking();
  void didClickItem(const AMButtonBarItem::Ptr &item);
  void placeAccessibleButtons();

  QPointer<QObject> mDelegate;
  bool mDelegateResponds = false;
  CTGradient mBackgroundGradient = CTGradient::grayButtonBarGradient();
  QColor mBaselineSeparatorColor = QColor::fromRgbF(0.5, 0.5, 0.5);
  bool mShowsBaselineSeparator = true;
  bool mAllowsMultipleSelection = false;
  std::vector<AMButtonBarItem::Ptr> mItems;
  AMButtonBarCell mButtonCell;
  bool mNeedsLayout = true;
  std::optional<AMButtonBarStyles> mCustomBarStyles;

  std::optional<Press> mPress;  // the item being pressed while the button is held on it
  bool mButtonDown = false;     // the left button went down on the bar and is not up yet
  QPointF mLastPointer;         // where the pointer was last seen while the button is down
  QTimer mRecheckTimer;
  std::vector<QAbstractButton *> mAccessibleButtons;
};

}  // namespace vesk
