#pragma once

#include "core/CaptureInfo.h"

#include <functional>

class QWidget;

namespace vesk {

// A destination's compose sheet, run by the editor before a share (Twitter and Facebook): the user
// writes the message while the capture is already being uploaded. Made by the profile
// (Profile::preflightController()); the editor keeps it until the sheet ends. GUI thread.
class SharePreflightProtocol {
 public:
  // The sheet's return codes.
  static constexpr int kConfirmed = 0;   // the tweet or share button
  static constexpr int kCancelled = 1;

  virtual ~SharePreflightProtocol() = default;
  // The sheet's window; the editor shows it window-modal on its own window.
  virtual QWidget *window() = 0;
  // Fills the sheet with the capture and starts the preparatory upload on a thread of its own.
  virtual void setCaptureInfoAndUpload(const CaptureInfo::Ptr &capture) = 0;
  // The sheet calls `didEnd` once with its return code when the user confirms or cancels.
  virtual void setSheetDidEnd(std::function<void(int returnCode)> didEnd) = 0;
};

}  // namespace vesk
