#pragma once

#include "core/UndoManaging.h"
#include "widgets/BorderlessWindow.h"

#include <QImage>
#include <QPointer>

namespace vesk {

class StretchedImageView;

// The borderless, transparent panel framed by a nine-slice background: the capture-type panel, the
// record bar, the share control and the editors' tool palette. It never takes the keyboard focus,
// so keys keep going to the window the user works in (the region selector, an editor), and its
// controls' tool tips show while that window is the active one. GUI thread only.
class ToolPaletteWindow : public BorderlessWindow, public HasUndoManager {
  Q_OBJECT
 public:
  explicit ToolPaletteWindow(const QString &windowName, QWidget *parent = nullptr);

  // The undo manager of the window the palette serves, so Undo and Redo keys work while the
  // palette has the focus.
  void setUndoManager(UndoManaging *undoManager) { mUndoManager = undoManager; }
  UndoManaging *undoManager() override { return mUndoManager; }

  // Forwarded to the background view.
  void setTheImage(const QImage &image);
  void setSliceTop(double top, double left, double bottom, double right);

  // The view that holds the panel's controls: the container view when one is set, else the
  // background view itself.
  QWidget *frameView() const;
  void setContainerView(QWidget *container);
  StretchedImageView *backgroundView() const { return mFrameView; }

  // Resizes the window (without showing it) to the size of its frame view's bounds.
  void sizeToFrameView();

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  StretchedImageView *mFrameView = nullptr;
  QPointer<QWidget> mContainerView;
  UndoManaging *mUndoManager = nullptr;
};

}  // namespace vesk
