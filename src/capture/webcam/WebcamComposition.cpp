/*
 * Holds the webcam overlay's state behind one mutex. Setters write it from the GUI and from the
 * camera's frame handler, and snapshot() copies it whole. Static functions paint a copied state
 * without touching members. paint() draws the camera into the rectangle given by cameraRectAt,
 * fades it by the same fraction, and can add the instructions band laid out by instructionsLayout.
 */
#include "capture/webcam/WebcamComposition.h"

#include "core/Localization.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {
constexpr int kInstructionsFlags = Qt::AlignCenter | Qt::TextWordWrap;
constexpr double kInstructionsPadding = 6;
constexpr int kInstructionsMinPixels = 9;
}  // namespace

void WebcamComposition::setCameraFrame(const QImage &frame) {
  std::lock_guard guard(mMutex);
  mState.camera = frame;
}

void WebcamComposition::setTransitionTime(double seconds) {
  std::lock_guard guard(mMutex);
  // Clamping here keeps every stored time within 0..kMaxTransitionTime, and paint's opacity relies
  // on that range.
  mState.transitionTime = std::clamp(seconds, 0.0, kMaxTransitionTime);
}

void WebcamComposition::setShowInstructions(bool show) {
  std::lock_guard guard(mMutex);
  mState.showInstructions = show;
}

void WebcamComposition::setNotMirrored(bool notMirrored) {
  std::lock_guard guard(mMutex);
  mState.notMirrored = notMirrored;
}

void WebcamComposition::setShown(bool shown) {
  std::lock_guard guard(mMutex);
  mState.shown = shown;
}

void WebcamComposition::toggleMirroring() {
  std::lock_guard guard(mMutex);
  mState.notMirrored = !mState.notMirrored;
}

bool WebcamComposition::notMirroring() const {
  std::lock_guard guard(mMutex);
  return mState.notMirrored;
}

bool WebcamComposition::isShown() const {
  std::lock_guard guard(mMutex);
  return mState.shown;
}

WebcamComposition::State WebcamComposition::snapshot() const {
  std::lock_guard guard(mMutex);
  // Returns a copy made under the lock. QImage copies share pixel data implicitly, so copying the
  // frame is cheap.
  return mState;
}

QRectF WebcamComposition::cameraRectAt(const QRectF &target, double transitionTime) {
  // This is the fraction of the target still covered. For example, 0.5 s of 2.0 leaves 0.75, so a
  // 400×300 target gives a 300×225 rect sharing the target's bottom-right corner.
  const double left = 1.0 - std::clamp(transitionTime, 0.0, kMaxTransitionTime) / kMaxTransitionTime;
  const QSizeF size = target.size() * left;
  return QRectF(target.right() - size.width(), target.bottom() - size.height(), size.width(), size.height());
}

void WebcamComposition::paint(QPainter &painter, const QRectF &target, const State &state,
                              Instructions instructions) {
  painter.save();
  painter.setClipRect(target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF camera = cameraRectAt(target, state.transitionTime);
  // At the full transition time the rect is empty and the target is left untouched.
  if (!camera.isEmpty()) {
    painter.setOpacity(1.0 - state.transitionTime / kMaxTransitionTime);
    if (state.camera.isNull()) {
      painter.fillRect(camera, QColor(24, 24, 24));
    } else {
      // Cover the rectangle, cutting what overflows evenly on both sides.
      const QSizeF source = state.camera.size();
      // Taking the larger scale makes the image cover the rect. For example, a 640×480 frame into
      // 300×300 scales by 0.625, so a 480×480 part of the source, from x 80, is drawn.
      const double scale = std::max(camera.width() / source.width(), camera.height() / source.height());
      const QSizeF cut(camera.width() / scale, camera.height() / scale);
      const QRectF from((source.width() - cut.width()) / 2, (source.height() - cut.height()) / 2, cut.width(),
                        cut.height());
      painter.save();
      if (!state.notMirrored) {
        // Flips about the camera rect's vertical centre line: x maps to left + right - x, so the
        // rect lands on itself.
        painter.translate(camera.left() + camera.right(), 0);
        painter.scale(-1, 1);
      }
      painter.drawImage(camera, state.camera, from);
      painter.restore();
    }
    painter.setOpacity(1.0);
  }
  if (instructions == Instructions::Include && state.showInstructions) {
    const InstructionsLayout layout = instructionsLayout(target, painter.font());
    painter.fillRect(layout.band, QColor(0, 0, 0, 150));
    painter.setFont(layout.font);
    painter.setPen(Qt::white);
    painter.drawText(layout.textArea, kInstructionsFlags, layout.text);
  }
  painter.restore();
}

WebcamComposition::InstructionsLayout WebcamComposition::instructionsLayout(const QRectF &target,
                                                                          const QFont &base) {
  InstructionsLayout layout;
  layout.text = localizedString("Your webcam will be recorded in this area.", "Vesk") +
                QLatin1Char('\n') + localizedString("Click the picture to flip it.", "Vesk");
  layout.font = base;
  layout.font.setBold(true);
  const double width = std::max(0.0, target.width() - 2 * kInstructionsPadding);
  // A size for the target's height; smaller while the wrapped lines would take more than half of
  // it (a narrow selection wraps each sentence over several lines).
  int pixels = std::clamp(int(target.height() / 14), kInstructionsMinPixels, 18);
  QRectF text;
  // Shrinks one pixel at a time until the wrapped text fits in half the target's height, or until
  // the minimum size is reached, where it stops even if the text still does not fit.
  for (;; --pixels) {
    layout.font.setPixelSize(pixels);
    text = QFontMetricsF(layout.font).boundingRect(QRectF(0, 0, width, 1e6), kInstructionsFlags,
                                                   layout.text);
    if (pixels == kInstructionsMinPixels || text.height() <= target.height() / 2) break;
  }
  const double height = std::ceil(text.height()) + 2 * kInstructionsPadding;
  // The band spans the full width at the target's bottom: the text height plus padding above and
  // below.
  layout.band = QRectF(target.left(), target.bottom() - height, target.width(), height);
  layout.textArea = layout.band.adjusted(kInstructionsPadding, kInstructionsPadding,
                                         -kInstructionsPadding, -kInstructionsPadding);
  return layout;
}

}  // namespace vesk
