#include "widgets/BorderlessWindow.h"

#include "log/HVLog.h"
#include "platform/ScreenGeometry.h"
#include "widgets/SaneGeometry.h"
#include "widgets/ScreenHelper.h"
#include "widgets/TaskbarEntry.h"
#include "widgets/WindowFocusChain.h"
#include "widgets/WindowTitles.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <utility>

namespace vesk {

BorderlessWindow::BorderlessWindow(const QRectF &contentRect, const QString &windowName,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  WindowTitles::name(*this, windowName);
  if (!contentRect.isEmpty()) setFrame(contentRect);
}

void BorderlessWindow::makeTransparent(Transparency transparency) {
  mSeeThrough = transparency != Transparency::Opaque;
  mBlended = transparency == Transparency::Transparent ||
             (transparency == Transparency::TransparentWhereComposited &&
              SeeThrough::modeFor(*this) == SeeThroughMode::Translucent);
  if (!mSeeThrough) clearMask();
  setAttribute(Qt::WA_TranslucentBackground, mBlended);
  // A shaped opaque window paints its own black (paintEvent), not in its palette: its children
  // draw with the palette as in a translucent one.
  setAttribute(Qt::WA_NoSystemBackground, mSeeThrough);
  setAutoFillBackground(!mSeeThrough);
  if (!mSeeThrough) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
  }
  if (windowOpacity() != 1.0) setWindowOpacity(1.0);
  update();
}

void BorderlessWindow::setShapeSource(ShapeSource source) {
  mShapeSource = source;
  mShapeStale = true;
  update();
}

void BorderlessWindow::updateSeeThroughShape() {
  mShapeStale = false;
  if (!mSeeThrough || mSeeThroughMode == SeeThroughMode::Translucent) {
    if (!mask().isEmpty()) clearMask();
    return;
  }
  mFindingShape = true;
  QRegion shape = SeeThrough::paintedShape(*this);
  mFindingShape = false;
  // An empty mask would mean "no mask" (all of the window, black); a region beside the window
  // shows none of it.
  if (shape.isEmpty()) shape = QRegion(-1, -1, 1, 1);
  if (shape != mask()) {
    setMask(shape);
  } else if (windowHandle() && windowHandle()->mask() != shape) {
    windowHandle()->setMask(shape);  // a native window made anew (a level change) starts unmasked
  }
}

bool BorderlessWindow::event(QEvent *event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
      // Not the hidden window's pending resize, which the render that finds its shape sends
      // first: that shape is of the size it tells, and finding it again would render it twice.
      if (!mFindingShape) mShapeStale = true;
      break;
    case QEvent::UpdateRequest:
      // A pending repaint: the mask goes to the X server before the new pixels do.
      if (mSeeThrough && mSeeThroughMode == SeeThroughMode::ShapeClipped &&
          (mShapeSource == ShapeSource::Content || mShapeStale))
        updateSeeThroughShape();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void BorderlessWindow::paintEvent(QPaintEvent *event) {
  // Where the window is opaque but shaped, its clear parts are black, so that what its painting
  // leaves at the edge of its shape (the smoothing of a rounded corner) shows as the X server
  // shows a translucent window's: its colour bytes over nothing. Not when rendered to find the
  // shape, which its alpha decides.
  if (!mSeeThrough || mBlended || mFindingShape) return;
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect &rect : event->region()) painter.fillRect(rect, Qt::black);
}

void BorderlessWindow::performClose() {
  if (mCloseHandler) {
    mCloseHandler();
  } else {
    close();
  }
}

void BorderlessWindow::closeEvent(QCloseEvent *event) {
  // Only the window manager's close arrives spontaneously; the program's own (a quit) must close.
  if (mCloseHandler && event->spontaneous()) {
    event->ignore();
    mCloseHandler();
    return;
  }
  QWidget::closeEvent(event);
}

SeeThroughMode BorderlessWindow::showingMode() const {
  // A window without an alpha channel cannot be blended: its shape is all that is see-through.
  return mBlended || !mSeeThrough ? SeeThrough::modeFor(*this) : SeeThroughMode::ShapeClipped;
}

void BorderlessWindow::readyShapeForShowing() {
  if (isVisible()) return;
  mSeeThroughMode = showingMode();
  if (mSeeThrough) updateSeeThroughShape();
  mShapeReadied = true;
}

void BorderlessWindow::showEvent(QShowEvent *event) {
  // Decided at every showing: a compositing manager may have come or gone since the last one.
  const SeeThroughMode mode = showingMode();
  const bool readied = std::exchange(mShapeReadied, false) && mode == mSeeThroughMode &&
                       mShapeSource == ShapeSource::Frame && !mShapeStale;
  mSeeThroughMode = mode;
  if (mSeeThrough && !readied) updateSeeThroughShape();
  if (!mListedInTaskbar) TaskbarEntry::keepOff(*this);
  QWidget::showEvent(event);
}

void BorderlessWindow::setFocusChain(WindowFocusChain *chain) { mFocusChain = chain; }

bool BorderlessWindow::focusNextPrevChild(bool next) {
  if (mFocusChain && mFocusChain->moveFocus(*this, next)) return true;
  return QWidget::focusNextPrevChild(next);
}

void BorderlessWindow::setLevel(Level level) {
  if (level == mLevel) return;
  mLevel = level;
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  switch (level) {
    case Level::Normal:
      break;
    case Level::Floating:
      flags |= Qt::WindowStaysOnTopHint;
      break;
    case Level::Status:
      // Tooltips: above everything, never managed or focused by the window manager.
      flags |=
          Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
      break;
  }
  const bool wasVisible = isVisible();
  setWindowFlags(flags);  // hides the window
  if (wasVisible) show();
}

QRectF BorderlessWindow::frame() const { return ScreenGeometry::qtToYUp(QRectF(geometry())); }

void BorderlessWindow::setFrame(const QRectF &frame) {
  const std::optional<QRectF> sane = SaneGeometry::windowRect(frame);
  if (!sane) {
    HVLogWithPrefix(LogCategory::UI, "%s: refused a frame that is not finite",
                    qPrintable(objectName()));
    return;
  }
  const QRect rect = ScreenGeometry::yUpToQt(*sane).toRect();
  if (testAttribute(Qt::WA_WState_Created)) {
    setGeometry(rect);
    return;
  }
  // Before the native window exists, a position given as the frame's makes Qt ask the window
  // manager for north-west gravity (the window's outer corner where it asks), which Qt keeps for
  // the native window's life. Under the static gravity of setGeometry() fluxbox checks a frame
  // with a title bar above the window before it drops the decorations: a window at the top edge of
  // the screen (the sun docked in a top corner) counts as off the screen and is placed anew, at the
  // top-left corner. A frameless window's frame is the window, so every manager then puts it
  // exactly where it asks.
  resize(rect.size());
  move(rect.topLeft());
}

void BorderlessWindow::setFrameOrigin(QPointF origin) { setFrame(QRectF(origin, frame().size())); }

QRectF BorderlessWindow::screenVisibleFrame() const {
  const std::vector<QScreen *> screens = ScreenHelper::orderedScreens();
  const std::vector<ScreenFrame> frames = ScreenHelper::currentScreenFrames();
  for (std::size_t i = 0; i < screens.size() && i < frames.size(); ++i) {
    if (screens[i] == screen()) return frames[i].visibleFrame;
  }
  return frames.empty() ? QRectF() : frames.front().visibleFrame;
}

bool BorderlessWindow::isOnPrimaryScreen() const {
  return screen() != nullptr && screen() == QGuiApplication::primaryScreen();
}

}  // namespace vesk
