/*
 * Runs the webcam overlay's life. makeWebcamWindow creates the window, shares the composition with
 * it and opens the camera source that feeds it frames; closeWebcamWindow undoes these steps. A 100
 * ms timer moves the transition time by 0.1 s during toggles while recording, closes the window
 * when a fade-out ends, and tells the host when a transition ends. The mirroring choice survives
 * from one window to the next.
 */
#include "capture/webcam/WebcamOverlay.h"

#include "capture/webcam/WebcamWindow.h"
#include "core/ApplicationDefaults.h"
#include "core/DefaultsKeys.h"
#include "log/HVLog.h"
#include "platform/UserDefaults.h"

#include <QPainter>

#include <cmath>
#include <syslog.h>

namespace vesk {
namespace {

constexpr int kTransitionTickMs = 100;
constexpr double kTransitionStep = 0.1;

void reportRefusal(const char *reason) {
  HVLogWithPrefix(LogCategory::Error, "%s", reason);
  ::syslog(LOG_NOTICE, "%s", reason);
}

}  // namespace

// The defaults are captured by reference, so they must outlive the returned services; the camera
// configuration is looked up again on each call.
WebcamServices WebcamServices::system(UserDefaults &defaults) {
  return {[&defaults] { return WebcamSourceConfig::system(defaults); },
          [](WebcamSourceConfig config, WebcamSource::FrameHandler onFrame) {
            return std::make_unique<WebcamSource>(std::move(config), std::move(onFrame));
          }};
}

WebcamOverlay::WebcamOverlay(WebcamOverlayHost &host, UserDefaults &defaults, WebcamServices services,
                             QObject *parent)
    : QObject(parent), mHost(host), mDefaults(defaults), mServices(std::move(services)) {
  mWebcamTimer.setInterval(kTransitionTickMs);
  connect(&mWebcamTimer, &QTimer::timeout, this, &WebcamOverlay::webcamTimer);
}

WebcamOverlay::~WebcamOverlay() { closeWebcamWindow(); }

bool WebcamOverlay::cameraIsAvailable() { return mServices.camera && mServices.camera().has_value(); }

bool WebcamOverlay::canUseWebcam(bool report) {
  // Only this refusal is logged; a small selection or a missing camera refuses silently.
  if (videoFormatFromStored(mDefaults.integerForKey(QLatin1String(OvlUDPrefFormat))) != VideoFormat::MPEG4) {
    if (report) reportRefusal("No SWFs for webcam");
    return false;
  }
  const QRectF selection = mHost.currentSelection();
  if (selection.width() < kMinimumWidth || selection.height() < kMinimumHeight) return false;
  return cameraIsAvailable();
}

bool WebcamOverlay::nowTransitioning() const { return std::fabs(mTransitionTimeDelta) > 0.01; }

void WebcamOverlay::toggleWebcam() {
  const bool on = webcamOn();
  const bool recording = mHost.videoCaptureStarted();
  // Toggles during the countdown or in mid-transition are ignored, so a transition can never
  // reverse halfway.
  if (mHost.countingDown() || nowTransitioning()) return;
  if (recording) {
    mTransitionTimeDelta = on ? kTransitionStep : -kTransitionStep;
    mHost.webcamControlsChanged();
  } else {
    mTransitionTimeDelta = 0;
  }
  HVLogWithPrefix(LogCategory::UI, "CC toggleWebcam (%s, %s)", on ? "on" : "off", recording ? "recording" : "before recording");
  // Before recording, on means closed and off means shown at time 0 with instructions. During
  // recording, on fades out from 0, and off shows the window at the full transition time and fades
  // it in.
  showWebcam(recording || !on, !recording, on || !recording);
}

void WebcamOverlay::transitionWebcamIfRunning() {
  if (webcamOn() && mHost.videoCaptureStarted()) toggleWebcam();
}

std::optional<QRectF> WebcamOverlay::frameKeptBySelection() const {
  if (!mWebcamWindow) return std::nullopt;
  return mWebcamWindow->frame();
}

void WebcamOverlay::showWebcam(bool show, bool instructions, bool atStart) {
  if (!show) {
    closeWebcamWindow();
    return;
  }
  if (!mWebcamWindow) makeWebcamWindow();
  showInstructions(instructions);
  setTransitionTime(atStart ? 0 : mMaxTransitionTime);
  if (!mWebcamTimer.isActive()) mWebcamTimer.start();
  mWebcamWindow->show();
  mWebcamWindow->raise();
  mHost.webcamWindowShown();
}

void WebcamOverlay::makeWebcamWindow() {
  const QRectF frame = mHost.currentSelection();
  mMaxTransitionTime = WebcamComposition::kMaxTransitionTime;
  mComposition->setShowInstructions(true);
  mComposition->setNotMirrored(mNotMirroring);
  mComposition->setCameraFrame(QImage());
  // The window's callback toggles only when the camera is on during a recording.
  mWebcamWindow = std::make_unique<WebcamWindow>(frame, mComposition, [this] { transitionWebcamIfRunning(); });
  if (mServices.camera && mServices.open) {
    if (auto camera = mServices.camera()) {
      // The handler holds only a weak reference, so a frame that arrives after the composition is
      // gone is dropped.
      std::weak_ptr<WebcamComposition> composition = mComposition;
      mSource = mServices.open(*camera, [composition](const QImage &picture) {
        if (auto target = composition.lock()) target->setCameraFrame(picture);
      });
    }
  }
  mComposition->setShown(true);
}

void WebcamOverlay::showInstructions(bool show) {
  if (mWebcamWindow) mComposition->setShowInstructions(show);
}

void WebcamOverlay::setTransitionTime(double seconds) {
  mWebcamTransitionTime = seconds;
  mComposition->setTransitionTime(seconds);
  if (mWebcamWindow) mWebcamWindow->updateShape(seconds);
}

void WebcamOverlay::webcamTimer() {
  if (!mWebcamWindow) {
    mWebcamTimer.stop();
    return;
  }
  // A fade-out ends within 0.01 of the maximum; the tolerance absorbs rounding from the repeated
  // 0.1 steps.
  if (mTransitionTimeDelta > 0 && mWebcamTransitionTime > mMaxTransitionTime - 0.01) {
    closeWebcamWindow();
    transitionDone();
    return;
  }
  if (mTransitionTimeDelta != 0) {
    setTransitionTime(mWebcamTransitionTime + mTransitionTimeDelta);
    // A fade-in snaps to exactly 0 once it drops below 0.01.
    if (mTransitionTimeDelta < 0 && mWebcamTransitionTime < 0.01) {
      setTransitionTime(0);
      transitionDone();
    }
  }
}

void WebcamOverlay::transitionDone() {
  mTransitionTimeDelta = 0;
  mHost.webcamControlsChanged();
}

void WebcamOverlay::closeWebcamWindow() {
  // The mirroring choice is saved first, so a flip made on this window carries over to the next
  // one.
  mNotMirroring = mComposition->notMirroring();
  mWebcamTimer.stop();
  mComposition->setShown(false);
  mSource.reset();
  if (mWebcamWindow) {
    mWebcamWindow->hide();
    // Deleted after the current event, which may be a click on the window itself.
    mWebcamWindow.release()->deleteLater();
  }
}

QImage WebcamOverlay::snapshotImage() const {
  if (!mWebcamWindow) return {};
  const double ratio = mWebcamWindow->devicePixelRatioF();
  // The image is sized in device pixels and tagged with the ratio, so painting in logical window
  // coordinates covers every pixel. The black fill shows wherever the camera rect does not reach.
  QImage image((QSizeF(mWebcamWindow->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::black);
  QPainter painter(&image);
  WebcamComposition::State state = mComposition->snapshot();
  state.showInstructions = false;
  WebcamComposition::paint(painter, QRectF(QPointF(0, 0), QSizeF(mWebcamWindow->size())), state,
                           WebcamComposition::Instructions::Leave);
  return image;
}

}  // namespace vesk
