/*
 * Gives every annotation its shared behaviour: building its points during the creating drag,
 * growing its rectangles for line width, shadow and antialiasing, and finding and dragging
 * handles. It also makes undoable moves, point changes and colour changes. Changes that alter the
 * drawing raise the content version so the canvas drops its cached sprite, while pure moves leave
 * it. Dirty areas go to the model, and undo steps go to the model's undo manager, capturing the
 * graphic through shared_from_this.
 */
#include "editors/graphics/HVNEditorGraphic.h"

#include "editors/model/ImageEditorModel.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vesk {

// An empty list answers the default QRectF. Example: (2,8) and (6,3) give x 2, y 3, width 4,
// height 5.
QRectF MakeRectFromPoints(const QList<QPointF> &points) {
  if (points.isEmpty()) {
    return {};
  }
  double minX = points.first().x(), maxX = minX, minY = points.first().y(), maxY = minY;
  for (const QPointF &p : points) {
    minX = std::min(minX, p.x());
    maxX = std::max(maxX, p.x());
    minY = std::min(minY, p.y());
    maxY = std::max(maxY, p.y());
  }
  return QRectF(minX, minY, maxX - minX, maxY - minY);
}

HVNEditorGraphic::HVNEditorGraphic(ImageEditorModel *model, GraphicOptions options)
    : mOptions(std::move(options)), mModel(model) {}

// With no points the point becomes point 0, with one it becomes point 1, and later calls replace
// point 1. Example: (0,0),(10,5) updated with (20,5) answers (0,0,20,5).
QRectF HVNEditorGraphic::updateWithPoint(QPointF point) {
  const QRectF before = bounds();
  if (mPoints.size() == 1) {
    mPoints.append(point);
  } else if (mPoints.size() >= 2) {
    mPoints[1] = point;
  } else {
    mPoints.append(point);
  }
  bumpContentVersion();
  return before.united(bounds());
}

// Example: a line width of 3 turns 10×5 bounds into a 16×11 box.
QRectF HVNEditorGraphic::boundingBox() const {
  const double width = mOptions.lineWidth;
  return bounds().adjusted(-width, -width, width, width);
}

QRectF HVNEditorGraphic::drawingExtent() const {
  QRectF extent = boundingBox();
  if (castsShadow()) {
    const ShadowStyle &shadow = *mOptions.shadow;
    const double spread = ShadowHelper::margin(shadow.blurRadius);
    // The shadow's offset is y up; the canvas is y down.
    const QRectF shadowRect = extent.translated(shadow.offset.x(), -shadow.offset.y())
                                  .adjusted(-spread, -spread, spread, spread);
    extent = extent.united(shadowRect);
  }
  // Antialiased edges reach into the next pixel.
  return extent.adjusted(-1, -1, 1, 1);
}

bool HVNEditorGraphic::isValid() const {
  return mPoints.size() == 2 &&
         (mPoints[0].x() != mPoints[1].x() || mPoints[0].y() != mPoints[1].y());
}

std::optional<GraphicHandle> HVNEditorGraphic::controlPointUnderPoint(QPointF point) const {
  for (const ControlPoint &control : controlPoints()) {
    const QPointF d = control.centre - point;
    // Squared distance against 16 avoids a square root. A handle 3 across and 2 up gives 13 and is
    // hit; 3 and 3 gives 18 and is missed. The first hit in controlPoints() order wins.
    if (d.x() * d.x() + d.y() * d.y() < 16.0) {
      return control.handle;
    }
  }
  return std::nullopt;
}

Qt::CursorShape HVNEditorGraphic::cursorForHandle(GraphicHandle handle) {
  switch (handle) {
    case GraphicHandle::MoveFirstPointHorizontally:
    case GraphicHandle::MoveSecondPointHorizontally:
      return Qt::SizeHorCursor;
    // Every handle that is not purely horizontal, corners included, gets the vertical cursor.
    default:
      return Qt::SizeVerCursor;
  }
}

void HVNEditorGraphic::setPointCoordinate(int index, std::optional<double> x,
                                          std::optional<double> y) {
  // Out-of-range indices are ignored.
  if (index >= mPoints.size()) {
    return;
  }
  const QPointF old = mPoints[index];
  if (x) mPoints[index].setX(*x);
  if (y) mPoints[index].setY(*y);
  // Only text boxes have a least height; a move that would break it keeps the old height.
  if (y && heightTooSmall()) {
    mPoints[index].setY(old.y());
  }
}

void HVNEditorGraphic::moveHandle(GraphicHandle handle, QPointF p) {
  if (mPoints.size() < 2) {
    return;
  }
  // The extents before and after are united, so the model redraws both the old and the new pixels.
  const QRectF before = drawingExtent();
  switch (handle) {
    case GraphicHandle::MoveFirstPoint:
      setPointCoordinate(0, p.x(), p.y());
      break;
    case GraphicHandle::MoveSecondPoint:
      setPointCoordinate(1, p.x(), p.y());
      break;
    case GraphicHandle::MoveFirstPointVertically:
      setPointCoordinate(0, std::nullopt, p.y());
      break;
    case GraphicHandle::MoveSecondPointVertically:
      setPointCoordinate(1, std::nullopt, p.y());
      break;
    case GraphicHandle::MoveFirstPointHorizontally:
      setPointCoordinate(0, p.x(), std::nullopt);
      break;
    case GraphicHandle::MoveSecondPointHorizontally:
      setPointCoordinate(1, p.x(), std::nullopt);
      break;
    case GraphicHandle::MoveFirstXSecondYPoint:
      setPointCoordinate(0, p.x(), std::nullopt);
      setPointCoordinate(1, std::nullopt, p.y());
      break;
    case GraphicHandle::MoveSecondXFirstYPoint:
      setPointCoordinate(1, p.x(), std::nullopt);
      setPointCoordinate(0, std::nullopt, p.y());
      break;
  }
  // Reshaping changes the drawing, so the sprite is invalidated, but no undo step is made here.
  bumpContentVersion();
  if (mModel) {
    mModel->graphicChanged(before.united(drawingExtent()));
  }
}

void HVNEditorGraphic::translate(QPointF delta) {
  for (QPointF &p : mPoints) {
    p += delta;
  }
}

// A pure move: the content version stays, so the cached sprite is only shifted.
void HVNEditorGraphic::moveBy(QPointF delta) {
  const QRectF before = drawingExtent();
  translate(delta);
  contentChanged(before.united(drawingExtent()));
}

void HVNEditorGraphic::moveToPointValue(QPointF firstPoint) {
  if (mPoints.isEmpty() || firstPoint == mPoints.first()) {
    return;
  }
  const QPointF old = mPoints.first();
  // The undo action calls this method again, so running it registers the reverse move in turn.
  registerUndo([self = shared_from_this(), old] { self->moveToPointValue(old); });
  const QRectF before = drawingExtent();
  translate(firstPoint - old);
  contentChanged(before.united(drawingExtent()));
}

void HVNEditorGraphic::changePoints(const QList<QPointF> &points) {
  const QList<QPointF> old = mPoints;
  registerUndo([self = shared_from_this(), old] { self->changePoints(old); });
  const QRectF before = drawingExtent();
  mPoints = points;
  bumpContentVersion();
  contentChanged(before.united(drawingExtent()));
}

void HVNEditorGraphic::finishMove(QPointF startFirstPoint) {
  // The drag already moved the points through moveBy; this adds only the single undo step back to
  // the start.
  if (mPoints.isEmpty() || mPoints.first() == startFirstPoint) {
    return;
  }
  registerUndo([self = shared_from_this(), startFirstPoint] {
    self->moveToPointValue(startFirstPoint);
  });
  contentChanged(drawingExtent());
}

void HVNEditorGraphic::finishHandleDrag(const QList<QPointF> &startPoints) {
  if (startPoints == mPoints) {
    return;
  }
  const QList<QPointF> edited = mPoints;
  // The start list is put back quietly so that changePoints captures it as the undo state, then
  // the edited list is installed in one undoable step.
  restorePoints(startPoints);
  changePoints(edited);
}

void HVNEditorGraphic::restorePoints(const QList<QPointF> &points) {
  mPoints = points;
  bumpContentVersion();
}

void HVNEditorGraphic::changeColor(const QColor &color) {
  if (color == mOptions.strokeColor) {
    return;
  }
  const QColor old = mOptions.strokeColor;
  registerUndo([self = shared_from_this(), old] { self->changeColor(old); });
  mOptions.strokeColor = color;
  bumpContentVersion();
  contentChanged(drawingExtent());
}

void HVNEditorGraphic::drawControlPoints(QPainter &painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  for (const ControlPoint &control : controlPoints()) {
    painter.drawEllipse(control.centre, 3, 3);
  }
  painter.restore();
}

void HVNEditorGraphic::contentChanged(const QRectF &dirty) {
  if (mModel) {
    mModel->graphicChanged(dirty);
  }
}

void HVNEditorGraphic::registerUndo(std::function<void()> action) {
  if (mModel) {
    mModel->undoManager().registerUndo(this, std::move(action));
  }
}

void HVNEditorGraphic::setPointsQuietly(QList<QPointF> points) {
  mPoints = std::move(points);
  bumpContentVersion();
}

// The version starts at 1 because a sprite version of 0 means no sprite, so a new graphic never
// matches an empty sprite.
void HVNEditorGraphic::bumpContentVersion() { ++mContentVersion; }

}  // namespace vesk
