#pragma once

#include "widgets/BorderlessWindow.h"
#include "widgets/Tooltip.h"
#include "widgets/TooltipDelayMachine.h"
#include "widgets/TooltipView.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {



// Floating tooltips for one window. The caller registers hot areas (Tooltip, y-up global
// coordinates); while switched on, the manager polls the pointer every 0.1 s and shows the text of
// the hot area under it in a small transparent window of its own (TooltipView), hiding it otherwise
// and during left-button drags. Pointer and clock are injectable so the poll runs in tests.
class TooltipManager : public QObject {
  Q_OBJECT
 public:
  struct PointerState {
    QPointF location;          // y-up global coordinates
    bool leftDragging = false;
  };
  using PointerSource = std::function<PointerState()>;
  using Clock = std::function<double()>;  // monotonic seconds

  static constexpr int kPollIntervalMs = 100;
  static constexpr unsigned kFirstTag = 100;

  // Without a pointer source: the real pointer; without a clock: a steady clock.
  explicit TooltipManager(QWidget *watchedWindow, PointerSource pointer = {}, Clock clock = {});
  ~TooltipManager() override;
  // The text look a new manager starts with: bold 13 px orange with a yellow glow.
  static std::shared_ptr<TooltipTextAttributes> defaultAttributes();

  // Appends the tooltip with the current default displacement and direction; answers its tag.
  unsigned addTooltip(Tooltip tooltip);
  // On: starts polling (if stopped) and lets tooltips show. Off: stops polling and hides.
  void enableTooltips(bool enable);
  void setDelay(bool hasDelay) { mHasDelay = hasDelay; }
  // Default for later tooltips, applied to every tooltip already added.
  void setTooltipDisplacement(int displacement);
  void setTooltipDisplacement(int displacement, int tag);
  // Applied to every tooltip already added; later ones keep the default.
  void setXDir(int xDir, int yDir);
  // Becomes the default for later tooltips, and is applied to that one.
  void setXDir(int xDir, int yDir, int tag);
  void moveTooltip(int tag, int x, int y);

  void setFontColor(const QColor &textColor, const QColor &shadowColor);
  void setHeavyShadow(bool heavy);
  void setBackgroundColor(const QColor &background, const QColor &frame);
  void setPlatedStyle();

  // The pointer entered or left the watched window.
  void mouseEntered() { mWindowVisible = true; }
  void mouseExited() { mWindowVisible = false; }
  // The watched window moved by `delta` (y-up global coordinates): hide, and let the hot areas follow.
  void windowDidMove(QPointF delta);

  // One poll: find the tooltip under the pointer and show or hide the tooltip window.
  void poll();

  bool isPolling() const { return mMouseTimer.isActive(); }
  bool isTooltipWindowVisible() const;
  std::optional<unsigned> currentTooltipTag() const;
  const Tooltip *tooltipWithTag(int tag) const;
  // The tooltip window and its view live as long as the watched window (or the manager).
  TooltipView &view() { return *mTooltipView; }
  BorderlessWindow *tooltipWindow() const { return mTooltipManagerWindow; }
  std::shared_ptr<TooltipTextAttributes> textAttributes() const { return mTextAttributes; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  Tooltip *tooltipAt(int tag);

  PointerSource mPointer;
  Clock mClock;
  bool mHasDelay = false;
  int mXdir = 0;
  int mYdir = -1;
  float mTooltipDisplacement = 0;
  QPointer<BorderlessWindow> mTooltipManagerWindow;
  QPointer<TooltipView> mTooltipView;  // owned by the window
  QTimer mMouseTimer;
  TooltipDelayMachine mDelayMachine;
  std::vector<Tooltip> mTooltipArray;
  std::optional<int> mCurrentTooltipShowing;
  std::shared_ptr<TooltipTextAttributes> mTextAttributes;
  QPointer<QWidget> mWatchedWindow;
  bool mWindowVisible = false;
};

}  // namespace vesk
