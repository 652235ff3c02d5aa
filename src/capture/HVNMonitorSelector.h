#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "widgets/BorderlessWindow.h"

#include <optional>
#include <vector>

class QPushButton;
class QScreen;
class QScrollArea;

namespace vesk {

class HVNMonitorSelectorContentView;

// One display in the monitor selector.
struct HVNMonitorSelectorItem {
  QPointer<QScreen> mScreen;
  QImage mThumbnailImage;
  QRectF mRect;   // in the strip (points, y up)
};

// Told when the user picks another display.
class HVNMonitorSelectorResponder {
 public:
  virtual ~HVNMonitorSelectorResponder() = default;
  virtual void hvnMonitorSelectionChangedTo(const HVNMonitorSelectorItem &item) = 0;
};

// A strip of live thumbnails of the displays between "<" and ">" buttons; the chosen one framed,
// and on each change a "Selected display" badge in the middle of that display, fading out. A view
// for reuse: the program places it in no window yet. GUI thread only.
class HVNMonitorSelector : public QWidget {
  Q_OBJECT
 public:
  explicit HVNMonitorSelector(QWidget *parent = nullptr);
  ~HVNMonitorSelector() override;

  void setResponder(HVNMonitorSelectorResponder *responder) { mResponder = responder; }
  void setEnabled(bool enabled);
  bool mShowNotification = true;

  void selectPreviousMonitor();
  void selectNextMonitor();
  bool canSelectPreviousMonitor() const;
  bool canSelectNextMonitor() const;
  std::optional<std::size_t> indexOfSelectedScreen() const;
  std::size_t monitorCount() const;
  void setSelectedMonitor(std::size_t index);

  // Called by the strip when its selection changed.
  void selectionChangedTo(const HVNMonitorSelectorItem &item);
  void updateNextPreviousButtons();
  BorderlessWindow *notificationWindow() const { return mNotificationWindow.data(); }
  QPushButton *previousButton() const { return mPrevMonitorButton; }
  QPushButton *nextButton() const { return mNextMonitorButton; }
  HVNMonitorSelectorContentView *contentView() const { return mView; }

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void showBadge(QScreen *screen);

  QScrollArea *mMonitorScrollView = nullptr;
  HVNMonitorSelectorContentView *mView = nullptr;
  HVNMonitorSelectorResponder *mResponder = nullptr;
  bool mEnabled = true;
  QPointer<BorderlessWindow> mNotificationWindow;
  double mFadeRate = 0.02;
  QTimer mVisibleTimer;
  QTimer mFadeTimer;
  QPushButton *mNextMonitorButton = nullptr;
  QPushButton *mPrevMonitorButton = nullptr;
};

// The strip inside the monitor selector's scroll view.
class HVNMonitorSelectorContentView : public QWidget {
  Q_OBJECT
 public:
  explicit HVNMonitorSelectorContentView(HVNMonitorSelector *parent);

  void createMonitorSelectorItems();
  void updateMonitorSelectorItems();
  void updateThumbnails();
  const std::vector<HVNMonitorSelectorItem> &items() const { return mMonitorSelectorItems; }
  std::optional<std::size_t> selectedIndex() const { return mSelectedItem; }
  void setSelectedItemWithIndex(std::size_t index, bool animates = false);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

 private:
  void screensChanged();
  void animateScrollPoint();

  HVNMonitorSelector *mMonitorSelector = nullptr;
  std::vector<HVNMonitorSelectorItem> mMonitorSelectorItems;
  QTimer mUpdateThumbnailTimer;
  std::optional<std::size_t> mSelectedItem;
  QTimer mScrollTimer;
  double mScrollDestination = 0;
  double mScrollAmountPerIteration = 0;
};

}  // namespace vesk
