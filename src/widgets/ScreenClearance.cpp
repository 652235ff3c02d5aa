#include "widgets/ScreenClearance.h"

#include "log/HVLog.h"
#include "platform/X11Access.h"
#include "platform/X11RetainedContents.h"
#include "platform/X11ScreenGrabber.h"
#include "platform/X11WindowList.h"
#include "widgets/ScreenHelper.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRectF>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace vesk {

namespace {

// A window hidden longer ago than this has left the screen, and what lay beneath it has long been
// repainted.
constexpr qint64 kRememberMs = 1000;
// One hidden longer ago than this that has left the screen: what lay beneath has been repainted.
constexpr qint64 kRepaintedMs = 100;
// How often the windows are looked at until they have gone: a window manager answers within a
// few milliseconds.
constexpr int kLeavingPollMs = 4;
// The pixels they covered count as repainted once two looks this far apart find them the same.
constexpr int kSettlePollMs = 16;
// A window manager that has not taken its frame down by then is not waited for; nor is an area
// that keeps changing (a movie playing under the launcher).
constexpr qint64 kLeavingLimitMs = 1000;
constexpr qint64 kSettleLimitMs = 200;

// Where a window about to show will be, in root pixels (its frame as Qt knows it before the first
// map: often the window alone).
QRect announcedArea(const QWidget &window) {
  const qreal ratio = window.devicePixelRatioF();
  const QRect frame = window.frameGeometry();
  return QRectF(frame.x() * ratio, frame.y() * ratio, frame.width() * ratio, frame.height() * ratio)
      .toAlignedRect();
}

// The windows that float over the others and stay (the sun, a toast, the more ball, a panel) are
// the ones a capture may hide. One as large as its screen (the region selector) hides everything
// beneath it: keeping all that would cost the whole desktop's pictures, and what it covered is
// waited for instead.
bool floats(const QWidget &window) {
  if (!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return false;
  const QRect frame = window.frameGeometry();
  return std::ranges::none_of(QGuiApplication::screens(), [&frame](const QScreen *screen) {
    return frame.contains(screen->geometry());
  });
}

ScreenClearance *installed() {
  return qApp ? qApp->findChild<ScreenClearance *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

ScreenClearance::ScreenClearance(QObject *parent) : QObject(parent) {
  mClock.start();
  mPoll.setTimerType(Qt::PreciseTimer);
  connect(&mPoll, &QTimer::timeout, this, &ScreenClearance::check);
  auto retained = X11RetainedContents::start();
  if (retained) {
    mRetained = *std::move(retained);
  } else {
    HVLogWithPrefix(LogCategory::UI, "Windows beneath ours are waited for to repaint: %s",
                    qPrintable(retained.error()));
  }
}

ScreenClearance::~ScreenClearance() = default;

void ScreenClearance::install() {
  if (!qApp || installed() || !X11Access::isAvailable()) return;
  qApp->installEventFilter(new ScreenClearance(qApp));
}

void ScreenClearance::whenClear(QObject *context, std::function<void()> then) {
  if (ScreenClearance *clearance = installed()) {
    clearance->wait(context, std::move(then));
  } else if (context) {
    then();
  }
}

bool ScreenClearance::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::Hide && type != QEvent::Show) || !watched->isWidgetType()) return false;
  const auto &widget = static_cast<const QWidget &>(*watched);
  if (!widget.isWindow() || widget.windowType() == Qt::Desktop || widget.internalWinId() == 0) return false;
  // One shown again is on the screen as the user sees it; one the window system hid is gone.
  if (type == QEvent::Show) {
    forget(widget.internalWinId());
    // Sent before the window maps: what it is about to cover is kept from the start.
    if (mRetained && floats(widget)) {
      mRetained->keepBeneath(widget.internalWinId(), announcedArea(widget));
    } else if (mRetained) {
      mRetained->stopKeepingBeneath(widget.internalWinId());
    }
  } else if (!event->spontaneous()) {
    hidden(widget.internalWinId());
  }
  return false;
}

void ScreenClearance::hidden(unsigned long window) {
  const auto display = X11Access::display();
  if (!display) return;
  forget(window);
  const qint64 now = mClock.elapsed();
  if (mWaiters.empty()) {
    std::erase_if(mLeaving, [now](const Leaving &leaving) { return now - leaving.hiddenAtMs > kRememberMs; });
  }
  // Taken now: once the window has gone its frame can no longer be found from it.
  const auto outer = X11WindowList::outerWindowOf(*display, window);
  if (!outer) return;
  mLeaving.push_back({.window = window, .outer = outer->window, .area = outer->frame, .hiddenAtMs = now});
  // Hidden while a wait settles: that window is waited for too.
  if (!mWaiters.empty() && mPhase == Phase::Settling) {
    mPhase = Phase::Leaving;
    mPoll.start(kLeavingPollMs);
  }
}

void ScreenClearance::forget(unsigned long window) {
  std::erase_if(mLeaving, [window](const Leaving &leaving) { return leaving.window == window; });
}

void ScreenClearance::wait(QObject *context, std::function<void()> then) {
  if (!mWaiters.empty()) {
    mWaiters.push_back({context, std::move(then)});
    return;
  }
  const qint64 now = mClock.elapsed();
  std::erase_if(mLeaving, [this, now](const Leaving &leaving) {
    return now - leaving.hiddenAtMs > kRememberMs || (now - leaving.hiddenAtMs > kRepaintedMs && !shows(leaving));
  });
  if (mLeaving.empty()) {
    if (context) then();
    return;
  }
  // A window another program mapped just now is taken in before the screen is read.
  if (mRetained) mRetained->catchUp();
  mWaiters.push_back({context, std::move(then)});
  mPhase = Phase::Leaving;
  mWaitStartedMs = now;
  mPoll.start(kLeavingPollMs);
  check();
}

bool ScreenClearance::shows(const Leaving &leaving) const {
  const auto display = X11Access::display();
  if (!display) return false;
  return X11WindowList::isViewable(*display, leaving.outer) ||
         (leaving.outer != leaving.window && X11WindowList::isViewable(*display, leaving.window));
}

bool ScreenClearance::allGone() const {
  return std::ranges::none_of(mLeaving, [this](const Leaving &leaving) { return shows(leaving); });
}

QRegion ScreenClearance::leftAreas() const {
  QRegion areas;
  for (const Leaving &leaving : mLeaving) areas += leaving.area;
  return areas;
}

bool ScreenClearance::othersRepaint() const {
  const auto display = X11Access::display();
  const auto screen = X11Access::defaultScreen();
  if (!display || !screen) return true;
  // A compositing manager draws the screen itself, a window fading out after it has gone.
  if (ScreenHelper::compositingManagerRunning(*screen)) return true;
  // The server put back what the other programs drew beneath ours as ours went.
  if (mRetained && mRetained->keepsAllShowingIn(leftAreas())) return false;
  return X11WindowList::anyWindowOver(*display, leftAreas());
}

void ScreenClearance::drawOwnWindowsBeneath() {
  const auto display = X11Access::display();
  if (!display) return;
  const QRegion areas = leftAreas();
  for (QWidget *window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || window->internalWinId() == 0) continue;
    const auto shown = X11WindowList::viewableRect(*display, window->internalWinId());
    if (!shown) continue;
    const QRegion beneath = areas.intersected(*shown).translated(-shown->topLeft());
    if (beneath.isEmpty()) continue;
    // Device pixels to the window's own, rounded outwards.
    const qreal ratio = window->devicePixelRatioF();
    QRegion uncovered;
    for (const QRect &pixels : beneath) {
      const QRectF points(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio,
                          pixels.height() / ratio);
      uncovered += points.toAlignedRect();
    }
    // Painted and handed to the server now, before anything reads the screen.
    window->repaint(uncovered);
  }
}

std::vector<QImage> ScreenClearance::grabAreas() {
  std::vector<QImage> pixels;
  const auto display = X11Access::display();
  if (!display) return pixels;
  if (!mGrabber) mGrabber = std::make_unique<X11ScreenGrabber>(*display);
  const QRect root(QPoint(), mGrabber->rootSize());
  for (const Leaving &leaving : mLeaving) {
    const QRect area = leaving.area.intersected(root);
    pixels.push_back(area.isEmpty() ? QImage() : mGrabber->grab(area).value_or(QImage()));
  }
  return pixels;
}

void ScreenClearance::check() {
  const qint64 now = mClock.elapsed();
  if (mPhase == Phase::Leaving) {
    if (!allGone()) {
      if (now - mWaitStartedMs < kLeavingLimitMs) return;
      HVLogWithPrefix(LogCategory::UI, "A hidden window is still on the screen after %lld ms; not waited for",
                      static_cast<long long>(now - mWaitStartedMs));
      finish();
      return;
    }
    if (!othersRepaint()) {
      // The program's own windows are not kept by the server: they are drawn again here, instead
      // of when their exposures come round.
      if (mRetained) drawOwnWindowsBeneath();
      finish();
      return;
    }
    mPhase = Phase::Settling;
    mSettleStartedMs = now;
    mLastPixels = grabAreas();
    mPoll.start(kSettlePollMs);
    return;
  }
  std::vector<QImage> pixels = grabAreas();
  if (pixels == mLastPixels || now - mSettleStartedMs >= kSettleLimitMs) {
    finish();
    return;
  }
  mLastPixels = std::move(pixels);
}

void ScreenClearance::finish() {
  mPoll.stop();
  mGrabber.reset();
  mLastPixels.clear();
  mLeaving.clear();
  // Taken first: a function run here may wait again.
  const std::vector<Waiter> waiters = std::exchange(mWaiters, {});
  for (const Waiter &waiter : waiters) {
    if (waiter.context) waiter.then();
  }
}

}  // namespace vesk
