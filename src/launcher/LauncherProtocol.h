#pragma once

namespace vesk {

// What the launcher (the docked sun or its status-bar menu) asks of the application controller.
// GUI thread.
class LauncherProtocol {
 public:
  virtual ~LauncherProtocol() = default;
  // The capture ball or the "Capture" menu item: start a capture.
  virtual void selectionShouldShow() = 0;
  // The history ball or menu item.
  virtual void binShouldShow() = 0;
  // The more ball or menu item.
  virtual void moreballShouldShow() = 0;
  // The update item of the status menu (shown only when the controller lets it).
  virtual void userCheckForUpdate() {}
  // Once, when the launcher is first shown (the splash has ended, or the status-bar form is up).
  virtual void splashHasFinished() = 0;
};

}  // namespace vesk
