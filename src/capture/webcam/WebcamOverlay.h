#pragma once

#include "capture/webcam/WebcamComposition.h"
#include "capture/webcam/WebcamSource.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class UserDefaults;
class WebcamWindow;

// What the webcam overlay asks of the capture control.
class WebcamOverlayHost {
 public:
  virtual ~WebcamOverlayHost() = default;
  virtual QRectF currentSelection() = 0;    // the region selector's selection (y-up global coordinates)
  virtual bool videoCaptureStarted() = 0;   // video was chosen and the recording has not ended
  virtual bool countingDown() = 0;
  // The webcam was switched or its transition ended: the record bar re-derives its buttons.
  virtual void webcamControlsChanged() = 0;
  // The overlay window was put on screen: windows that belong above it are raised again.
  virtual void webcamWindowShown() = 0;
};

// Where the overlay's camera comes from; tests put in their own.
struct WebcamServices {
  std::function<std::optional<WebcamSourceConfig>()> camera;   // none: no camera
  std::function<std::unique_ptr<WebcamSource>(WebcamSourceConfig, WebcamSource::FrameHandler)> open;
  static WebcamServices system(UserDefaults &defaults);
};

// The webcam overlay of MPEG-4 recordings: a window exactly over the selected region showing the
// camera picture composed by our own code, before the recording with instructions, during it
// switched on and off with a two-second transition (0.1 s steps) in which the window shrinks with
// the picture, so the live screen shows around it. The recorder paints the same
// composition into the movie's frames (WebcamFrameCompositor), so the movie shows what the window
// shows. Only the program's own code and the camera take part; nothing is loaded from outside.
// GUI thread only; the camera runs on its own thread.
class WebcamOverlay : public QObject {
  Q_OBJECT
 public:
  static constexpr double kMinimumWidth = 160;
  static constexpr double kMinimumHeight = 120;

  WebcamOverlay(WebcamOverlayHost &host, UserDefaults &defaults, WebcamServices services, QObject *parent = nullptr);
  ~WebcamOverlay() override;

  bool cameraIsAvailable();
  // MPEG-4 format, a selection of at least 160 x 120 points and a camera; `report` logs a refusal.
  bool canUseWebcam(bool report);
  bool webcamOn() const { return bool(mWebcamWindow); }
  bool nowTransitioning() const;
  // Before a recording: shows the overlay with its instructions, or closes it. During one: starts
  // the switch on (from gone) or off (from fully shown). Nothing while counting down or switching.
  void toggleWebcam();
  // A click on the overlay: during a recording it switches the overlay off.
  void transitionWebcamIfRunning();
  // The frame a selection change may take: the overlay's while it shows (the selection stays put).
  std::optional<QRectF> frameKeptBySelection() const;
  void showWebcam(bool show, bool instructions, bool atStart);
  void showInstructions(bool show);
  void closeWebcamWindow();
  // A new capture starts: the user's mirroring choice is forgotten.
  void resetMirroring() { mNotMirroring = false; }
  // The composition as shown now, at the overlay's size (the image captured with the overlay on).
  QImage snapshotImage() const;

  // The transition timer's step (tests call it to step the switch).
  void webcamTimer();

  std::shared_ptr<WebcamComposition> composition() const { return mComposition; }
  WebcamWindow *window() const { return mWebcamWindow.get(); }
  double transitionTime() const { return mWebcamTransitionTime; }
  const WebcamSource *source() const { return mSource.get(); }

 private:
  void makeWebcamWindow();
  void transitionDone();
  void setTransitionTime(double seconds);

  WebcamOverlayHost &mHost;
  UserDefaults &mDefaults;
  WebcamServices mServices;
  std::shared_ptr<WebcamComposition> mComposition = std::make_shared<WebcamComposition>();
  std::unique_ptr<WebcamWindow> mWebcamWindow;
  std::unique_ptr<WebcamSource> mSource;
  QTimer mWebcamTimer;
  double mWebcamTransitionTime = 0;
  double mMaxTransitionTime = WebcamComposition::kMaxTransitionTime;
  double mTransitionTimeDelta = 0;
  bool mNotMirroring = false;
};

}  // namespace vesk
