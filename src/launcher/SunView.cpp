/*
 * Draws the launcher's sun in a translucent widget and turns pointer input into launcher clicks
 * and drags. On each launcher-timer tick, updateIfNecessary moves a dragged window and advances
 * the pose in SunAnimation, then repaints. paintEvent draws either the docked sun (rays, balls,
 * body) or the dragged one from that pose. A press either starts a drag, which the release docks
 * at a placement or undoes, or is passed to the launcher as a click on a named state. Rotated ray
 * images are cached by angle, and flat buttons are laid over the drawn body and balls for
 * assistive tools.
 */
#include "launcher/SunView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <numbers>

#include "core/Localization.h"
#include "launcher/DebugSettings.h"
#include "launcher/LauncherResources.h"
#include "launcher/SunLauncher.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/NamedImage.h"
#include "widgets/TooltipManager.h"

namespace vesk {

using namespace SunLauncherConfig;

namespace {

constexpr double kPi = std::numbers::pi;
// While dragging, the frame origin is kept at the pointer minus this offset. The pointer therefore
// stays at (100,100) in the window, and the drag origin is reported there too.
constexpr double kMovingCenter = 100;   // the point of the window kept under the pointer while dragging

QSizeF pointSize(const QImage &image) {
  // Logical size of the image in points, which is its pixel size divided by its device pixel
  // ratio. A null image gives an empty size.
  return image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
}

double radians(double degrees) { return degrees * kPi / 180; }

QPushButton *accessibleButton(QWidget *parent, const QString &name) {
  auto *button = new QPushButton(parent);
  button->setFlat(true);
  button->setAccessibleName(name);
  button->setAttribute(Qt::WA_TransparentForMouseEvents);   // the view takes the pointer itself
  button->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

// Images are loaded at the widget's device pixel ratio. Tooltips start disabled; drawSun switches
// them on later through setTooltipsOn.
SunView::SunView(SunLauncher &launcher, QWidget *parent) : QWidget(parent), mDoc(launcher) {
  LauncherResources::ensureLoaded();
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  const qreal ratio = devicePixelRatioF();
  mSunBody = NamedImage::load(QStringLiteral("SunBody"), ratio);
  mSunRay = NamedImage::load(QStringLiteral("SunRay"), ratio);
  mBalls = {NamedImage::load(QStringLiteral("Capture"), ratio), NamedImage::load(QStringLiteral("Bin"), ratio),
            NamedImage::load(QStringLiteral("Third"), ratio)};

  mTooltipManager = std::make_unique<TooltipManager>(window());
  mTooltipManager->setTooltipDisplacement(5);
  mTooltipManager->enableTooltips(false);
  mTooltipManager->setFontColor(Qt::white, Qt::black);
  mTooltipManager->setHeavyShadow(true);
  mTooltipManager->setDelay(true);
  mTooltipManager->setPlatedStyle();

  mSunButton = accessibleButton(this, localizedString("Vesk Launcher", "Vesk"));
  // A click on the assistive sun button opens the sun when no clicks are counted and resets the
  // count otherwise.
  connect(mSunButton, &QPushButton::clicked, this, [this] {
    // Opens the balls, or closes them.
    if (mDoc.clicks() == 0) {
      mDoc.handleClick(QStringLiteral("before click"));
    } else {
      mDoc.resetClicks();
    }
    update();
  });
  // Entry i pairs a ball's assistive label with the state name sent on its click. setupTooltips
  // uses the same state names.
  const char *ballNames[3] = {"Capture", "History", "More"};
  const char *ballStates[3] = {"near 22", "near 45", "near 67"};
  for (int i = 0; i < 3; ++i) {
    mBallButtons[std::size_t(i)] = accessibleButton(this, localizedString(ballNames[i], "Vesk"));
    const QString state = QString::fromLatin1(ballStates[i]);
    connect(mBallButtons[std::size_t(i)], &QPushButton::clicked, this, [this, state] {
      // The sun is closed before the click is passed on, so the hover state is gone when the
      // launcher handles the state.
      closeSun();
      mDoc.handleClick(state);
    });
    // The ball buttons stay hidden until placeAccessibleButtons shows them on an open sun.
    mBallButtons[std::size_t(i)]->hide();
  }
}

SunView::~SunView() = default;

SunView::Orientation SunView::getOriginAndDir() const {
  if (mNowMoving) {
    // During a drag the sun is drawn as if centred on an edge (xDir 0) at the fixed moving point,
    // whatever the dock was.
    return {QPointF(kMovingCenter, kMovingCenter), 0, mDoc.yDir()};
  }
  return {mDoc.origin(), mDoc.xDir(), mDoc.yDir()};
}

SunAnimation::Launcher SunView::launcherState() const {
  const Orientation o = getOriginAndDir();
  return {&mDoc.states(), mDoc.clicks(), o.origin, o.xDir, o.yDir};
}

QPointF SunView::sunCenter() const {
  const Orientation o = getOriginAndDir();
  // The origin's x is counted from the widget's right edge. For example, width 200 and origin
  // (40,30) give a centre at (160,30).
  return QPointF(width() - o.origin.x(), o.origin.y());
}

QPointF SunView::mirroredPointer() const {
  const QRectF frame = static_cast<BorderlessWindow *>(window())->frame();
  const QPointF local = mDoc.pointer() - frame.topLeft();   // y up from the window's bottom-left
  // Example: width 200, height 150 and a local pointer at (150,100) give (50,50), counted from the
  // top-right corner.
  return QPointF(width() - local.x(), height() - local.y());
}

void SunView::setupTooltips() {
  const QPointF origin = mDoc.origin();
  // Layout is redone only when the origin changes. The initial mToolTipOrigin of -999999 makes the
  // first call always run.
  if (origin == mToolTipOrigin) {
    return;
  }
  mToolTipOrigin = origin;
  const int xDir = mDoc.xDir();
  const int yDir = mDoc.yDir();
  const double w = width();
  const double h = height();
  // The origin read as a point of the window (from its bottom-left corner), in screen coordinates.
  const QPointF s = static_cast<BorderlessWindow *>(window())->frame().topLeft() + origin;
  // The a and b offsets swap with the vertical direction, so the first and third tips trade their
  // distances from the corner.
  const double a = yDir == 1 ? 87 : 38;
  const double b = yDir == 1 ? 38 : 87;
  std::array<QPointF, 3> places;
  // Three layouts: a corner (both directions set), a left or right edge (yDir 0), and a top or
  // bottom edge (xDir 0).
  if (xDir != 0 && yDir != 0) {
    places = {QPointF(s.x() - xDir * (w - a), s.y() + yDir * (h - b)),
              QPointF(s.x() - xDir * (w - 67), s.y() + yDir * (h - 67)),
              QPointF(s.x() - xDir * (w - b), s.y() + yDir * (h - a))};
  } else if (yDir == 0) {
    places = {QPointF(s.x() - xDir * (w - 56), s.y() + 54), QPointF(s.x() - xDir * (w - 77), s.y()),
              QPointF(s.x() - xDir * (w - 56), s.y() - 54)};
  } else {
    places = {QPointF(s.x() - 56, s.y() + yDir * (h - 54)), QPointF(s.x(), s.y() + yDir * (h - 77)),
              QPointF(s.x() + 56, s.y() + yDir * (h - 54))};
  }
  static const char *names[3] = {"near 22", "near 45", "near 67"};
  static const char *tips[3] = {"Capture", "History", "More"};
  mTooltipManager->setXDir(xDir, -yDir);
  for (int i = 0; i < 3; ++i) {
    const State *state = nullptr;
    for (const State &candidate : mDoc.states()) {
      // The loop does not stop at a match, so the last state with this name is used. A ball whose
      // state is absent gets no tooltip.
      if (candidate.stateName == QLatin1String(names[i])) state = &candidate;
    }
    if (state == nullptr) {
      continue;
    }
    const int x = int(places[std::size_t(i)].x());
    const int y = int(places[std::size_t(i)].y());
    // A tag of 0 means no tooltip has been added yet. After the first add, later layouts only move
    // it.
    if (mTipTags[std::size_t(i)] == 0) {
      mTipTags[std::size_t(i)] = int(mTooltipManager->addTooltip(
          Tooltip::tooltip(localizedString(tips[i], "Vesk"), x, y, int(1.5 * state->mouseRadius))));
    } else {
      mTooltipManager->moveTooltip(mTipTags[std::size_t(i)], x, y);
    }
  }
}

void SunView::setTooltipsOn(bool on) {
  // The manager is called only on an actual change, since drawSun asks for this on every paint.
  if (on != mTooltipsOn) {
    mTooltipsOn = on;
    mTooltipManager->enableTooltips(on);
  }
}

void SunView::updateIfNecessary() {
  // The window is moved before the pose advances. If the pointer is still inside according to
  // mMouseInside but has left the frame, the leave is handled here, because leaveEvent ignores
  // leaves that stay over the frame.
  if (mNowMoving) {
    handleMoving();
  } else if (mMouseInside && !pointerOverWindow()) {
    pointerLeft();
  }
  advanceAnimation();
  // Repainting stops only when there is no progress, no hover, no drag, and the animation's total
  // change has dropped to 0.001 or less.
  if (mAnimation.progress() != 0 || mMouseInside || mNowMoving || mAnimation.totalChange() > 0.001f) {
    update();
  }
}

void SunView::advanceAnimation() {
  // Setting this stops paintEvent from advancing the pose itself once the timer has done so.
  mAdvanced = true;
  if (mNowMoving) {
    mAnimation.useDraggingState(launcherState());
  } else if (mAnimation.determineCurrentStates(launcherState(), mirroredPointer(), gHoverCountThreshold)) {
    mDoc.handleClick(QStringLiteral("before click"));
    bringAllAppWindowsForward();
  }
  mAnimation.getElementValues();
}

void SunView::closeSun() {
  mMouseInside = false;
  setTooltipsOn(false);
  update();
  mDoc.resetClicks();
}

void SunView::bringAllAppWindowsForward() {
  // Other visible top-level windows are raised first and the launcher window last, so the launcher
  // ends up on top.
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget != window()) {
      widget->raise();
    }
  }
  window()->raise();
}

void SunView::enterEvent(QEnterEvent *) {
  mMouseInside = true;
  mTooltipManager->mouseEntered();
  mDoc.makeTimerFast(true);
}

bool SunView::pointerOverWindow() const {
  // The window's frame, not its shape: on a desktop without a compositor the window is cut to what
  // it paints, and the pointer on its way from the sun to a ball crosses the gap between them.
  return static_cast<BorderlessWindow *>(window())->frame().contains(mDoc.pointer());
}

void SunView::leaveEvent(QEvent *) {
  if (mNowMoving) {
    return;   // the window follows the pointer; the drag is not over
  }
  // Still over the window's frame: the launcher's beat notices when the pointer really goes.
  if (!pointerOverWindow()) pointerLeft();
}

void SunView::pointerLeft() {
  mTooltipManager->mouseExited();
  closeSun();
  mDoc.makeTimerFast(false);
}

void SunView::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  setTooltipsOn(false);
  const QPointF centre = sunCenter();
  const double dx = event->position().x() - centre.x();
  const double dy = event->position().y() - centre.y();
  // A press within 18 points of the sun's centre, or any left press with Shift, starts a drag
  // instead of a click.
  if (std::sqrt(dx * dx + dy * dy) < kDragRadius || (event->modifiers() & Qt::ShiftModifier)) {
    mDoc.prepareForMoving();
    mNowMoving = true;
    // The start point is the moving centre in screen coordinates. The release uses it to find the
    // old placement if the drag is undone, and the start directions are saved with it.
    mMoveStartLoc = static_cast<BorderlessWindow *>(window())->frame().topLeft() + QPointF(kMovingCenter, kMovingCenter);
    mMoveStartXDir = mDoc.xDir();
    mMoveStartYDir = mDoc.yDir();
    mDoc.makeTimerFast(true);
    return;
  }
  // Only x is mirrored, because the widget's y already runs down as the state search expects.
  const QPointF mirrored(width() - event->position().x(), event->position().y());
  QString name = QStringLiteral("unknown");
  if (const auto found = SunAnimation::findStateAtPoint(launcherState(), mirrored)) {
    name = mDoc.states()[*found].stateName;
    // The sun closes only when a state was hit. A press on nothing is still reported, as
    // "unknown".
    closeSun();
  }
  mDoc.handleClick(name);
  update();
}

void SunView::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || !mNowMoving) {
    return;
  }
  mNowMoving = false;
  setTooltipsOn(true);
  BorderlessWindow *sunWindow = static_cast<BorderlessWindow *>(window());
  const auto placement = mDoc.sunPlaceForMouse(mDoc.pointer());
  // Docking needs a placement with a weight above 30. Anything weaker, or no placement, undoes the
  // drag.
  if (placement && placement->weight > 30) {
    mDoc.setXDir(placement->newXDir);
    mDoc.setYDir(placement->newYDir);
    mDoc.setOrigin(placement->newOrigin);
    sunWindow->setFrameOrigin(placement->destSpot);
    // Only a successful dock finishes the move. The undo path below sets the old directions and
    // origin back without it.
    mDoc.finishMoving();
  } else {
    // Nowhere to dock: back to where the drag began, nothing saved.
    const auto back = mDoc.sunPlaceForMouse(mMoveStartLoc);
    mDoc.setXDir(mMoveStartXDir);
    mDoc.setYDir(mMoveStartYDir);
    if (back) {
      mDoc.setOrigin(back->newOrigin);
    }
    sunWindow->setFrameOrigin(mMoveStartLoc - QPointF(kMovingCenter, kMovingCenter));
  }
  // The pointer may have been released outside the frame, and leaveEvent ignored the leave while
  // dragging.
  if (!pointerOverWindow()) {
    pointerLeft();
  }
  update();
}

void SunView::handleMoving() {
  auto *sunWindow = static_cast<BorderlessWindow *>(window());
  sunWindow->setFrameOrigin(mDoc.pointer() - QPointF(kMovingCenter, kMovingCenter));
}

void SunView::paintEvent(QPaintEvent *) {
  // The pose moves on the launcher timer; painting only draws it (the window may be painted more
  // than once a frame, to find its shape).
  if (!mAdvanced) {
    advanceAnimation();
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (mNowMoving) {
    drawMovingSun(painter);
  } else {
    drawDockedSun(painter);
  }
}

void SunView::drawDockedSun(QPainter &painter) {
  const SunAnimation::Launcher state = launcherState();
  // With no active states nothing is drawn, and empty rectangles collapse and hide the assistive
  // buttons.
  if (!mAnimation.hasActiveStates()) {
    placeAccessibleButtons({}, {});
    return;
  }
  const QPointF c = sunCenter();
  const bool onEdge = state.xDir == 0 || state.yDir == 0;
  const auto angle = [&](double a) { return SunGeometry::getAngle(a, state.xDir, state.yDir); };
  // The seven rays are drawn first and the balls next, so the body, drawn last, lies over both.
  drawRay(painter, kSunRay22, c, angle(22.5), onEdge);
  drawRay(painter, kSunRay45, c, angle(45), onEdge);
  drawRay(painter, kSunRay67, c, angle(67.5), onEdge);
  drawRay(painter, kSunRay11, c, angle(11.25), onEdge);
  drawRay(painter, kSunRay34, c, angle(33.75), onEdge);
  drawRay(painter, kSunRay56, c, angle(56.25), onEdge);
  drawRay(painter, kSunRay79, c, angle(78.75), onEdge);
  const std::array<QRectF, 3> balls = {
      drawBall(painter, mBalls[0], QStringLiteral("ball22"), kBall22, angle(22.5), c, onEdge),
      drawBall(painter, mBalls[1], QStringLiteral("ball45"), kBall45, angle(45), c, onEdge),
      drawBall(painter, mBalls[2], QStringLiteral("ball67"), kBall67, angle(67.5), c, onEdge)};
  const QRectF body = drawSun(painter, c, onEdge);
  placeAccessibleButtons(body, balls);
}

void SunView::placeAccessibleButtons(const QRectF &body, const std::array<QRectF, 3> &balls) {
  mSunButton->setGeometry(body.toAlignedRect().intersected(rect()));
  // Ball buttons are shown only when exactly one click is counted and their clipped rectangle is
  // not empty.
  const bool open = mDoc.clicks() == 1;
  for (std::size_t i = 0; i < balls.size(); ++i) {
    const QRect place = balls[i].toAlignedRect().intersected(rect());
    mBallButtons[i]->setGeometry(place);
    mBallButtons[i]->setVisible(open && !place.isEmpty());
  }
}

void SunView::drawRay(QPainter &painter, int element, QPointF center, double angle, bool onEdge) {
  const auto &pose = mAnimation.drawnPose()[std::size_t(element)];
  // Example: a distance of 80 puts the ray 60 points from the centre, or 40 on an edge.
  double r = pose[SunAnimation::kDistance] - 20;
  if (onEdge) {
    r /= 1.5;
  }
  // Angles are y-up; the widget's y runs down.
  const QPointF at(center.x() + r * std::cos(radians(angle)), center.y() - r * std::sin(radians(angle)));
  drawRayAt(painter, at, angle, pose[SunAnimation::kScale], pose[SunAnimation::kTrans]);
}

void SunView::drawRayAt(QPainter &painter, QPointF center, double rotation, double scale, double trans) {
  // The pose's trans value is a transparency percentage, so trans 25 gives opacity 0.75. At 100 or
  // more, nothing is drawn.
  const double opacity = 1 - trans / 100;
  if (opacity <= 0 || mSunRay.isNull()) {
    return;
  }
  const QImage &image = getRayImageWithRotation(rotation);
  // The scale maps to a size factor: scale 0 gives 0.1 of the image's point size, and scale 20
  // gives 0.2.
  const QSizeF size = pointSize(image) * ((scale / 20 + 1) / 10);
  painter.setOpacity(std::min(1.0, opacity));
  painter.drawImage(QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height()),
                    image);
  painter.setOpacity(1);
}

const QImage &SunView::getRayImageWithRotation(double angle) {
  // The key is the angle in thousandths of a degree, so angles within about 0.0005° share one
  // image.
  const int key = int(std::lround(angle * 1000));
  if (auto it = mImageCache.constFind(key); it != mImageCache.constEnd()) {
    return *it;
  }
  // The rotated copy keeps the source image's size and ratio and turns about its centre.
  QImage rotated(mSunRay.size(), QImage::Format_ARGB32_Premultiplied);
  rotated.setDevicePixelRatio(mSunRay.devicePixelRatio());
  rotated.fill(Qt::transparent);
  {
    QPainter p(&rotated);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = pointSize(mSunRay);
    p.translate(size.width() / 2, size.height() / 2);
    p.rotate(-angle);   // counter-clockwise on screen
    p.drawImage(QPointF(-size.width() / 2, -size.height() / 2), mSunRay);
  }
  // Beyond 80 cached angles, the result goes into mUncachedRay. The next uncached angle overwrites
  // it, so the returned reference holds only until then.
  if (mImageCache.size() < kMaxCachedRays) {
    return *mImageCache.insert(key, rotated);
  }
  mUncachedRay = rotated;
  return mUncachedRay;
}

QRectF SunView::drawBall(QPainter &painter, const QImage &image, const QString &offsetName, int element,
                         double angle, QPointF center, bool onEdge) {
  const auto &pose = mAnimation.drawnPose()[std::size_t(element)];
  const double opacity = 1 - pose[SunAnimation::kTrans] / 100;
  if (image.isNull() || opacity <= 0) {
    return {};
  }
  // Example: scale 40 gives a factor of 0.2, and scale 90 gives 0.4.
  const double f = ((pose[SunAnimation::kScale] - 40) / 50 + 1) / 5;
  double r = pose[SunAnimation::kDistance] - 5;
  if (onEdge) {
    r /= 1.2;
  }
  const GraphicsOffset offset = mDoc.configuration().offsetNamed(offsetName);
  const QSizeF size = pointSize(image) * f;
  // y-up: the point on the ray is the ball's top-right corner, moved by the offset.
  const double x = r * std::cos(radians(angle)) - size.width() + 2 * f * offset.adjX;
  const double y = r * std::sin(radians(angle)) - size.height() + 2 * f * offset.adjY;
  // This converts the y-up offsets to widget coordinates: the rectangle's top is the centre's y
  // minus the y offset minus the height.
  const QRectF rect(center.x() + x, center.y() - y - size.height(), size.width(), size.height());
  painter.setOpacity(std::min(1.0, opacity));
  painter.drawImage(rect, image);
  painter.setOpacity(1);
  // The drawn rectangle is returned so the matching assistive button can cover it. It is empty
  // when nothing was drawn.
  return rect;
}

QRectF SunView::drawSun(QPainter &painter, QPointF center, bool onEdge) {
  const auto &pose = mAnimation.drawnPose()[kSunBody];
  // Example: scale 25 gives 0.4. That is divided by 1.2 while dragging or by 1.5 on an edge.
  double f = (pose[SunAnimation::kScale] / 25 + 1) / 5;
  if (mNowMoving) {
    f /= 1.2;
  } else if (onEdge) {
    f /= 1.5;
  }
  // This runs before the image check, so tooltip state follows the pose even when the body image
  // is missing. Tooltips need a large enough sun, the pointer inside, and an open sun.
  setTooltipsOn(f > 0.25 && mMouseInside && mDoc.clicks() == 1);
  const double opacity = 1 - pose[SunAnimation::kTrans] / 100;
  if (mSunBody.isNull() || opacity <= 0) {
    return {};
  }
  const GraphicsOffset offset = mDoc.configuration().offsetNamed(QStringLiteral("sunBody"));
  const QSizeF size = pointSize(mSunBody) * f;
  // adjY is subtracted because the offset is y-up and the widget's y runs down.
  const QRectF rect(center.x() - size.width() / 2 + offset.adjX * f, center.y() - size.height() / 2 - offset.adjY * f,
                    size.width(), size.height());
  painter.setOpacity(std::min(1.0, opacity));
  painter.drawImage(rect, mSunBody);
  painter.setOpacity(1);
  return rect;
}

void SunView::drawMovingSun(QPainter &painter) {
  const auto placement = mDoc.sunPlaceForMouse(mDoc.pointer());
  // Without a placement under the pointer, the rays get weight 0 and the launcher's current
  // directions.
  const double weight = placement ? placement->weight : 0;
  const int xDir = placement ? placement->newXDir : mDoc.xDir();
  const int yDir = placement ? placement->newYDir : mDoc.yDir();
  const QPointF c(width() / 2.0, height() / 2.0);
  for (const SunAnimation::MovingRay &ray : mAnimation.movingRays(weight, xDir, yDir)) {
    const double r = ray.distance - 20;
    const QPointF at(c.x() + r * std::cos(radians(ray.angleDegrees)), c.y() - r * std::sin(radians(ray.angleDegrees)));
    drawRayAt(painter, at, ray.angleDegrees, ray.scale, ray.trans);
  }
  // A dragged sun shows no balls. The body is drawn at the widget's centre with the moving
  // reduction.
  drawSun(painter, c, false);
}

}  // namespace vesk
