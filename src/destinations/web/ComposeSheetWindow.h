#pragma once

#include <QDialog>
#include <functional>
#include <utility>

namespace vesk {

// The window of a compose sheet (tweet, wall post): Escape and the window's close button ask for
// the sheet's Cancel instead of closing, since a cancel first removes what the sheet uploaded and
// the sheet decides when its window goes. GUI thread.
class ComposeSheetWindow : public QDialog {
 public:
  explicit ComposeSheetWindow(std::function<void()> cancel) : mCancel(std::move(cancel)) {}

  void reject() override {
    if (mCancel) mCancel();
  }

 private:
  std::function<void()> mCancel;
};

}  // namespace vesk
