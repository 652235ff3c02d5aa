#pragma once

#include "editors/graphics/GraphicOptions.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <Qt>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace vesk {

class ImageEditorModel;

// The handles a graphic offers, by the move each one makes.
enum class GraphicHandle {
  MoveFirstPoint,
  MoveFirstXSecondYPoint,
  MoveSecondPoint,
  MoveSecondXFirstYPoint,
  MoveFirstPointHorizontally,
  MoveSecondPointHorizontally,
  MoveSecondPointVertically,
  MoveFirstPointVertically,
};

struct ControlPoint {
  GraphicHandle handle;
  QPointF centre;
};

// The smallest rectangle holding every point; the zero rectangle for none.
QRectF MakeRectFromPoints(const QList<QPointF> &points);

// Where the canvas keeps a graphic's rendered pixels (shadow included) between frames. Filled and
// read only by the canvas renderer; a graphic drops it by changing its content version.
struct GraphicSprite {
  QImage image;                  // premultiplied, canvas pixels
  QPoint origin;                 // canvas position of the image's top-left pixel
  QPointF firstPoint;            // point 0 when the image was made: a pure move only shifts it
  std::uint64_t version = 0;     // contentVersion() when made; 0: none
};

// One annotation over the capture: its points in canvas coordinates (y down, pixels of the
// capture), its options, its handles and hit test, its drawing, and the undoable changes a user
// can make to it. Point 0 is where the creating drag began (an arrow's tail), point 1 where it
// ended (the tip).
//
// Shared (std::shared_ptr): the model's list and the undo actions that may put it back both hold
// it; the canvas keeps only weak references. GUI thread only.
class HVNEditorGraphic : public std::enable_shared_from_this<HVNEditorGraphic> {
 public:
  using Ptr = std::shared_ptr<HVNEditorGraphic>;

  enum class DrawMode {
    Painted,   // drawShape() and drawOverShape() paint it
    Blended,   // it blends into the pixels beneath (HVNEditorGraphicHilite::blendInto)
  };

  virtual ~HVNEditorGraphic() = default;
  HVNEditorGraphic(const HVNEditorGraphic &) = delete;
  HVNEditorGraphic &operator=(const HVNEditorGraphic &) = delete;

  // Appends point 1, or replaces it once there; answers the union of the old and new rectangles.
  QRectF updateWithPoint(QPointF point);

  const QList<QPointF> &points() const { return mPoints; }
  QRectF bounds() const { return MakeRectFromPoints(mPoints); }
  // What the canvas tests against the area to redraw: the points grown by the line width.
  virtual QRectF boundingBox() const;
  // The pixels drawing touches, shadow included.
  QRectF drawingExtent() const;
  QPointF location() const { return mPoints.isEmpty() ? QPointF() : mPoints.first(); }

  // Two points that differ in x or in y.
  virtual bool isValid() const;
  // The creating press did not drag (a click); such a graphic ends an edit and is dropped.
  virtual bool nodrag() const { return !isValid(); }
  virtual bool heightTooSmall() const { return false; }
  virtual bool isHilite() const { return false; }
  int layer() const { return 1; }
  // The key under which the editor remembers its tool's colour.
  virtual const char *colorSetting() const { return "drawingColor"; }

  const GraphicOptions &options() const { return mOptions; }
  QColor strokeColor() const { return mOptions.strokeColor; }
  ImageEditorModel *model() const { return mModel; }
  std::size_t positionInModel() const { return mPositionInModel; }
  void setPositionInModel(std::size_t index) { mPositionInModel = index; }

  // Handles, in a fixed order; none below two points.
  virtual std::vector<ControlPoint> controlPoints() const { return {}; }
  // The first handle whose centre is closer than 4 points.
  std::optional<GraphicHandle> controlPointUnderPoint(QPointF point) const;
  static Qt::CursorShape cursorForHandle(GraphicHandle handle);
  // One step of a handle drag (no undo; the drag registers one step at its end).
  void moveHandle(GraphicHandle handle, QPointF point);

  virtual bool underPoint(QPointF point) const { return false; }

  // One step of a whole-graphic drag (no undo).
  void moveBy(QPointF delta);
  // Undoable: moves the graphic so that point 0 lands on `firstPoint`.
  void moveToPointValue(QPointF firstPoint);
  // Undoable: installs a new point list.
  void changePoints(const QList<QPointF> &points);
  // The end of a whole-graphic drag that began with point 0 at `startFirstPoint`: one undo step
  // for the whole drag, when it moved.
  void finishMove(QPointF startFirstPoint);
  // The end of a handle drag that began with `startPoints`: one undo step restoring them.
  void finishHandleDrag(const QList<QPointF> &startPoints);
  // Puts a list back without an undo step (a handle drag restores its start before its one step).
  void restorePoints(const QList<QPointF> &points);
  // Undoable when the colour really changes.
  virtual void changeColor(const QColor &color);

  virtual DrawMode drawMode() const { return DrawMode::Painted; }
  // The part that casts the options' shadow.
  virtual void drawShape(QPainter &painter) const {}
  // The part drawn over it without a shadow.
  virtual void drawOverShape(QPainter &painter) const {}
  // Whether drawShape() gets the options' shadow.
  virtual bool castsShadow() const { return mOptions.shadow.has_value(); }
  // Handles on screen: white circles of radius 3 stroked black.
  void drawControlPoints(QPainter &painter) const;

  // Sent by the canvas's Cut and Delete commands.
  virtual void cut() {}
  // The graphic entered a model (or left it: nullptr).
  virtual void graphicDidMoveToModel(ImageEditorModel *model) {}

  // Changes with everything that alters the drawing except a pure move.
  std::uint64_t contentVersion() const { return mContentVersion; }
  GraphicSprite &sprite() const { return mSprite; }

 protected:
  HVNEditorGraphic(ImageEditorModel *model, GraphicOptions options);

  // Tells the model that the drawing changed over `dirty` (canvas coordinates).
  void contentChanged(const QRectF &dirty);
  void registerUndo(std::function<void()> action);
  void setPointsQuietly(QList<QPointF> points);
  GraphicOptions &mutableOptions() { return mOptions; }
  void bumpContentVersion();

 private:
  void translate(QPointF delta);
  void setPointCoordinate(int index, std::optional<double> x, std::optional<double> y);

  QList<QPointF> mPoints;
  GraphicOptions mOptions;
  ImageEditorModel *mModel = nullptr;   // the model it was made for; outlives it
  std::size_t mPositionInModel = 0;
  std::uint64_t mContentVersion = 1;
  mutable GraphicSprite mSprite;
};

}  // namespace vesk
