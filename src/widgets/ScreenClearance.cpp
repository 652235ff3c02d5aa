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
// A window fading out where it stood (a third of a second by the compositing managers' defaults)
// is waited for.
constexpr qint64 kSettleLimitMs = 500;
// A window that steps aside hides once the screen shows it gone, a frame of the compositing
// manager's later (10-20 ms), or after this when the screen shows nothing new there.
constexpr qint64 kSteppingLimitMs = 500;
// Where it steps to: left of and above every screen (the root window starts at 0,0), yet within
// the X protocol's 16-bit coordinates at three device pixels a point.
constexpr QPoint kOffScreen(-10000, -10000);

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
  mStepPoll.setTimerType(Qt::PreciseTimer);
  connect(&mStepPoll, &QTimer::timeout, this, &ScreenClearance::followSteps);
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

void ScreenClearance::stepAside(QWidget &window, std::function<void()> hide) {
  if (ScreenClearance *clearance = installed()) {
    clearance->step(window, std::move(hide));
  } else {
    hide();
  }
}

bool ScreenClearance::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::Hide && type != QEvent::Show) || !watched->isWidgetType()) return false;
  auto &widget = static_cast<QWidget &>(*watched);
  if (!widget.isWindow() || widget.windowType() == Qt::Desktop || widget.internalWinId() == 0) return false;
  // One shown again is on the screen as the user sees it; one the window system hid is gone.
  if (type == QEvent::Show) {
    forget(widget.internalWinId());
    // Sent before the window maps: it maps where it stood, and what it is about to cover there is
    // kept from the start.
    if (!event->spontaneous()) comeBack(widget);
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

void ScreenClearance::step(QWidget &window, std::function<void()> hide) {
  const auto display = X11Access::display();
  // One that shows nothing (faded out by the program itself) has nothing to fade either.
  if (!display || !window.isVisible() || window.internalWinId() == 0 || window.windowOpacity() == 0.0 ||
      !compositorDraws()) {
    hide();
    return;
  }
  const auto outer = X11WindowList::outerWindowOf(*display, window.internalWinId());
  if (!mStepGrabber) mStepGrabber = std::make_unique<X11ScreenGrabber>(*display);
  const QRect area = outer ? outer->frame.intersected(QRect(QPoint(), mStepGrabber->rootSize())) : QRect();
  auto shown = area.isEmpty() ? std::expected<QImage, QString>() : mStepGrabber->grab(area);
  if (area.isEmpty() || !shown) {
    if (mStepping.empty()) mStepGrabber.reset();
    hide();
    return;
  }
  // Its own painting meanwhile must not pass for the manager's.
  window.setUpdatesEnabled(false);
  std::erase_if(mAside, [&window](const Aside &aside) { return !aside.window || aside.window == &window; });
  // A window manager keeps a corner of a window on the screen, wherever it asks to go (openbox):
  // nothing of it shows with an empty shape, which the manager gives the frame. (Without one the
  // window keeps its shape: picom may keep an empty one past the window's next map.)
  const bool framed = outer->window != window.internalWinId();
  if (framed && stillStepping() == 0) {
    mCornerArea = QRect(QPoint(), outer->frame.size()).intersected(QRect(QPoint(), mStepGrabber->rootSize()));
    mCornerBefore = mStepGrabber->grab(mCornerArea).value_or(QImage());
  }
  mAside.push_back({&window, window.pos(), framed});
  if (framed) X11WindowList::setShownNowhere(*display, window.internalWinId(), true);
  window.move(kOffScreen);
  mStepping.push_back({.window = &window,
                       .area = area,
                       .stood = outer->frame.topLeft(),
                       .shown = *std::move(shown),
                       .hide = std::move(hide),
                       .startedMs = mClock.elapsed()});
  mStepPoll.start(kLeavingPollMs);
  // Stepping aside while a wait settles: that window is waited for too.
  if (!mWaiters.empty() && mPhase == Phase::Settling) {
    mPhase = Phase::Leaving;
    mPoll.start(kLeavingPollMs);
  }
}

void ScreenClearance::followSteps() {
  const qint64 now = mClock.elapsed();
  const auto display = X11Access::display();
  for (Stepping &each : mStepping) {
    if (each.gone || !each.window) continue;
    if (now - each.startedMs >= kSteppingLimitMs || !display) {
      each.gone = true;
      continue;
    }
    // Its frame moves when the window manager gets to it; the screen may change before (the frame
    // drawn with the empty shape). Hidden still in place, the frame would fade out in the corner
    // openbox moves it to next, outside the area then waited for.
    const auto outer = X11WindowList::outerWindowOf(*display, each.window->internalWinId());
    if (outer && outer->frame.topLeft() == each.stood) continue;
    const auto seen = mStepGrabber->grab(each.area);
    each.gone = !seen || *seen != each.shown;
    // A corner kept on the screen shows what it showed before once the fade there has ended.
    const QRect kept = outer ? outer->frame.intersected(mCornerArea) : QRect();
    if (each.gone && !kept.isEmpty() && !kept.intersects(each.area) && !mCornerBefore.isNull())
      mKept.push_back({kept, mCornerBefore.copy(kept.translated(-mCornerArea.topLeft())), now});
  }
  if (stillStepping() == 0) {
    mStepPoll.stop();
    mStepGrabber.reset();
    mCornerBefore = QImage();
  }
  hideStepped();
}

void ScreenClearance::hideStepped() {
  // Taken first: a function run here may step another window aside.
  std::vector<Stepping> stepped;
  std::erase_if(mStepping, [&stepped](Stepping &each) {
    if (each.window && !each.gone) return false;
    stepped.push_back(std::move(each));
    return true;
  });
  for (const Stepping &each : stepped) {
    if (!each.window) continue;
    each.hide();
    if (each.window) each.window->setUpdatesEnabled(true);
  }
}

void ScreenClearance::comeBack(QWidget &window) {
  const auto aside = std::ranges::find_if(mAside, [&window](const Aside &each) { return each.window == &window; });
  if (aside == mAside.end()) return;
  const Aside back = *aside;
  mAside.erase(aside);
  std::erase_if(mAside, [](const Aside &each) { return !each.window; });
  window.move(back.place);
  // Its own shape again before it maps: the window manager's new frame takes it as it maps.
  if (!back.shaped) return;
  const QRegion mask = window.mask();
  if (mask.isEmpty()) {
    if (const auto display = X11Access::display())
      X11WindowList::setShownNowhere(*display, window.internalWinId(), false);
  } else {
    window.clearMask();
    window.setMask(mask);
  }
}

std::size_t ScreenClearance::stillStepping() const {
  return std::ranges::count_if(mStepping, [](const Stepping &each) { return each.window && !each.gone; });
}

bool ScreenClearance::compositorDraws() {
  const auto screen = X11Access::defaultScreen();
  return !screen || ScreenHelper::compositingManagerRunning(*screen);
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
  // Where a compositing manager draws, one that went lately may still be fading out.
  const bool fades = compositorDraws();
  std::erase_if(mLeaving, [this, now, fades](const Leaving &leaving) {
    return now - leaving.hiddenAtMs > kRememberMs ||
           (!fades && now - leaving.hiddenAtMs > kRepaintedMs && !shows(leaving));
  });
  std::erase_if(mKept, [now](const Kept &kept) { return now - kept.atMs > kRememberMs; });
  if (mLeaving.empty() && stillStepping() == 0) {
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
  return stillStepping() == 0 &&
         std::ranges::none_of(mLeaving, [this](const Leaving &leaving) { return shows(leaving); });
}

QRegion ScreenClearance::leftAreas() const {
  QRegion areas;
  for (const Leaving &leaving : mLeaving) areas += leaving.area;
  return areas;
}

bool ScreenClearance::leftOnScreen() {
  const auto display = X11Access::display();
  if (!display) return true;
  if (!mGrabber) mGrabber = std::make_unique<X11ScreenGrabber>(*display);
  return leftAreas().intersects(QRect(QPoint(), mGrabber->rootSize()));
}

bool ScreenClearance::othersRepaint() const {
  const auto display = X11Access::display();
  const auto screen = X11Access::defaultScreen();
  if (!display || !screen) return true;
  // A compositing manager draws the screen itself, a window fading out after it has gone.
  if (compositorDraws()) return true;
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
    // Windows that stepped aside left from off the screen, once it showed them gone.
    if (!leftOnScreen()) {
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
  // A kept corner may stand still before its fade starts: it is waited for till it shows what it
  // did before, within the longer limit.
  const bool settled = pixels == mLastPixels && keptShowBefore();
  if (settled || now - mSettleStartedMs >= (mKept.empty() ? kSettleLimitMs : kLeavingLimitMs)) {
    finish();
    return;
  }
  mLastPixels = std::move(pixels);
}

bool ScreenClearance::keptShowBefore() {
  return std::ranges::all_of(mKept, [this](const Kept &kept) {
    const auto seen = mGrabber->grab(kept.area);
    return !seen || *seen == kept.before;
  });
}

void ScreenClearance::finish() {
  mPoll.stop();
  mGrabber.reset();
  mLastPixels.clear();
  mLeaving.clear();
  mKept.clear();
  // Taken first: a function run here may wait again.
  const std::vector<Waiter> waiters = std::exchange(mWaiters, {});
  for (const Waiter &waiter : waiters) {
    if (waiter.context) waiter.then();
  }
}

}  // namespace vesk
