/*
 * Wraps a view in a borderless panel whose arrow aims at a point, all in y-up coordinates. The
 * constructor resolves an automatic side once, makes the view its child and lays it out.
 * layoutPanel takes the window frame and the view frame from AttachedWindowGeometry, and
 * paintEvent draws the background path around that view frame. Metric setters pass values through
 * the geometry limits and re-lay out through redisplay, which guards against re-entry from the
 * view's resize events.
 */
#include "widgets/MAAttachedWindow.h"

#include "log/HVLog.h"
#include "platform/ScreenGeometry.h"
#include "widgets/SaneGeometry.h"
#include "widgets/ScreenHelper.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

namespace vesk {

namespace G = AttachedWindowGeometry;

namespace {

// Frame of a top-level widget in y-up global coordinates.
QRectF yUpFrameOf(const QWidget &widget) {
  return ScreenGeometry::qtToYUp(QRectF(widget.window()->geometry()));
}

// Pairs ordered screens with their frames by index to find the visible area of the window's
// screen. With no window, or a screen not found, the first frame is used; with no frames, an empty
// rect.
QRectF visibleFrameFor(const QWidget *window) {
  const std::vector<QScreen *> screens = ScreenHelper::orderedScreens();
  const std::vector<ScreenFrame> frames = ScreenHelper::currentScreenFrames();
  if (window) {
    for (std::size_t i = 0; i < screens.size() && i < frames.size(); ++i)
      if (screens[i] == window->window()->screen()) return frames[i].visibleFrame;
  }
  return frames.empty() ? QRectF() : frames.front().visibleFrame;
}

}  // namespace

MAAttachedWindow::MAAttachedWindow(QWidget &view, QPointF point, QWidget *window,
                                   AttachedSide side, double distance)
    : BorderlessWindow(QRectF(), QStringLiteral("MAAttachedWindow")),
      mView(&view),
      mWindow(window),
      // A point that is not finite has no place to point at: the origin stands in.
      mPoint(SaneGeometry::windowPoint(point).value_or(QPointF())),
      mSide(side),
      mDistance(G::limitDistance(distance)) {
  makeTransparent(Transparency::Transparent);
  if (mSide == AttachedSide::Automatic) {
    const QRectF visible = visibleFrameFor(window);
    const QRectF parentFrame = window ? yUpFrameOf(*window) : visible;
    // The side is chosen once, from the view's size at this moment; later resizes keep it.
    mSide = G::automaticSide(view.size(), screenPoint(), mDistance, visible, parentFrame, mMetrics);
  }
  view.setParent(this);
  layoutPanel();
  view.show();
  view.installEventFilter(this);
}

MAAttachedWindow::~MAAttachedWindow() {
  if (mView) mView->removeEventFilter(this);
}

QPointF MAAttachedWindow::screenPoint() const {
  if (!mWindow) return mPoint;
  // The stored point is an offset from the parent's y-up origin, so it follows the parent when it
  // moves. Example: parent at (100, 200) and point (10, 5) gives (110, 205).
  return yUpFrameOf(*mWindow).topLeft() + mPoint;
}

void MAAttachedWindow::layoutPanel() {
  if (!mView) return;
  const G::Layout l = G::layout(QSizeF(mView->size()), screenPoint(), mSide, mDistance, mMetrics);
  mViewFrame = l.viewFrame;
  setFrame(l.frame);
  // The view frame is y up; it is flipped within the frame's height into Qt's y-down widget
  // coordinates before it is applied.
  mView->setGeometry(ScreenGeometry::flipInView(mViewFrame, l.frame.height()).toRect());
}

void MAAttachedWindow::redisplay() {
  // Setting the view's geometry raises a Resize that returns through eventFilter; the flag keeps
  // that from laying out again inside this call.
  if (mResizing) return;
  mResizing = true;
  layoutPanel();
  update();
  mResizing = false;
}

void MAAttachedWindow::setPoint(QPointF point, AttachedSide side) {
  // Automatic is ignored outright: the point does not move either.
  if (side == AttachedSide::Automatic) return;
  const std::optional<QPointF> sane = SaneGeometry::windowPoint(point);
  if (!sane) {
    HVLogWithPrefix(LogCategory::UI, "MAAttachedWindow: refused a point that is not finite");
    return;
  }
  mPoint = *sane;
  mSide = side;
  redisplay();
}

void MAAttachedWindow::setBackgroundColor(const QColor &color) {
  if (color == mBackgroundColor) return;
  mBackgroundColor = color;
  update();
}

void MAAttachedWindow::setBorderColor(const QColor &color) {
  if (color == mBorderColor) return;
  mBorderColor = color;
  update();
}

void MAAttachedWindow::setBorderWidth(double width) {
  if (width == mMetrics.borderWidth) return;
  mMetrics.borderWidth = G::limitBorderWidth(width, mMetrics.viewMargin);
  update();
}

void MAAttachedWindow::setViewMargin(double margin) {
  if (margin == mMetrics.viewMargin) return;
  mMetrics.viewMargin = G::limitViewMargin(margin);
  // Reapplying the radius chains through setArrowBaseWidth into redisplay, so both dependent
  // limits are recomputed against the new margin.
  setCornerRadius(mMetrics.cornerRadius);
}

void MAAttachedWindow::setCornerRadius(double radius) {
  mMetrics.cornerRadius =
      G::limitCornerRadius(radius, mViewFrame.size(), mMetrics.viewMargin, mMetrics.arrowBaseWidth);
  setArrowBaseWidth(mMetrics.arrowBaseWidth);
}

void MAAttachedWindow::setArrowBaseWidth(double width) {
  mMetrics.arrowBaseWidth =
      G::limitArrowBaseWidth(width, mViewFrame.size(), mMetrics.viewMargin, mMetrics.cornerRadius,
                             mMetrics.drawsRoundCornerBesideArrow);
  redisplay();
}

void MAAttachedWindow::setArrowHeight(double height) {
  const double limited = G::limitArrowHeight(height);
  if (limited == mMetrics.arrowHeight) return;
  mMetrics.arrowHeight = limited;
  redisplay();
}

void MAAttachedWindow::setHasArrow(bool hasArrow) {
  if (hasArrow == mMetrics.hasArrow) return;
  mMetrics.hasArrow = hasArrow;
  update();
}

void MAAttachedWindow::setDrawsRoundCornerBesideArrow(bool rounded) {
  if (rounded == mMetrics.drawsRoundCornerBesideArrow) return;
  mMetrics.drawsRoundCornerBesideArrow = rounded;
  redisplay();
}

void MAAttachedWindow::paintEvent(QPaintEvent *) {
  const QPainterPath yUp = G::backgroundPath(mViewFrame, mSide, mMetrics);
  // The path is built y up and flipped into the widget's y-down space using the window height.
  const QPainterPath path = ScreenGeometry::yUpViewTransform(height()).map(yUp);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(path);
  // The clip gives the panel its shape; the window itself is made transparent in the constructor.
  painter.fillRect(rect(), mBackgroundColor);
  if (mMetrics.borderWidth > 0) {
    // Twice as wide as asked: the clip keeps the inner half.
    QPen pen(mBorderColor, 2 * mMetrics.borderWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
  }
}

bool MAAttachedWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == mView && event->type() == QEvent::Resize) redisplay();
  return BorderlessWindow::eventFilter(watched, event);
}

void MAAttachedWindow::showEvent(QShowEvent *event) {
  BorderlessWindow::showEvent(event);
  // Set on show, once native handles exist; it keeps the panel stacked above the parent's
  // top-level window.
  if (mWindow && windowHandle() && mWindow->window()->windowHandle())
    windowHandle()->setTransientParent(mWindow->window()->windowHandle());
}

}  // namespace vesk
