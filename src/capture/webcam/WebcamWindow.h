#pragma once

#include "capture/webcam/WebcamComposition.h"
#include "widgets/BorderlessWindow.h"

#include <QTimer>

#include <functional>
#include <memory>

namespace vesk {

// The overlay's view: paints the composition ten times a second. A click first tells the capture
// control (a click during a recording switches the webcam off), then reaches the composition, which
// flips the picture while its instructions show; their text is its accessible description.
class WebcamView : public QWidget {
  Q_OBJECT
 public:
  WebcamView(std::shared_ptr<WebcamComposition> composition, std::function<void()> clicked, QWidget *parent);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

 private:
  void describe();

  std::shared_ptr<WebcamComposition> mComposition;
  std::function<void()> mClicked;
  QTimer mRender;
};

// The borderless window that lies exactly over the selected region while the webcam overlay is on,
// above the region selector and under the recording frame and the panels. It never takes the
// keyboard focus ("WebcamWindow"). GUI thread only.
class WebcamWindow : public BorderlessWindow {
  Q_OBJECT
 public:
  WebcamWindow(const QRectF &frame, std::shared_ptr<WebcamComposition> composition, std::function<void()> clicked);

  WebcamView *view() const { return mView; }
  // The window keeps to the camera picture's part at this transition time.
  void updateShape(double transitionTime);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  WebcamView *mView = nullptr;
};

}  // namespace vesk
