#pragma once

#include "editors/graphics/HVNEditorGraphic.h"
#include "editors/graphics/TextEditingHost.h"
#include "platform/NotificationCenter.h"

#include <QCursor>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>
#include <thread>

class QScrollArea;

namespace vesk {

class CanvasMouseTracking;
class HVNEditorGraphicText;
class ImageEditorModel;
class ImageEditorViewDelegate;

// The image editor's canvas: draws the capture and the graphics of a model, turns presses into
// creating, selecting, moving and resizing graphics, shows the cursor for what lies under the
// pointer, deletes the selection from the keyboard, scrolls by space-drag, and flattens the whole
// into one image. From the keyboard alone: Tab reaches it, Return adds a graphic of the current
// tool over the middle of what shows (selected, or a text to type into), and the arrow keys move
// the selected graphic by a pixel (ten with Shift), each move one undo step; while it has the
// focus it shows the kit's focus ring around what shows of it. Canvas coordinates are the
// capture's pixels, y down; the widget shows them at the scale factor (1 unless the debug setting
// scales editors).
//
// Drawing goes through a back buffer of the capture's size: a change redraws only the rectangle it
// touched (ModelUpdated's "rect"), and a paint copies from the buffer.
//
// GUI thread only.
class ImageEditorView : public QWidget, public TextEditingHost {
  Q_OBJECT
 public:
  explicit ImageEditorView(QWidget *parent = nullptr);
  ~ImageEditorView() override;

  void setDelegate(ImageEditorViewDelegate *delegate) { mDelegate = delegate; }
  // The model must outlive the canvas, or be replaced first.
  void setModel(ImageEditorModel *model);
  ImageEditorModel *model() const { return mModel; }

  HVNEditorGraphic::Ptr selectedObject() const { return mSelectedObject.lock(); }
  // Undoable when the selection changes.
  void setSelectedObject(const HVNEditorGraphic::Ptr &graphic);
  HVNEditorGraphic::Ptr objectUnderMouse() const { return mObjectUnderMouse.lock(); }

  void setScaleFactor(double scale);
  double scaleFactor() const { return mScaleFactor; }
  // The last press ended an in-place text edit.
  bool wasEditing() const { return mWasEditing; }
  bool isHandScrolling() const { return mDragState; }

  QPointF convertToCanvas(QPointF widgetPoint) const { return widgetPoint / mScaleFactor; }
  QRectF convertToWidget(const QRectF &canvasRect) const;
  // The delegate's edited graphic.
  HVNEditorGraphicText *activeText() const;

  // Ends any in-place edit and clears the selection.
  void toolChanged();
  // Ends any edit, clears the selection, and flattens the canvas (capture pixel size, sRGB).
  QImage image();

  // Brings the back buffer up to date inside `canvasArea` (what a paint of that area needs). A
  // canvas with graphics has its back buffer; one without may not have it yet.
  void renderDirty(const QRect &canvasArea);
  const QImage &backBuffer() const { return mBackBuffer; }
  // Marks a canvas rectangle for redrawing (an empty one: everything).
  void invalidateCanvasRect(const QRectF &canvasRect);

  // TextEditingHost
  QWidget *textEditorParent() override { return this; }
  QRect textEditorGeometry(const QRectF &canvasRect) const override;
  double textEditorScale() const override { return mScaleFactor; }
  void textEditingStarted(HVNEditorGraphicText &text) override;
  void textLeftModelWhileEditing(HVNEditorGraphicText &text) override;
  void restoreKeyboardFocus() override;

 public Q_SLOTS:
  // Edit commands (reached by the application's Command keys through the focus chain).
  void copy();
  void cut();
  void deleteSelection();
  void paste();
  void underline();
  // A colour from the editor's colour well: the text being edited takes it, else the selection.
  void changeColor(const QColor &color);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void leaveEvent(QEvent *event) override;

 private:
  // How far selection handles reach outside a graphic's drawing extent (canvas units): circles of
  // radius 3 around its control points, outlined and antialiased.
  static constexpr double kHandleMargin = 5;

  class MoveTracking;
  class HandleTracking;
  class HandScrollTracking;

  void beginPress();
  void endPress();
  // Return on the canvas: the drag a press at the upper left of the middle half of what shows and a
  // release at its lower right would make.
  void addGraphicFromKeyboard();
  void moveSelectionFromKeyboard(QPointF delta);
  void updateCursorAt(QPointF canvasPoint);
  void updateSelectionHandles(const HVNEditorGraphic::Ptr &graphic);
  // Repaints where the focus ring was last drawn and where it goes now.
  void updateFocusRing();
  // Repaints the widget over a canvas rectangle and the selection handles around it.
  void updateAroundCanvasRect(const QRectF &canvasRect);
  QScrollArea *enclosingScrollArea() const;
  void autoscroll(QPointF widgetPoint);
  void modelUpdated(const Notification &note);

  ImageEditorViewDelegate *mDelegate = nullptr;
  ImageEditorModel *mModel = nullptr;
  NotificationCenter::Token mModelObservation = 0;
  std::weak_ptr<HVNEditorGraphic> mObjectUnderMouse;
  std::weak_ptr<HVNEditorGraphic> mSelectedObject;
  double mScaleFactor = 1.0;
  bool mWasEditing = false;
  bool mDragState = false;
  bool mPressOpen = false;
  std::optional<QCursor> mCursorBeforeHandScroll;
  std::unique_ptr<CanvasMouseTracking> mTracking;
  // The back buffer of the canvas's size, made on a worker unless it is needed at once.
  void makeBackBufferLater();
  bool ensureBackBuffer();

  QSize mCanvasSize;  // the capture's pixels
  QImage mBackBuffer;
  QRegion mDirty;   // canvas pixels the back buffer does not show yet
  QRect mFocusRingRect;   // where the focus ring was last drawn (widget coordinates)
  std::jthread mBufferMaker;  // last: joined before the rest goes
};

}  // namespace vesk
