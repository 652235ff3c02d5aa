#pragma once

namespace vesk {

// What the updater asks of the application controller before it shows one of its windows: while
// any answer is true it puts the window off and asks again later. Called on the GUI thread.
class UpdateResponseProtocol {
 public:
  virtual ~UpdateResponseProtocol() = default;
  // The region selector is up (a capture is being chosen).
  virtual bool regionSelectorShowing() const = 0;
  // At least one editor window is open.
  virtual bool editorsAreOpen() const = 0;
  // Frames are being recorded.
  virtual bool currentlyRecording() const = 0;
};

}  // namespace vesk
