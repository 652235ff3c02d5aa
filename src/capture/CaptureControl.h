#pragma once

#include "capture/CaptureControlProtocol.h"
#include "capture/CaptureSelectorController.h"
#include "capture/OrvaneRegionSelector.h"

#include <QByteArray>
#include <QObject>
#include <QVariantAnimation>

#include <expected>
#include <memory>
#include <optional>

namespace vesk {

// Runs a capture from the hot key to the chosen region: freezes the displays, runs the region
// selector, shows the capture-type panel beside a released selection, keeps the region cropped
// from the frozen displays as PNG data and reports every outcome to the application controller
// through CaptureControlProtocol. One for the life of the program. GUI thread only.
class CaptureControl : public QObject, public OrvaneRegionSelectorProtocol, public CaptureSelectorProtocol {
  Q_OBJECT
 public:
  explicit CaptureControl(CaptureControlProtocol &parent, QObject *owner = nullptr);
  ~CaptureControl() override;

  // Starts a capture; nothing while one is already running.
  void doCapture();
  // Crops the frozen displays to `rect` and keeps the PNG data.
  void captureImageFromScreenImagesArray(const QRectF &rect);
  // Writes the kept PNG data to `path` atomically; an error (and no file) when there is nothing to
  // write or the write fails.
  std::expected<void, QString> saveCurrentImageToFile(const QString &path);
  bool hasCurrentImage() const { return mCurrentPNGData.has_value(); }

  bool isCapturingVideo() const { return false; }
  bool regionSelectorShowing() const { return mRegionSelectorShowing; }

  OrvaneRegionSelector &regionSelector() { return *mRegionSelector; }
  CaptureSelectorController &captureSelector() { return *mCaptureSelectorController; }

  // Region selector.
  void regionSelected(const QRectF &rect) override;
  void regionCanceled() override;
  bool webcamOn() override { return false; }
  // Every selection computed while the mouse is down passes here: the panel steps aside.
  QRectF selectionWillChange(const QRectF &proposed);

  // Capture-type panel.
  void captureSelectorImage() override;
  void captureSelectorVideo() override;
  void captureSelectorRedo() override;
  void captureSelectorCancel() override;
  bool selectionSpansDisplays() override;
  bool canUseWebcam(bool report) override;

 private:
  void chooseCaptureType(const QRectF &rect);
  void userWantsToCaptureImage();
  void redoSelecting();
  void userCancelledSelection();
  void endSelectionMode();
  void fade(double from, double to);
  void setWindowsAlpha(double alpha);

  CaptureControlProtocol &mParent;
  std::unique_ptr<OrvaneRegionSelector> mRegionSelector;
  std::unique_ptr<CaptureSelectorController> mCaptureSelectorController;
  QVariantAnimation mFade;
  std::optional<QByteArray> mCurrentPNGData;
  bool mRegionSelectorShowing = false;
};

}  // namespace vesk
