#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <mutex>

class QPainter;

namespace vesk {

// The webcam overlay's picture, composed by the program itself: the camera's latest frame filling
// the recorded rectangle (mirrored like a mirror unless the user flipped it), and, during the
// switch on or off, the camera picture shrinking and fading toward the lower right corner, the
// live screen showing around it. Before a recording a line of instructions lies over it.
//
// The overlay window paints it on the GUI thread and the recorder paints it into every frame on
// its capture thread, so its inputs sit behind a lock and painting works on a snapshot.
class WebcamComposition {
 public:
  // Transition time: 0 the camera fully shown, kMaxTransitionTime gone.
  static constexpr double kMaxTransitionTime = 2.0;

  struct State {
    QImage camera;                 // the latest camera frame; null until the camera delivers
    double transitionTime = 0;
    bool showInstructions = true;
    bool notMirrored = false;
    bool shown = false;            // the overlay is on: the recorder paints it into its frames
  };
  enum class Instructions { Include, Leave };

  void setCameraFrame(const QImage &frame);
  void setTransitionTime(double seconds);
  void setShowInstructions(bool show);
  void setNotMirrored(bool notMirrored);
  void setShown(bool shown);
  // The user's own choice made on the picture (a click while the instructions show).
  void toggleMirroring();
  bool notMirroring() const;
  bool isShown() const;
  State snapshot() const;

  // Paints `state` into `target`: only the camera's part of it (cameraRectAt); the rest is left
  // as it is.
  static void paint(QPainter &painter, const QRectF &target, const State &state, Instructions instructions);
  // Where the camera picture lies at a transition time: the whole target at 0, shrunk toward the
  // lower right corner to nothing at kMaxTransitionTime.
  static QRectF cameraRectAt(const QRectF &target, double transitionTime);

  // The instructions over the bottom of `target`: their text, in a font sized for the target,
  // inside a band high enough for every line as it wraps in the band's width.
  struct InstructionsLayout {
    QString text;
    QFont font;
    QRectF band;
    QRectF textArea;  // the band less its padding; the text is drawn wrapped into it
  };
  static InstructionsLayout instructionsLayout(const QRectF &target, const QFont &base);

 private:
  mutable std::mutex mMutex;
  State mState;
};

}  // namespace vesk
