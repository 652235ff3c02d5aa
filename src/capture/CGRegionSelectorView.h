#pragma once

#include "capture/RegionSelectionModel.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace vesk {

class WorkerPool;
class X11SharedSurface;

// The content of one region-selector window: over one display, the frozen picture darkened and
// grey, the selection in colour with its outline, the crosshair through the pointer, the size label
// beside it, the aspect-ratio label and the preset outlines. It decides nothing: the region
// selector hands it a ViewState (view coordinates, y up) and it draws that. In the selector's
// windows it draws into a shared-memory surface the X server shows over its window (see
// X11SharedSurface), elsewhere (a grab, a plain window) the ordinary way. GUI thread only.
class CGRegionSelectorView : public QWidget {
  Q_OBJECT
 public:
  struct Colors {
    QColor selection{255, 230, 0};
    QColor crosshair{255, 230, 0};
    QColor snapGrid{255, 230, 0, 128};
    QColor snapGridDimension{0, 0, 0};
    QColor displayDimension{255, 230, 0};
    QColor snappedDimension{0, 230, 0};
  };
  struct LineWidths {
    double selection = 1;
    double crosshair = 1;
    double snapGrid = 1;
  };

  explicit CGRegionSelectorView(QWidget *parent = nullptr);
  ~CGRegionSelectorView() override;

  // From now on the view shows itself through `surface`, which covers its window (the view fills
  // that window, at the window's device pixel ratio).
  void presentThrough(std::unique_ptr<X11SharedSurface> surface);
  X11SharedSurface *surface() const { return mSurface.get(); }
  // Threads that darken the picture with the painting thread; none: it alone. They outlive the view.
  void setWorkers(WorkerPool *workers) { mWorkers = workers; }
  // Draws what is due at once rather than at the next turn of the event loop.
  void repaintNow();

  // The display's frozen picture, shown in colour inside the selection and darkened grey around
  // it; a null image clears it.
  void setFullScreenImage(const QImage &picture);
  void clearImages();
  bool hasPictures() const { return !mSelectionImage.isNull(); }

  void setColors(const Colors &colors);
  const Colors &colors() const { return mColors; }
  void setLineWidths(const LineWidths &widths) { mLineWidths = widths; }

  // Mouse and keys go to the region selector, positions in Qt's global coordinates.
  struct Input {
    // Where the event happened (Qt global) and the modifier keys held then.
    std::function<void(QPointF, Qt::KeyboardModifiers)> mouseDown;
    std::function<void(QPointF)> mouseDragged;
    std::function<void(QPointF, Qt::KeyboardModifiers)> mouseUp;
    std::function<void(QKeyEvent *)> keyDown;
    // Any pointer motion over the view, with or without a button.
    std::function<void()> pointerMoved;
  };
  void setInput(Input input) { mInput = std::move(input); }

  // Redraws what changed between the last state and this one.
  void setState(const RegionSelectionModel::ViewState &state);
  const RegionSelectionModel::ViewState &state() const { return mState; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  QRegion dirtyRegion(const RegionSelectionModel::ViewState &state) const;
  // Marks a part of the view for drawing: into the surface at the next turn of the event loop, or
  // through the toolkit without one.
  void refresh(const QRegion &region);
  void presentPending();
  void paint(QPainter &painter, const QRegion &region) const;
  void paintDarkened(QPainter &painter, const QRegion &region) const;
  void drawLabel(QPainter &painter, const QString &text, const QRectF &rectInView, const QColor &textColor,
                 const QColor &background) const;
  QRectF toWidget(const QRectF &r) const;
  double backingScale() const;

  QImage mSelectionImage;   // colour; darkened as it is painted
  Colors mColors;
  LineWidths mLineWidths;
  RegionSelectionModel::ViewState mState;
  Input mInput;
  std::unique_ptr<X11SharedSurface> mSurface;
  WorkerPool *mWorkers = nullptr;
  QRegion mPending;   // view coordinates, not yet drawn into the surface
  bool mPresentQueued = false;
};

}  // namespace vesk
