#pragma once

#include "widgets/SampleCIView.h"

namespace vesk {

// A transparent image view for overlays: a subclass makes its filters (plain QImage operations
// here) and its output image, and hears the pointer. prepare() checks the filters and, when some
// are missing, tells the user "Required Filters Missing". GUI thread.
class CoreImageOverlayView : public SampleCIView {
  Q_OBJECT
 public:
  explicit CoreImageOverlayView(QWidget *parent = nullptr);

  // Checks the filters (an alert when some are missing) and makes them; answers whether it could.
  bool prepare();
  QImage outputImage() const { return mOutputImage; }

 protected:
  virtual bool checkForRequiredFilters() { return true; }
  virtual void createFilters() = 0;
  virtual void updateOutputImage() = 0;
  virtual void mouseDownWithPoint(QPointF) {}
  virtual void mouseMovedWithPoint(QPointF) {}
  virtual void mouseUpWithPoint(QPointF) {}
  void setOutputImage(const QImage &image);

  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  QImage mOutputImage;
};

}  // namespace vesk
