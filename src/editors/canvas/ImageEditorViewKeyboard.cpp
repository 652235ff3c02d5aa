#include "editors/canvas/ImageEditorView.h"

#include "editors/canvas/CanvasMouseTracking.h"
#include "editors/canvas/ImageEditorViewDelegate.h"
#include "editors/model/ImageEditorModel.h"

#include <QKeyEvent>

// The canvas from the keyboard: Space for the hand scroll, Delete, Return to add a graphic of the
// current tool, the arrows to move the selected one.

namespace vesk {

void ImageEditorView::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Space) {
    // X11 repeats a held key as release-press pairs, both marked as repeats: they change nothing.
    if (!event->isAutoRepeat() && !mDragState && enclosingScrollArea()) {
      mDragState = true;
      mCursorBeforeHandScroll = cursor();
      setCursor(Qt::OpenHandCursor);
    }
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
    deleteSelection();
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      modifiers == Qt::NoModifier) {
    if (!event->isAutoRepeat()) addGraphicFromKeyboard();
    event->accept();
    return;
  }
  const double step = modifiers == Qt::ShiftModifier ? 10 : 1;
  QPointF delta;
  switch (event->key()) {
    case Qt::Key_Left: delta = {-step, 0}; break;
    case Qt::Key_Right: delta = {step, 0}; break;
    case Qt::Key_Up: delta = {0, -step}; break;
    case Qt::Key_Down: delta = {0, step}; break;
    default: break;
  }
  if (!delta.isNull() && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
    moveSelectionFromKeyboard(delta);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ImageEditorView::addGraphicFromKeyboard() {
  if (!mModel || !mDelegate || mTracking || mCanvasSize.isEmpty()) return;
  const QRectF canvas(QPointF(0, 0), QSizeF(mCanvasSize));
  const QRect seen = visibleRegion().boundingRect();
  QRectF shown = seen.isEmpty() ? canvas
                                : QRectF(QPointF(seen.topLeft()) / mScaleFactor,
                                         QSizeF(seen.size()) / mScaleFactor).intersected(canvas);
  if (shown.isEmpty()) shown = canvas;
  const QPointF quarter(shown.width() / 4, shown.height() / 4);
  const QPointF from = shown.center() - quarter;
  const QPointF to = shown.center() + quarter;
  const std::size_t before = mModel->graphics().size();
  beginPress();
  mWasEditing = false;
  setSelectedObject(nullptr);
  if (std::unique_ptr<CanvasMouseTracking> tracking = mDelegate->createGraphicFromCurrentTool(from)) {
    tracking->mouseDragged((from + to) / 2);
    tracking->mouseDragged(to);
    tracking->mouseUp(to);
  }
  // What was made is selected (in the same undo step), so the arrows move it and Delete takes it
  // away; a text is typed into.
  const auto &graphics = mModel->graphics();
  if (graphics.size() > before && !mDelegate->editedGraphic()) setSelectedObject(graphics.back());
  endPress();
}

void ImageEditorView::moveSelectionFromKeyboard(QPointF delta) {
  const HVNEditorGraphic::Ptr selected = selectedObject();
  if (!mModel || !selected || !mModel->containsGraphic(selected.get()) || mTracking) return;
  beginPress();
  const QPointF start = selected->location();
  selected->moveBy(delta);
  selected->finishMove(start);
  endPress();
}

void ImageEditorView::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat() && mDragState) {
      mDragState = false;
      setCursor(mCursorBeforeHandScroll.value_or(QCursor(Qt::ArrowCursor)));
      mCursorBeforeHandScroll.reset();
    }
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

}  // namespace vesk
