#pragma once

#include <memory>

#include "capture/CaptureControlProtocol.h"

namespace vesk {

class CaptureControl;
class EditorHost;
class LauncherLink;
struct RoadServices;

// The capture road: the capture control names its files in the history's "New Captures" through
// this road, and hands back each capture, which opens in a new editor; a capture that is not kept
// gives its name back to the history. Every capture's end brings back the launcher that stepped
// aside for it. GUI thread.
class CaptureRoad : public CaptureControlProtocol, public CaptureFileNamer {
 public:
  CaptureRoad(RoadServices &services, EditorHost &editors, LauncherLink &launcher);
  ~CaptureRoad() override;

  // At the set-up, once the history is there; the control lives as long as the road.
  void createCaptureControl();
  CaptureControl *captureControl() const { return mCaptureControl.get(); }
  bool regionSelectorShowing() const;
  bool currentlyRecording() const;

  // CaptureControlProtocol.
  void captureFinished(const CaptureResult &result) override;

  // CaptureFileNamer: the history's names.
  std::expected<QString, CaptureError> imageFilePath() override;
  std::expected<QString, CaptureError> videoFilePath(const QString &format) override;

 private:
  void imageCaptured(const CaptureResult &result);
  void videoCaptured(const CaptureResult &result);
  // Gives a name the history handed out back to it.
  void release(const QString &path);

  RoadServices &mServices;
  EditorHost &mEditors;
  LauncherLink &mLauncher;
  std::unique_ptr<CaptureControl> mCaptureControl;
};

}  // namespace vesk
