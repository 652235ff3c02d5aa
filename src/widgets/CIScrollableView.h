#pragma once

#include <QImage>
#include <QMutex>
#include <QSize>
#include <QWidget>

class QScrollArea;

namespace vesk {

// An image view inside a scroll area: at its content size with scroll bars, or scaled to fit the
// scroll area (keeping the aspect ratio unless told otherwise), or drawn centred. drawImage() may
// be called from any thread: the image is swapped under a lock and the view redrawn on the GUI
// thread. The view draws on the GUI thread.
class CIScrollableView : public QWidget {
  Q_OBJECT
 public:
  explicit CIScrollableView(QWidget *parent = nullptr);

  void drawImage(const QImage &image);
  QImage currentImage() const;

  void setContentSize(const QSize &size);
  QSize contentSize() const { return mSize; }
  // Yes: fills the enclosing scroll area, which loses its scroll bars; no: back to the content
  // size.
  void setScaleToFit(bool scaleToFit);
  bool scaleToFit() const { return mScaleToFit; }
  void setKeepAspectRatio(bool keep) {
    mKeepAspectRatio = keep;
    update();
  }
  void setDrawScaledCentered(bool centred) {
    mDrawScaledCentered = centred;
    update();
  }

  // Where the image goes in a frame under the current rules.
  QRectF imageRectInFrame(const QRectF &frame, const QSizeF &extent) const;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QScrollArea *enclosingScrollArea() const;

  mutable QRecursiveMutex mLock;
  QImage mCurrentImage;  // under mLock
  QSize mSize;
  bool mKeepAspectRatio = true;
  bool mDrawScaledCentered = true;
  bool mScaleToFit = false;
};

}  // namespace vesk
