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
  QPointer<QScreen> m_Screen;
  QImage m_ThumbnailImage;
  QRectF m_Rect;   // in the strip (points, y up)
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

  void setResponder(HVNMonitorSelectorResponder *responder) { m_Responder = responder; }
  void setEnabled(bool enabled);
  bool m_ShowNotification = true;

  void selectPreviousMonitor();
  void selectNextMonitor();
  bool canSelectPreviousMonitor() const;
  bool canSelectNextMonitor() const;
  QScreen *selectedScreen() const;
  std::optional<std::size_t> indexOfSelectedScreen() const;
  std::size_t monitorCount() const;
  void setSelectedMonitor(std::size_t index);

  // Called by the strip when its selection changed.
  void selectionChangedTo(const HVNMonitorSelectorItem &item);
  void updateNextPreviousButtons();
  BorderlessWindow *notificationWindow() const { return m_NotificationWindow.data(); }
  QPushButton *previousButton() const { return m_PrevMonitorButton; }
  QPushButton *nextButton() const { return m_NextMonitorButton; }
  HVNMonitorSelectorContentView *contentView() const { return m_View; }

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void showBadge(QScreen *screen);

  QScrollArea *m_MonitorScrollView = nullptr;
  HVNMonitorSelectorContentView *m_View = nullptr;
  HVNMonitorSelectorResponder *m_Responder = nullptr;
  bool m_Enabled = true;
  QPointer<BorderlessWindow> m_NotificationWindow;
  double m_FadeRate = 0.02;
  QTimer m_VisibleTimer;
  QTimer m_FadeTimer;
  QPushButton *m_NextMonitorButton = nullptr;
  QPushButton *m_PrevMonitorButton = nullptr;
};

// The strip inside the monitor selector's scroll view.
class HVNMonitorSelectorContentView : public QWidget {
  Q_OBJECT
 public:
  explicit HVNMonitorSelectorContentView(HVNMonitorSelector *parent);

  void createMonitorSelectorItems();
  void updateMonitorSelectorItems();
  void updateThumbnails();
  const std::vector<HVNMonitorSelectorItem> &items() const { return m_MonitorSelectorItems; }
  std::optional<std::size_t> selectedIndex() const { return m_SelectedItem; }
  void setSelectedItemWithIndex(std::size_t index, bool animates = false);
  // The horizontal scroll position the strip is showing or animating to.
  double scrollDestination() const { return m_ScrollDestination; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

 private:
  void screensChanged();
  void animateScrollPoint();

  HVNMonitorSelector *m_MonitorSelector = nullptr;
  std::vector<HVNMonitorSelectorItem> m_MonitorSelectorItems;
  QTimer m_UpdateThumbnailTimer;
  std::optional<std::size_t> m_SelectedItem;
  QTimer m_ScrollTimer;
  double m_ScrollDestination = 0;
  double m_ScrollAmountPerIteration = 0;
};

}  // namespace vesk
