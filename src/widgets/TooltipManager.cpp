/*
 * Runs the tooltip polling loop. A QTimer calls poll every kPollIntervalMs; poll reads the
 * pointer, finds the first registered hot area containing it, pushes that tooltip's anchor, text
 * and direction into the TooltipView, and lets TooltipDelayMachine decide whether to show or hide
 * the tooltip window. An event filter on the watched window tracks enter, leave and move, so hot
 * areas follow the window and nothing shows while the pointer is outside it. Tags are vector
 * indices offset by kFirstTag; tooltips are never removed, so a tag stays valid for the manager's
 * life.
 */
#include "widgets/TooltipManager.h"

#include "platform/ScreenGeometry.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/SaneGeometry.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace vesk {
namespace {

// Qt's global cursor position is converted to y-up so it compares directly with the hot areas;
// dragging here means only that the left button is held.
TooltipManager::PointerState realPointer() {
  return {ScreenGeometry::qtToYUp(QPointF(QCursor::pos())),
          QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)};
}

// The lambda shares ownership of the timer, so each copy of the clock keeps it alive; nanoseconds
// are turned into seconds.
TooltipManager::Clock steadyClock() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  return [timer] { return timer->nsecsElapsed() / 1e9; };
}


}  // namespace

std::shared_ptr<TooltipTextAttributes> TooltipManager::defaultAttributes() {
  auto attrs = std::make_shared<TooltipTextAttributes>();
  attrs->font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  attrs->font.setPixelSize(13);
  attrs->font.setBold(true);
  attrs->color = QColor(198, 120, 46);
  attrs->shadow = ShadowStyle::shadowWithColor(QColor(255, 255, 0), 3, QPointF(0, -1));
  return attrs;
}

TooltipManager::TooltipManager(QWidget *watchedWindow, PointerSource pointer, Clock clock)
    : mPointer(pointer ? std::move(pointer) : PointerSource(realPointer)),
      mClock(clock ? std::move(clock) : steadyClock()),
      mTextAttributes(defaultAttributes()),
      mWatchedWindow(watchedWindow) {
  // A 200 by 100 placeholder frame; with a 1920 by 1080 primary screen its origin becomes (960,
  // 540). refresh replaces this frame once a tooltip is laid out.
  QRectF content(0, 0, 200, 100);
  if (const QScreen *primary = QGuiApplication::primaryScreen()) {
    content.moveTo(primary->geometry().width() / 2.0, primary->geometry().height() / 2.0);
  }
  // A child window of the watched one, so it stays with it; we delete it ourselves unless the
  // watched window took it down first.
  mTooltipManagerWindow = new BorderlessWindow(content, QStringLiteral("TooltipView"), watchedWindow);
  mTooltipManagerWindow->setAttribute(Qt::WA_ShowWithoutActivating);
  mTooltipManagerWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
  mTooltipManagerWindow->setLevel(BorderlessWindow::Level::Status);
  mTooltipManagerWindow->makeTransparent(BorderlessWindow::Transparency::Transparent);
  mTooltipView = new TooltipView(mTooltipManagerWindow);
  // The view fills the window; refresh sets its geometry again on every relayout.
  mTooltipView->setGeometry(QRect(QPoint(0, 0), mTooltipManagerWindow->size()));
  mTooltipView->setTextAttributes(mTextAttributes);

  if (watchedWindow) {
    watchedWindow->installEventFilter(this);
    // The pointer may already be inside the window before the filter sees an Enter, so the
    // starting state is read directly.
    mWindowVisible = watchedWindow->underMouse();
  }
  mMouseTimer.setInterval(kPollIntervalMs);
  connect(&mMouseTimer, &QTimer::timeout, this, &TooltipManager::poll);
  mMouseTimer.start();
}

TooltipManager::~TooltipManager() {
  mMouseTimer.stop();
  if (mWatchedWindow) mWatchedWindow->removeEventFilter(this);
  // The QPointer reads null if the watched window already deleted its child, and deleting null
  // does nothing.
  delete mTooltipManagerWindow.data();
}

unsigned TooltipManager::addTooltip(Tooltip tooltip) {
  // The default displacement is kept as a float and converted back to int here.
  tooltip.setTooltipDisplacement(int(mTooltipDisplacement));
  tooltip.setXDir(mXdir, mYdir);
  mTooltipArray.push_back(std::move(tooltip));
  if (mTooltipView) mTooltipView->update();
  // The first tooltip gets tag 100, the third 102.
  return unsigned(mTooltipArray.size() - 1) + kFirstTag;
}

Tooltip *TooltipManager::tooltipAt(int tag) {
  // Tags below kFirstTag or past the last index answer null; with no tooltips, tag 100 gives 0 >=
  // 0 and is refused.
  if (tag < int(kFirstTag) || tag - int(kFirstTag) >= int(mTooltipArray.size())) return nullptr;
  return &mTooltipArray[std::size_t(tag - int(kFirstTag))];
}

const Tooltip *TooltipManager::tooltipWithTag(int tag) const {
  // Shares the bounds check of tooltipAt instead of repeating it.
  return const_cast<TooltipManager *>(this)->tooltipAt(tag);
}

void TooltipManager::enableTooltips(bool enable) {
  if (!mTooltipView) return;
  if (enable) {
    if (!mMouseTimer.isActive()) mMouseTimer.start();
    // Enabling only lets tooltips draw again; the window appears when a later poll's delay machine
    // says Show.
    mTooltipView->setShowTooltip();
  } else {
    // With the timer stopped, poll no longer runs, so the delay machine keeps whatever state its
    // last step left.
    mMouseTimer.stop();
    mTooltipView->setHideTooltip();
  }
}

void TooltipManager::setTooltipDisplacement(int displacement) {
  mTooltipDisplacement = float(displacement);
  // The stored default comes first, so tooltips added later get the same displacement.
  for (Tooltip &t : mTooltipArray) t.setTooltipDisplacement(displacement);
}

void TooltipManager::setTooltipDisplacement(int displacement, int tag) {
  if (Tooltip *t = tooltipAt(tag)) t->setTooltipDisplacement(displacement);
}

void TooltipManager::setXDir(int xDir, int yDir) {
  // The defaults mXdir and mYdir stay unchanged, so tooltips added later still take the old
  // direction.
  for (Tooltip &t : mTooltipArray) t.setXDir(xDir, yDir);
}

void TooltipManager::setXDir(int xDir, int yDir, int tag) {
  Tooltip *t = tooltipAt(tag);
  if (!t) return;
  // The defaults change only when the tag names an existing tooltip.
  mXdir = xDir;
  mYdir = yDir;
  t->setXDir(xDir, yDir);
}

void TooltipManager::moveTooltip(int tag, int x, int y) {
  Tooltip *t = tooltipAt(tag);
  if (!t) return;
  t->moveToPoint(QPointF(x, y));
  // The view's anchor is set to the raw point rather than the tooltip's tooltipPoint; the next
  // poll sets it again from the tooltips.
  if (mTooltipView) mTooltipView->setPoint(QPointF(x, y));
}

void TooltipManager::setFontColor(const QColor &textColor, const QColor &shadowColor) {
  if (mTooltipView) mTooltipView->setFontColor(textColor, shadowColor);
}

void TooltipManager::setHeavyShadow(bool heavy) {
  if (mTooltipView) mTooltipView->setHeavyShadow(heavy);
}

void TooltipManager::setBackgroundColor(const QColor &background, const QColor &frame) {
  if (mTooltipView) mTooltipView->setBackgroundColor(background, frame);
}

void TooltipManager::setPlatedStyle() {
  if (mTooltipView) mTooltipView->setTooltipStyle(TooltipView::Style::Plate);
}

void TooltipManager::windowDidMove(QPointF delta) {
  // The window is hidden at once; the delay machine decides on a later poll whether to show it
  // again.
  if (isTooltipWindowVisible() && mTooltipView) mTooltipView->hideTooltipWindow();
  // A non-finite delta still hides the window, but leaves every hot area where it was.
  if (!SaneGeometry::isFinite(delta)) return;
  // Each hot point shifts by delta and moveToPoint recentres the bounds on it, so rectangles and
  // circles both follow the window.
  for (Tooltip &t : mTooltipArray) t.moveToPoint(t.circleHotPoint() + delta);
}

bool TooltipManager::isTooltipWindowVisible() const {
  return mTooltipManagerWindow && mTooltipManagerWindow->isVisible();
}

std::optional<unsigned> TooltipManager::currentTooltipTag() const {
  if (!mCurrentTooltipShowing) return std::nullopt;
  return unsigned(*mCurrentTooltipShowing) + kFirstTag;
}

void TooltipManager::poll() {
  if (!mTooltipManagerWindow || !mTooltipView) return;  // the watched window took it down
  const PointerState pointer = mPointer();
  mTooltipView->setDragging(pointer.leftDragging);
  // Cleared on every poll, so a pointer off every hot area leaves no current tooltip for the delay
  // machine.
  mCurrentTooltipShowing.reset();
  for (std::size_t i = 0; i < mTooltipArray.size(); ++i) {
    const Tooltip &t = mTooltipArray[i];
    // The scan stops at the first match in insertion order, so where hot areas overlap the earlier
    // tooltip wins. A match also needs tooltips switched on in the view, no left drag, and the
    // pointer inside the watched window.
    if (mTooltipView->displayTooltips() && Tooltip::checkPoint(pointer.location, t) &&
        !pointer.leftDragging && mWindowVisible) {
      mCurrentTooltipShowing = int(i);
      mTooltipView->setPoint(t.tooltipPoint());
      mTooltipView->setTitle(t.tooltipText());
      mTooltipView->setXDir(t.xDir(), t.yDir());
      break;
    }
    // Each tooltip passed over clears the title and moves the anchor to itself; when nothing
    // matches, the last tooltip's anchor remains in the view.
    mTooltipView->setTitle(std::nullopt);
    mTooltipView->setPoint(t.tooltipPoint());
  }
  // Fields in Input order: delay flag, pointer in window, current index, window visible, time now.
  const auto action = mDelayMachine.step({mHasDelay, mWindowVisible, mCurrentTooltipShowing,
                                          isTooltipWindowVisible(), mClock()});
  if (action == TooltipDelayMachine::Action::Show) {
    mTooltipView->showTooltipWindow();
  } else if (action == TooltipDelayMachine::Action::Hide) {
    mTooltipView->hideTooltipWindow();
  }
}

bool TooltipManager::eventFilter(QObject *watched, QEvent *event) {
  // Only events of the watched window are handled; once that window is gone the QPointer is null
  // and nothing matches.
  if (watched == mWatchedWindow) {
    switch (event->type()) {
      case QEvent::Enter: mouseEntered(); break;
      case QEvent::Leave: mouseExited(); break;
      case QEvent::Move: {
        const auto *move = static_cast<QMoveEvent *>(event);
        // Both positions are converted to y-up before subtracting, so the delta is in the same
        // space as the hot areas.
        windowDidMove(ScreenGeometry::qtToYUp(QPointF(move->pos())) -
                      ScreenGeometry::qtToYUp(QPointF(move->oldPos())));
        break;
      }
      default: break;
    }
  }
  // Events are never consumed; the watched window still receives them.
  return QObject::eventFilter(watched, event);
}

}  // namespace vesk
