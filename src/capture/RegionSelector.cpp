#include "capture/RegionSelector.h"

#include "capture/CGRegionSelectorView.h"
#include "capture/StaticScreenCapture.h"
#include "capturekit/WorkerPool.h"
#include "core/Localization.h"
#include "log/HVLog.h"
#include "platform/LargeImage.h"
#include "platform/ScreenGeometry.h"
#include "platform/X11Access.h"
#include "platform/X11InputWatch.h"
#include "platform/X11SharedSurface.h"
#include "platform/X11WindowList.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/ScreenHelper.h"

#include <QBackingStore>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vesk {

namespace {

constexpr int kPollIntervalMs = 16;   // 60 Hz
// A pointer still for half a second is not polled at all (each poll is two round trips to the X
// server and wakes two threads): the user's next input anywhere brings the fast poll back at once.
// Without an input watch it is polled ten times a second.
constexpr int kStillPollIntervalMs = 100;
constexpr int kPollsBeforeStill = 30;
// How long after the windows are built (at start-up, or after a display change) the memory of the
// first capture is readied: once the program's own start-up work is done.
constexpr int kWarmUpDelayMs = 1000;
// At most this much memory is kept between captures for the frozen pictures (one screen-sized
// image per display, 33 MB for a 4K one; the grey around the selection is darkened as it is
// painted, never copied): enough for three 4K displays, so the hot key on a large desktop does not
// zero fresh memory each time. Beyond it, a capture takes new memory as it goes.
constexpr qsizetype kKeptPictureMemoryBytes = qsizetype(128) << 20;
// The threads besides the GUI thread that darken the displays at the hot key (two 4K displays are
// 16 million pixels); more only wait on the memory.
constexpr unsigned kDarkeners = 3;
// What one arrow key moves the pointer by, in pixels: a step, or with Alt a single pixel.
constexpr int kKeyStep = 10;

QPointF toYUp(QPointF qtGlobal) { return ScreenGeometry::qtToYUp(qtGlobal); }
// The whole pixel under a Qt global position, as the pointer's location.
QPointF pixelLocation(QPointF qtGlobal) { return toYUp(QPointF(std::floor(qtGlobal.x()), std::floor(qtGlobal.y()))); }

}  // namespace

RegionSelector::RegionSelector(QObject *parent)
    : QObject(parent), mDarkeners(std::make_unique<WorkerPool>(WorkerPool::defaultWorkers(kDarkeners))) {
  mPollTimer.setInterval(kPollIntervalMs);
  mPollTimer.setTimerType(Qt::PreciseTimer);
  connect(&mPollTimer, &QTimer::timeout, this, &RegionSelector::pollMouse);
  auto watch = X11InputWatch::create([this] { wakePoll(); });
  if (watch) {
    mInputWatch = *std::move(watch);
  } else if (X11Access::isAvailable()) {
    HVLogWithPrefix(LogCategory::Normal, "Selector polls a still pointer: %s",
                    qPrintable(watch.error()));
  }
  mWarmUpTimer.setSingleShot(true);
  mWarmUpTimer.setInterval(kWarmUpDelayMs);
  connect(&mWarmUpTimer, &QTimer::timeout, this, &RegionSelector::warmUp);
  connect(&mWarmUpStepTimer, &QTimer::timeout, this, &RegionSelector::warmUpStep);
  watchScreens();
  prepare();
}

RegionSelector::~RegionSelector() { destroyWindows(); }

void RegionSelector::watchScreens() {
  const auto changed = [this] {
    // Whoever runs the selection ends it first; the windows are rebuilt once the screen signal
    // has returned, so no window is deleted under Qt's feet.
    Q_EMIT screensChanged();
    QTimer::singleShot(0, this, &RegionSelector::prepare);
  };
  const auto watch = [this, changed](QScreen *screen) {
    connect(screen, &QScreen::geometryChanged, this, changed);
  };
  for (QScreen *screen : QGuiApplication::screens()) watch(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, changed](QScreen *screen) {
    watch(screen);
    changed();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, changed);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, changed);
}

void RegionSelector::destroyWindows() {
  stopPoll();
  mWarmUpStepTimer.stop();
  mWarmUpSteps.clear();
  mPictureMemory.clear();
  mViews.clear();
  mWindows.clear();
  mWindowScreens.clear();
}

void RegionSelector::prepare() {
  const bool wasSelecting = mSelecting;
  if (wasSelecting) endSelecting();
  destroyWindows();
  for (QScreen *screen : ScreenHelper::orderedScreens()) {
    auto window = std::make_unique<BorderlessWindow>(QRectF(), QStringLiteral("RegionSelector"));
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint);
    window->makeTransparent(BorderlessWindow::Transparency::Opaque);
    // What a screen reader says of the window: how to choose the area without the mouse.
    window->setAccessibleDescription(
        veskText("The arrow keys move the pointer (with Alt, one pixel at a time). Return at one "
                 "corner of the area and Return again at the opposite corner select it; Escape "
                 "cancels."));
    window->setGeometry(screen->geometry());
    window->setScreen(screen);
    auto *view = new CGRegionSelectorView(window.get());
    view->setGeometry(QRect(QPoint(), screen->geometry().size()));
    view->setInput(
        {.mouseDown = [this](QPointF p, Qt::KeyboardModifiers m) { handleMouseDown(p, m); },
         .mouseDragged = [this](QPointF p) { handleMouseDragged(p); },
         .mouseUp = [this](QPointF p, Qt::KeyboardModifiers m) { handleMouseUp(p, m); },
         .keyDown =
             [this](QKeyEvent *event) {
               wakePoll();
               keyDown(event);
             },
         .pointerMoved = [this] { wakePoll(); }});
    configureView(*view);
    view->setWorkers(mDarkeners.get());
    window->winId();   // the native window now, not at the first hot key
    presentThroughSurface(*window, *view);
    mViews.push_back(view);
    mWindowScreens.emplace_back(screen);
    mWindows.push_back(std::move(window));
  }
  ++mWindowsBuilt;
  mModel.setViews(viewFrames());
  mScreens.clear();
  for (const SelectorViewFrame &frame : mModel.views()) {
    mScreens.push_back({.frame = frame.frame, .backingScale = frame.backingScale, .image = std::nullopt});
  }
  mWarmUpTimer.start();
}

void RegionSelector::presentThroughSurface(BorderlessWindow &window, CGRegionSelectorView &view) {
  const auto display = X11Access::display();
  if (!display) return;
  const QSize pixels = (QSizeF(window.size()) * window.devicePixelRatioF()).toSize();
  auto surface = X11SharedSurface::create(*display, window.winId(), pixels);
  if (!surface) {
    HVLogWithPrefix(LogCategory::Normal, "Selector drawn through the toolkit: %s", qPrintable(surface.error()));
    return;
  }
  view.presentThrough(*std::move(surface));
}

void RegionSelector::warmUp() {
  // The first capture after start-up paid for memory touched for the first time, several times
  // the size of every display: the server mapping the grab's shared memory, each window's drawing
  // memory (its backing store) filled page by page at its first showing, and the frozen pictures.
  // In a virtual machine memory the program gives back costs again after a few seconds' idle, at
  // every capture. So all of it is readied here, unseen, and kept: the grab's shared memory and
  // each window's surface by a grab wiped at once (the server's first reading of a page costs as
  // much as its first writing; a backing store, where there is no surface, by black drawn without
  // the window being shown), and the pictures' memory (within a budget), which is wiped whenever
  // a selection ends. Nothing of the screen stays. One step per turn of the event loop, so the
  // program stays responsive meanwhile.
  mWarmUpSteps.clear();
  mWarmUpSteps.push_back([] { StaticScreenCapture::prepare(); });
  for (std::size_t i = 0; i < mWindows.size(); ++i) {
    mWarmUpSteps.push_back([this, i] {
      if (X11SharedSurface *surface = mViews[i]->surface())
        surface->prepare();
      else
        warmUpBackingStore(*mWindows[i]);
    });
  }
  qsizetype bytes = 0;
  for (const FrozenScreen &slot : mScreens) {
    const QSize size = StaticScreenCapture::pixelSizeOfRect(slot.frame);
    bytes += qsizetype(size.width()) * size.height() * 4;
  }
  if (bytes <= kKeptPictureMemoryBytes) {
    mPictureMemory.resize(mScreens.size());
    readyPictureMemory();
  }
  mWarmUpStepTimer.start();
}

void RegionSelector::warmUpStep() {
  if (mWarmUpSteps.empty()) {
    mWarmUpStepTimer.stop();
    return;
  }
  // A selection that has started uses the memory as it is; the steps left wait for its end. A step
  // dropped here would leave that display without kept memory for the program's whole run.
  if (mSelecting) {
    mWarmUpStepTimer.stop();
    return;
  }
  const auto step = std::move(mWarmUpSteps.front());
  mWarmUpSteps.erase(mWarmUpSteps.begin());
  step();
}

void RegionSelector::warmUpBackingStore(BorderlessWindow &window) {
  QBackingStore *store = window.backingStore();
  if (store == nullptr) return;
  const QRect all(QPoint(), window.size());
  store->resize(window.size());
  store->beginPaint(all);
  if (QPaintDevice *device = store->paintDevice()) {
    QPainter painter(device);
    painter.fillRect(all, Qt::black);
  }
  store->endPaint();
}

void RegionSelector::readyPictureMemory() {
  if (mMemoryWorker.joinable()) {
    mMemoryWanted = true;   // asked again once the worker has handed over what it made
    return;
  }
  std::vector<std::pair<std::size_t, QSize>> wanted;
  for (std::size_t i = 0; i < mPictureMemory.size() && i < mScreens.size(); ++i) {
    const QSize pixels = StaticScreenCapture::pixelSizeOfRect(mScreens[i].frame);
    if (mPictureMemory[i].isNull() && !pixels.isEmpty()) wanted.emplace_back(i, pixels);
  }
  if (wanted.empty()) return;
  mMemoryWorker = std::jthread([this, wanted, windows = mWindowsBuilt] {
    std::vector<std::pair<std::size_t, QImage>> made;
    for (const auto &[view, pixels] : wanted) {
      QImage memory = LargeImage::create(pixels, QImage::Format_RGB32);
      if (memory.isNull()) continue;
      // Written, not only mapped: the first write to a page costs even where the kernel mapped it
      // ahead.
      memory.fill(0);
      made.emplace_back(view, std::move(memory));
    }
    QMetaObject::invokeMethod(this, [this, made = std::move(made), windows] {
      mMemoryWorker.join();   // it has handed over: at its end
      // Memory made for windows since rebuilt is of no use.
      for (const auto &[view, memory] : made) {
        if (windows == mWindowsBuilt && view < mPictureMemory.size() && mPictureMemory[view].isNull())
          mPictureMemory[view] = memory;
      }
      if (std::exchange(mMemoryWanted, false)) readyPictureMemory();
    }, Qt::QueuedConnection);
  });
}

std::vector<SelectorViewFrame> RegionSelector::viewFrames() const {
  std::vector<SelectorViewFrame> frames;
  for (const QPointer<QScreen> &screen : mWindowScreens) {
    if (!screen) {
      frames.push_back({});
      continue;
    }
    frames.push_back({ScreenGeometry::frameOfScreen(screen), screen->devicePixelRatio()});
  }
  return frames;
}

std::vector<CGRegionSelectorView *> RegionSelector::fullScreenViews() const { return mViews; }

std::vector<BorderlessWindow *> RegionSelector::windows() const {
  std::vector<BorderlessWindow *> windows;
  for (const auto &window : mWindows) windows.push_back(window.get());
  return windows;
}

void RegionSelector::captureScreenImages() {
  for (std::size_t i = 0; i < mScreens.size(); ++i) {
    FrozenScreen &slot = mScreens[i];
    slot.image = i < mPictureMemory.size()
                     ? StaticScreenCapture::captureScreenBitmapRepWithRect(slot.frame, mPictureMemory[i])
                     : StaticScreenCapture::captureScreenBitmapRepWithRect(slot.frame);
    if (!slot.image) HVLogWithPrefix(LogCategory::Error, "Display %zu could not be frozen", i);
    if (slot.image) {
      mViews[i]->setFullScreenImage(*slot.image);
    } else {
      mViews[i]->clearImages();
    }
  }
}

void RegionSelector::dumpCachedData() {
  for (FrozenScreen &slot : mScreens) slot.image.reset();
  for (CGRegionSelectorView *view : mViews) view->clearImages();
  // Wiped in place once the views and slots have let go of it. A picture still held (an editor
  // opened on a whole display) is its holder's now, not wiped under it: new memory is readied for
  // the next capture.
  bool given = false;
  for (QImage &memory : mPictureMemory) {
    if (memory.isNull()) continue;
    if (memory.isDetached()) {
      memory.fill(0);
    } else {
      memory = QImage();
      given = true;
    }
  }
  if (given) readyPictureMemory();
}

void RegionSelector::captureWindowRects() {
  std::vector<QRectF> rects;
  const auto display = X11Access::display();
  if (display) {
    std::vector<unsigned long> ours;
    for (const auto &window : mWindows) ours.push_back(window->winId());
    auto windows = X11WindowList::frontToBack(*display, ours);
    if (!windows) HVLogWithPrefix(LogCategory::Error, "Window list unavailable: %s", qPrintable(windows.error()));
    for (const X11WindowFrame &window : windows.value_or(std::vector<X11WindowFrame>())) {
      if (window.kind == X11WindowFrame::Kind::Dock) continue;
      if (window.kind == X11WindowFrame::Kind::Desktop && mIgnoreDesktopIcons) continue;
      const QScreen *screen = QGuiApplication::screenAt(window.frame.center());
      rects.push_back(ScreenGeometry::qtToYUp(ScreenGeometry::x11ToQt(window.frame, screen)));
    }
  }
  mModel.setWindowRects(std::move(rects));
}

void RegionSelector::startSelecting(RegionSelectionModel::Start start) {
  mKeyboardPress = false;
  mModel.startSelecting(start);
  mLastPolledLocation = QPointF(-1e9, -1e9);
  mModifiers = QGuiApplication::queryKeyboardModifiers();
  pushStateToViews();
  for (const auto &window : mWindows) {
    window->show();
    window->raise();
  }
  mSelecting = true;
  if (!mWindows.empty()) {
    // The keys (Escape, the modifiers) must reach the selector whatever has the focus: the window
    // under the pointer takes them.
    std::size_t keyWindow = 0;
    const QScreen *under = QGuiApplication::screenAt(QCursor::pos());
    for (std::size_t i = 0; i < mWindows.size(); ++i) {
      if (under != nullptr && mWindowScreens[i] == under) keyWindow = i;
    }
    mWindows[keyWindow]->activateWindow();
    mViews[keyWindow]->grabKeyboard();
  }
  mStillPolls = 0;
  mPollTimer.start(kPollIntervalMs);
  pollMouse();
}

void RegionSelector::endSelecting() {
  mKeyboardPress = false;
  stopPoll();
  releaseKeys();
  for (const auto &window : mWindows) window->hide();
  mSelecting = false;
  mModel.reset();
  pushStateToViews();
  if (!mWarmUpSteps.empty()) mWarmUpStepTimer.start();
}

void RegionSelector::releaseKeys() {
  for (CGRegionSelectorView *view : mViews) view->releaseKeyboard();
}

void RegionSelector::setRectCurrentSelection(const QRectF &selection) {
  mModel.setSelection(selection);
  pushStateToViews();
}

void RegionSelector::invalidateCursorRectsForAllViews() {
  mModel.invalidateCursorRects();
  pushStateToViews();
}

void RegionSelector::setViewsToShowSelectionRect(bool show) {
  mModel.setShowSelectionRect(show);
  pushStateToViews();
  for (CGRegionSelectorView *view : mViews) view->repaintNow();
}

void RegionSelector::setWindowsOpacity(double opacity) {
  for (const auto &window : mWindows) window->setWindowOpacity(opacity);
}

void RegionSelector::setResizingDelegate(RegionSelectionModel::SelectionFilter filter) {
  mModel.setSelectionFilter(std::move(filter));
}

void RegionSelector::pushStateToViews() {
  for (std::size_t i = 0; i < mViews.size(); ++i) mViews[i]->setState(mModel.viewState(i));
}

void RegionSelector::flagsChanged(Qt::KeyboardModifiers modifiers) {
  // The stored Control modifier is Super here; Ctrl (unused by the selector otherwise) works too.
  const bool control = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
  mModel.setModifiers(control, modifiers & Qt::ShiftModifier, modifiers & Qt::AltModifier);
  pushStateToViews();
}

void RegionSelector::pollMouse() {
  pollTick();
  const Qt::KeyboardModifiers modifiers = mModifiers;
  takeModifiers(QGuiApplication::queryKeyboardModifiers());
  const QPointF location = pixelLocation(QCursor::pos());
  const bool changed = location != mLastPolledLocation || modifiers != mModifiers;
  if (location != mLastPolledLocation) {
    mLastPolledLocation = location;
    mModel.pointerMoved(location);
    if (mKeyboardPress) mModel.mouseDragged(location);
  }
  pushStateToViews();
  if (changed) {
    mStillPolls = 0;
    if (mInputWatch) mInputWatch->stop();
    if (!mPollTimer.isActive() || mPollTimer.interval() != kPollIntervalMs)
      mPollTimer.start(kPollIntervalMs);
  } else if (++mStillPolls == kPollsBeforeStill) {
    restPoll();
  }
}

void RegionSelector::restPoll() {
  if (mInputWatch && mInputWatch->start()) {
    mPollTimer.stop();
    // Input between the last poll and the watch taking hold would go unseen: one more look.
    pollMouse();
    return;
  }
  mPollTimer.setInterval(kStillPollIntervalMs);
}

void RegionSelector::wakePoll() {
  if (!mSelecting || (mPollTimer.isActive() && mPollTimer.interval() == kPollIntervalMs)) return;
  mStillPolls = 0;
  if (mInputWatch) mInputWatch->stop();
  mPollTimer.start(kPollIntervalMs);
  pollMouse();
}

void RegionSelector::stopPoll() {
  mPollTimer.stop();
  if (mInputWatch) mInputWatch->stop();
}

void RegionSelector::takeModifiers(Qt::KeyboardModifiers modifiers) {
  if (modifiers != mModifiers) {
    mModifiers = modifiers;
    flagsChanged(modifiers);
  }
}

void RegionSelector::inputWas(QPointF qtGlobal, Qt::KeyboardModifiers modifiers) {
  takeModifiers(modifiers);
  const QPointF location = pixelLocation(qtGlobal);
  mLastPolledLocation = location;
  mModel.pointerMoved(location);
}

// The press and the release count where they happened and with the keys held then: a busy
// selector handles them after the pointer has moved on or a modifier was let go, and the state by
// then would misplace the selection's corners or lose its aspect.
void RegionSelector::handleMouseDown(QPointF qtGlobal, Qt::KeyboardModifiers modifiers) {
  inputWas(qtGlobal, modifiers);
  mModel.mouseDown(toYUp(qtGlobal));
  pushStateToViews();
}

void RegionSelector::handleMouseDragged(QPointF qtGlobal) { mModel.mouseDragged(toYUp(qtGlobal)); }

void RegionSelector::handleMouseUp(QPointF qtGlobal, Qt::KeyboardModifiers modifiers) {
  mKeyboardPress = false;
  mModel.mouseDragged(toYUp(qtGlobal));
  inputWas(qtGlobal, modifiers);
  const QRectF selected = mModel.mouseUp();
  pushStateToViews();
  regionSelectedWithRect(selected);
}

bool RegionSelector::selectionKey(const QKeyEvent &event) {
  if (!mSelecting) return false;
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  QPoint step;
  switch (event.key()) {
    case Qt::Key_Left: step = {-1, 0}; break;
    case Qt::Key_Right: step = {1, 0}; break;
    case Qt::Key_Up: step = {0, -1}; break;
    case Qt::Key_Down: step = {0, 1}; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (event.isAutoRepeat()) return true;
      if (mKeyboardPress) {
        handleMouseUp(QCursor::pos(), modifiers);
      } else {
        handleMouseDown(QCursor::pos(), modifiers);
        mKeyboardPress = true;
      }
      return true;
    default:
      return false;
  }
  // The pointer itself moves, so the crosshair, the snaps and a drag follow it as they follow the
  // mouse; it stays on the displays.
  const QPoint wanted = QCursor::pos() + step * (modifiers & Qt::AltModifier ? 1 : kKeyStep);
  QRect desktop;
  for (const QScreen *screen : QGuiApplication::screens()) desktop |= screen->geometry();
  QCursor::setPos(QPoint(std::clamp(wanted.x(), desktop.left(), desktop.right()),
                         std::clamp(wanted.y(), desktop.top(), desktop.bottom())));
  wakePoll();
  pollMouse();
  return true;
}

}  // namespace vesk
