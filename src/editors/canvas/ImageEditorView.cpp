/*
 * Shows the capture and its graphics on a scalable canvas and turns left-button presses into
 * edits. Model notifications and edits mark canvas rectangles dirty, and paintEvent renders only
 * the dirty part it needs into a back buffer the size of the capture. That buffer is made on a
 * worker thread when the size changes and copied to the widget at the scale factor, with the
 * selected graphic's handles and the focus ring drawn on top. A press picks one
 * CanvasMouseTracking (move, handle drag, hand scroll or the delegate's new graphic), which
 * receives every drag and the release. Everything from beginPress to endPress falls in one undo
 * group.
 */
#include "editors/canvas/ImageEditorView.h"

#include "core/NotificationNames.h"
#include "editors/canvas/CanvasMouseTracking.h"
#include "editors/canvas/ImageEditorViewDelegate.h"
#include "editors/graphics/HVNEditorGraphicText.h"
#include "editors/model/ImageEditorModel.h"
#include "editors/render/CanvasRenderer.h"
#include "log/HVLog.h"
#include "platform/LargeImage.h"
#include "widgets/FocusRing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace vesk {

namespace {

// Where the focus ring drawn inside `bounds` reaches (its width and smoothing, and its corners).
QRegion focusRingBand(const QRect &bounds) {
  // The band is 6 pixels wide along the inside of `bounds`; an empty rectangle gives an empty
  // region, so a ring never drawn adds nothing to repaint.
  constexpr int kBand = 6;
  if (bounds.isEmpty()) return {};
  return QRegion(bounds).subtracted(QRegion(bounds.adjusted(kBand, kBand, -kBand, -kBand)));
}

}  // namespace

// Moves a whole graphic; one undo step at the release when it moved.
class ImageEditorView::MoveTracking final : public CanvasMouseTracking {
 public:
  // The graphic's location at the press is kept so finishMove can register the undo step back to
  // it.
  MoveTracking(ImageEditorView &view, HVNEditorGraphic::Ptr graphic, QPointF start)
      : mView(view), mGraphic(std::move(graphic)), mFilter(start), mStartFirstPoint(mGraphic->location()) {
    mView.setCursor(Qt::ClosedHandCursor);
  }
  // The offset is measured from the last accepted point, so small filtered steps add up into the
  // next accepted one instead of being lost.
  void mouseDragged(QPointF point) override {
    const QPointF previous = mFilter.last();
    if (mFilter.accept(point)) {
      mGraphic->moveBy(point - previous);
    }
  }
  void mouseUp(QPointF) override {
    mGraphic->finishMove(mStartFirstPoint);
    mView.setCursor(Qt::OpenHandCursor);
  }

 private:
  ImageEditorView &mView;
  HVNEditorGraphic::Ptr mGraphic;
  MouseStepFilter mFilter;
  QPointF mStartFirstPoint;
};

// Drags one handle; one undo step restoring the points the drag began with.
class ImageEditorView::HandleTracking final : public CanvasMouseTracking {
 public:
  // The points at the press are kept for the undo step finishHandleDrag registers.
  HandleTracking(HVNEditorGraphic::Ptr graphic, GraphicHandle handle, QPointF start)
      : mGraphic(std::move(graphic)), mHandle(handle), mFilter(start), mStartPoints(mGraphic->points()) {}
  void mouseDragged(QPointF point) override {
    if (mFilter.accept(point)) {
      mGraphic->moveHandle(mHandle, point);
    }
  }
  void mouseUp(QPointF) override { mGraphic->finishHandleDrag(mStartPoints); }

 private:
  HVNEditorGraphic::Ptr mGraphic;
  GraphicHandle mHandle;
  MouseStepFilter mFilter;
  QList<QPointF> mStartPoints;
};

// Space held: the capture follows the pointer.
class ImageEditorView::HandScrollTracking final : public CanvasMouseTracking {
 public:
  // Works in global screen coordinates, because scrolling moves the view under the pointer and
  // canvas coordinates would shift with it.
  HandScrollTracking(ImageEditorView &view, QPointF start)
      : mView(view), mLastGlobal(globalOf(start)) {}
  void mouseDragged(QPointF point) override {
    QScrollArea *scroll = mView.enclosingScrollArea();
    const QPointF global = globalOf(point);
    if (scroll) {
      const QPointF moved = global - mLastGlobal;
      // Dragging 10 pixels right lowers the horizontal value by 10, so the capture moves with the
      // pointer.
      scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->value() -
                                              qRound(moved.x()));
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() - qRound(moved.y()));
    }
    mLastGlobal = global;
  }
  void mouseUp(QPointF) override {}

 private:
  // Canvas times the scale factor gives widget coordinates, which mapToGlobal then converts.
  QPointF globalOf(QPointF canvasPoint) const {
    return mView.mapToGlobal(canvasPoint * mView.scaleFactor());
  }
  ImageEditorView &mView;
  QPointF mLastGlobal;
};

ImageEditorView::ImageEditorView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ImageEditorView"));
  setAccessibleName(QStringLiteral("Capture"));
  // paintEvent fills every exposed pixel, so Qt does not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

// Undo actions aimed at this view are removed, so an undo after the view is gone cannot call into
// it.
ImageEditorView::~ImageEditorView() {
  NotificationCenter::defaultCenter().removeObserver(mModelObservation);
  if (mModel) {
    mModel->undoManager().removeAllActionsWithTarget(this);
  }
}

// Drops the old observer and the old model's undo actions for this view, clears the selection and
// hover, then asks for a full redraw; the new observer listens only to notifications sent by
// mModel.
void ImageEditorView::setModel(ImageEditorModel *model) {
  NotificationCenter::defaultCenter().removeObserver(mModelObservation);
  mModelObservation = 0;
  if (mModel && mModel != model) {
    mModel->undoManager().removeAllActionsWithTarget(this);
  }
  mModel = model;
  mSelectedObject.reset();
  mObjectUnderMouse.reset();
  if (mModel) {
    mModelObservation = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ModelUpdated), [this](const Notification &note) { modelUpdated(note); },
        mModel, this);
  }
  invalidateCanvasRect({});
}

void ImageEditorView::setScaleFactor(double scale) {
  // Zero or negative scales become 1, which also keeps paintEvent's divisions by the scale
  // defined.
  mScaleFactor = scale > 0 ? scale : 1.0;
  invalidateCanvasRect({});
}

QRectF ImageEditorView::convertToWidget(const QRectF &canvasRect) const {
  return QRectF(canvasRect.topLeft() * mScaleFactor, canvasRect.size() * mScaleFactor);
}

HVNEditorGraphicText *ImageEditorView::activeText() const {
  return mDelegate ? mDelegate->editedGraphic() : nullptr;
}

void ImageEditorView::setSelectedObject(const HVNEditorGraphic::Ptr &graphic) {
  // Undo restores the previous selection through a weak pointer, so the undo stack never keeps a
  // deleted graphic alive; if that graphic is gone, undo leaves nothing selected.
  const HVNEditorGraphic::Ptr previous = mSelectedObject.lock();
  if (previous == graphic) {
    return;
  }
  if (mModel) {
    mModel->undoManager().registerUndo(
        this, [this, weakPrevious = std::weak_ptr<HVNEditorGraphic>(previous)] {
          setSelectedObject(weakPrevious.lock());
        });
  }
  mSelectedObject = graphic;
  // Both the old and the new extents are repainted, one to erase its handles and one to draw them.
  updateSelectionHandles(previous);
  updateSelectionHandles(graphic);
}

void ImageEditorView::updateSelectionHandles(const HVNEditorGraphic::Ptr &graphic) {
  if (graphic) {
    updateAroundCanvasRect(graphic->drawingExtent());
  }
}

void ImageEditorView::updateAroundCanvasRect(const QRectF &canvasRect) {
  // A changed graphic may be the selected one: its handles, drawn over the canvas outside its
  // extent, go with it, or a drag leaves a trail of them. One pixel more for the smoothing of a
  // scaled canvas.
  const QRectF padded = canvasRect.adjusted(-kHandleMargin, -kHandleMargin, kHandleMargin, kHandleMargin);
  update(convertToWidget(padded).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void ImageEditorView::toolChanged() {
  if (mDelegate) {
    mDelegate->setEditedGraphic(nullptr);
  }
  setSelectedObject(nullptr);
}

// Ends text editing and clears the selection before flattening, and the selection change registers
// an undo step like any other.
QImage ImageEditorView::image() {
  if (!mModel) {
    return {};
  }
  if (mDelegate) {
    mDelegate->setEditedGraphic(nullptr);
  }
  setSelectedObject(nullptr);
  return CanvasRenderer::flatten(*mModel);
}

// There are three cases. A new capture size drops the back buffer, resizes the widget to the
// scaled size, marks everything dirty and starts the worker. A null rectangle marks everything
// dirty. Otherwise the rectangle is clipped to the canvas and added, so QRectF(-5, -5, 20, 20) on
// a 100 x 100 canvas adds QRect(0, 0, 15, 15).
void ImageEditorView::invalidateCanvasRect(const QRectF &canvasRect) {
  if (!mModel) {
    return;
  }
  const QSize size = mModel->baseImage().size();
  if (mCanvasSize != size) {
    mCanvasSize = size;
    mBackBuffer = QImage();
    setFixedSize((QSizeF(size) * mScaleFactor).toSize());
    mDirty = QRegion(QRect(QPoint(), size));
    makeBackBufferLater();
    update();
    return;
  }
  if (canvasRect.isNull()) {
    mDirty = QRegion(QRect(QPoint(), size));
    update();
    return;
  }
  const QRect pixels = canvasRect.toAlignedRect().intersected(QRect(QPoint(), size));
  if (!pixels.isEmpty()) {
    mDirty += pixels;
  }
  // Also when the rectangle lies off the canvas: handles drawn there a moment ago reach into it.
  updateAroundCanvasRect(canvasRect);
}

void ImageEditorView::makeBackBufferLater() {
  // As large as the capture (33 MB at 4K): mapped and drawn on a worker, not page by page on the GUI
  // thread as the editor first paints. Until it is here the canvas shows the capture as it is; a
  // graphic drawn before then makes it at once. It comes with the capture drawn in it, which is
  // what the canvas shows already while no graphic is on it: then nothing is drawn again.
  mBufferMaker = std::jthread([this, size = mCanvasSize, base = mModel->baseImage()] {
    QImage buffer = LargeImage::create(size, QImage::Format_ARGB32_Premultiplied);
    if (!buffer.isNull()) CanvasRenderer::renderCapture(buffer, base);
    QMetaObject::invokeMethod(this, [this, buffer, size, key = base.cacheKey()] {
      // The result is dropped if a buffer was already made on the GUI thread, the size changed
      // meanwhile, the allocation failed or the model was removed.
      if (!mBackBuffer.isNull() || size != mCanvasSize || buffer.isNull() || !mModel) return;
      mBackBuffer = buffer;
      // With the same base image (by cacheKey) and no graphics, the buffer already matches the
      // screen, so nothing is left dirty.
      if (mModel->graphics().empty() && mModel->baseImage().cacheKey() == key) {
        mDirty = QRegion();
      } else {
        mDirty = QRegion(QRect(QPoint(), mCanvasSize));
        update();
      }
    }, Qt::QueuedConnection);
  });
}

bool ImageEditorView::ensureBackBuffer() {
  // Made on the GUI thread only when a graphic must be drawn before the worker's buffer arrives.
  // Its pixels are unset until renderDirty draws over them; the size change made the whole canvas
  // dirty, so all of them get drawn.
  if (!mBackBuffer.isNull() || mCanvasSize.isEmpty()) return !mBackBuffer.isNull();
  mBackBuffer = QImage(mCanvasSize, QImage::Format_ARGB32_Premultiplied);
  return !mBackBuffer.isNull();
}

void ImageEditorView::renderDirty(const QRect &canvasArea) {
  // With no graphics the capture is painted straight from the base image, so no buffer is forced;
  // with graphics, one is made now.
  if (!mModel || (mModel->graphics().empty() ? mBackBuffer.isNull() : !ensureBackBuffer())) {
    return;
  }
  const QRegion needed = mDirty.intersected(canvasArea);
  if (needed.isEmpty()) {
    return;
  }
  // A few rectangles are drawn one by one; many overlapping ones at once.
  if (needed.rectCount() > 4) {
    // Six scattered rectangles, for instance, become one render of their bounding rectangle.
    CanvasRenderer::render(mBackBuffer, QPoint(0, 0), needed.boundingRect(), *mModel);
  } else {
    for (const QRect &rect : needed) {
      CanvasRenderer::render(mBackBuffer, QPoint(0, 0), rect, *mModel);
    }
  }
  // Only what was drawn stops being dirty; the rest waits for a paint that exposes it.
  mDirty -= needed;
}

void ImageEditorView::modelUpdated(const Notification &note) {
  const QVariant rect = note.userInfo.value(ImageEditorModel::kChangedRect);
  // A notification without kChangedRect redraws the whole canvas.
  invalidateCanvasRect(rect.isValid() ? rect.toRectF() : QRectF());
}

void ImageEditorView::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  if (!mModel || mCanvasSize.isEmpty()) {
    painter.fillRect(exposed, Qt::white);
    return;
  }
  // The exposed widget rectangle in canvas pixels, grown one pixel each way for smoothing. At
  // scale 2 an exposed (10, 10, 20, 20) gives (5, 5, 10, 10), then (4, 4, 12, 12), clipped to the
  // canvas.
  const QRect canvasArea =
      QRectF(QPointF(exposed.topLeft()) / mScaleFactor, QSizeF(exposed.size()) / mScaleFactor)
          .toAlignedRect()
          .adjusted(-1, -1, 1, 1)
          .intersected(QRect(QPoint(), mCanvasSize));
  renderDirty(canvasArea);
  if (mBackBuffer.isNull()) {
    // Nothing drawn on the capture yet and its back buffer still being made: the capture itself.
    const QImage &base = mModel->baseImage();
    // A capture with alpha is drawn over white, since this widget's background is not cleared
    // first.
    if (base.hasAlphaChannel()) painter.fillRect(exposed, Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, mScaleFactor != 1.0);
    painter.drawImage(convertToWidget(QRectF(canvasArea)), base, canvasArea);
  } else if (mScaleFactor == 1.0) {
    // At scale 1, widget and canvas pixels match, so the exposed part is copied without scaling.
    painter.drawImage(exposed.topLeft(), mBackBuffer, exposed);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(convertToWidget(QRectF(canvasArea)), mBackBuffer, canvasArea);
  }
  const HVNEditorGraphic::Ptr selected = selectedObject();
  // A selection that has left the model gets no handles drawn.
  if (selected && mModel->containsGraphic(selected.get())) {
    painter.save();
    painter.scale(mScaleFactor, mScaleFactor);
    selected->drawControlPoints(painter);
    painter.restore();
  }
  // The keyboard focus, around the part of the capture that shows (the canvas may be larger than
  // its scroll view). Scrolled or resized since the last ring: the old one goes, and the new one
  // is drawn whole, with a repaint of where they lie that this paint does not cover.
  if (hasFocus()) {
    const QRect shown = visibleRegion().boundingRect();
    if (shown != mFocusRingRect) {
      const QRegion rings = focusRingBand(mFocusRingRect) + focusRingBand(shown);
      mFocusRingRect = shown;
      if (const QRegion left = rings.subtracted(event->region()); !left.isEmpty()) update(left);
    }
    FocusRing::paint(painter, shown, 3);
  }
}

void ImageEditorView::updateFocusRing() {
  // Only the ring: a repaint of the whole canvas copies the whole capture (33 MB at 4K).
  update(focusRingBand(mFocusRingRect) + focusRingBand(visibleRegion().boundingRect()));
}

void ImageEditorView::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  if (hasFocus()) updateFocusRing();   // a scroll moves the part that shows
}

void ImageEditorView::focusInEvent(QFocusEvent *) { updateFocusRing(); }

void ImageEditorView::focusOutEvent(QFocusEvent *) { updateFocusRing(); }

// The flag stops a second press or a double-click from opening a nested group; endPress closes
// only an open one.
void ImageEditorView::beginPress() {
  if (mModel && !mPressOpen) {
    mModel->undoManager().beginUndoGrouping();
    mPressOpen = true;
  }
}

void ImageEditorView::endPress() {
  if (mModel && mPressOpen) {
    mModel->undoManager().endUndoGrouping();
  }
  mPressOpen = false;
}

void ImageEditorView::mousePressEvent(QMouseEvent *event) {
  if (!mModel || event->button() != Qt::LeftButton || mTracking) {
    QWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const QPointF point = convertToCanvas(event->position());
  // The group opens before the text edit ends, so any undo registered by ending it belongs to this
  // press's step.
  beginPress();
  mWasEditing = false;
  if (mDelegate && mDelegate->editedGraphic()) {
    mDelegate->setEditedGraphic(nullptr);
    mWasEditing = true;
  }
  // Hand scrolling takes the press whatever lies under the pointer.
  if (mDragState) {
    mTracking = std::make_unique<HandScrollTracking>(*this, point);
    return;
  }
  // Refreshes mObjectUnderMouse for this exact point before it is read.
  updateCursorAt(point);
  const HVNEditorGraphic::Ptr under = objectUnderMouse();
  // Alt skips the graphic under the pointer, so the current tool can start a new graphic on top of
  // it.
  if (under && !(event->modifiers() & Qt::AltModifier)) {
    if (mDelegate) {
      mDelegate->updatePropertiesToMatchObject(*under);
    }
    setSelectedObject(under);
    // A press on a handle drags that handle; anywhere else on the graphic moves the whole graphic.
    if (const auto handle = under->controlPointUnderPoint(point)) {
      mTracking = std::make_unique<HandleTracking>(under, *handle, point);
    } else {
      mTracking = std::make_unique<MoveTracking>(*this, under, point);
    }
    return;
  }
  if (selectedObject()) {
    setSelectedObject(nullptr);
  }
  if (mDelegate) {
    mTracking = mDelegate->createGraphicFromCurrentTool(point);
  }
  // No tool made a tracker, so the group opened above is closed at once instead of at the release.
  if (!mTracking) {
    endPress();
  }
}

void ImageEditorView::mouseMoveEvent(QMouseEvent *event) {
  const QPointF point = convertToCanvas(event->position());
  if (mTracking && (event->buttons() & Qt::LeftButton)) {
    // Autoscroll is skipped while hand scrolling, which moves the scroll bars itself.
    if (!mDragState) {
      autoscroll(event->position());
    }
    mTracking->mouseDragged(point);
    return;
  }
  updateCursorAt(point);
}

void ImageEditorView::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const QPointF point = convertToCanvas(event->position());
  // mTracking is emptied first, so a press arriving during the tracker's last calls starts afresh.
  // The release point is dragged to before mouseUp so the final movement counts.
  if (std::unique_ptr<CanvasMouseTracking> tracking = std::move(mTracking)) {
    tracking->mouseDragged(point);
    tracking->mouseUp(point);
  }
  // Closes the group in every case, including one opened by a double-click.
  endPress();
  if (!mDragState) {
    updateCursorAt(point);
  }
}

void ImageEditorView::mouseDoubleClickEvent(QMouseEvent *event) {
  if (!mModel || event->button() != Qt::LeftButton) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  // The group opened here is closed by endPress at the release that follows the double-click.
  beginPress();
  mWasEditing = false;
  if (mDelegate && mDelegate->editedGraphic()) {
    mDelegate->setEditedGraphic(nullptr);
    mWasEditing = true;
  }
  updateCursorAt(convertToCanvas(event->position()));
  if (const HVNEditorGraphic::Ptr under = objectUnderMouse(); under && mDelegate) {
    mDelegate->editGraphicInPlace(under);
  }
}

void ImageEditorView::updateCursorAt(QPointF point) {
  if (!mModel || mDragState) {
    return;
  }
  // Points outside the capture get the arrow.
  if (!QRectF(QPointF(0, 0), QSizeF(mCanvasSize)).contains(point)) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  HVNEditorGraphicText *edited = activeText();
  if (edited && edited->underPoint(point)) {
    setCursor(Qt::IBeamCursor);
    return;
  }
  const HVNEditorGraphic::Ptr selected = selectedObject();
  // The selected graphic wins over the topmost one under the point, so a selected graphic lying
  // beneath another can still be grabbed.
  if (selected && mModel->containsGraphic(selected.get()) && selected->underPoint(point)) {
    mObjectUnderMouse = selected;
  } else {
    mObjectUnderMouse = mModel->graphicUnderPoint(point);
  }
  const HVNEditorGraphic::Ptr under = objectUnderMouse();
  if (!under) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  const auto handle = under->controlPointUnderPoint(point);
  setCursor(handle ? HVNEditorGraphic::cursorForHandle(*handle) : Qt::OpenHandCursor);
}

void ImageEditorView::leaveEvent(QEvent *event) {
  // The cursor set for a drag or hand scroll stays when the pointer leaves during it.
  if (!mTracking && !mDragState) {
    setCursor(Qt::ArrowCursor);
  }
  QWidget::leaveEvent(event);
}

QScrollArea *ImageEditorView::enclosingScrollArea() const {
  for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
    if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
      // Takes the nearest QScrollArea ancestor; while this view is visible, a hidden scroll area
      // counts as none.
      return scroll->isVisible() || !isVisible() ? scroll : nullptr;
    }
  }
  return nullptr;
}

void ImageEditorView::autoscroll(QPointF widgetPoint) {
  if (QScrollArea *scroll = enclosingScrollArea()) {
    // Zero margins scroll only as far as needed to bring the pointer's point into view.
    scroll->ensureVisible(qRound(widgetPoint.x()), qRound(widgetPoint.y()), 0, 0);
  }
}

QRect ImageEditorView::textEditorGeometry(const QRectF &canvasRect) const {
  return convertToWidget(canvasRect).toAlignedRect();
}

void ImageEditorView::textEditingStarted(HVNEditorGraphicText &text) {
  if (mDelegate) {
    mDelegate->textEditingStarted(text);
  }
}

void ImageEditorView::textLeftModelWhileEditing(HVNEditorGraphicText &text) {
  if (mDelegate) {
    mDelegate->textLeftModelWhileEditing(text);
  }
}

void ImageEditorView::restoreKeyboardFocus() { setFocus(Qt::OtherFocusReason); }

void ImageEditorView::copy() {
  // image() also ends text editing and clears the selection before flattening.
  const QImage flattened = image();
  if (!flattened.isNull()) {
    QGuiApplication::clipboard()->setImage(flattened);
  }
}

void ImageEditorView::cut() { deleteSelection(); }

void ImageEditorView::deleteSelection() {
  const HVNEditorGraphic::Ptr selected = selectedObject();
  if (!mModel || !selected) {
    return;
  }
  // The cut, the removal and the deselection undo as one step.
  UndoGroup step(mModel->undoManager());
  selected->cut();
  mModel->deleteGraphic(selected);
  setSelectedObject(nullptr);
}

void ImageEditorView::paste() { HVLogWithPrefix(LogCategory::UI, "paste!"); }

void ImageEditorView::underline() {
  if (HVNEditorGraphicText *text = activeText()) {
    text->toggleUnderline();
  }
}

void ImageEditorView::changeColor(const QColor &color) {
  // The text being edited takes the color first; the selected graphic changes only when no text is
  // being edited, and then in one undo step.
  if (HVNEditorGraphicText *text = activeText()) {
    text->changeColor(color);
    return;
  }
  const HVNEditorGraphic::Ptr selected = selectedObject();
  if (selected && mModel) {
    UndoGroup step(mModel->undoManager());
    selected->changeColor(color);
  }
}

}  // namespace vesk
