#pragma once

#include <QCloseEvent>
#include <QDialog>
#include <functional>
#include <utility>

namespace vesk {

// The window of a compose sheet (tweet, wall post): Escape and the window's close button ask for
// the sheet's Cancel instead of closing, since a cancel first removes what the sheet uploaded and
// the sheet decides when its window goes. The program's own close (a quit closes every window, and
// a window that stays open stops the quit) closes it: the sheet removes its upload as it goes.
// GUI thread.
class ComposeSheetWindow : public QDialog {
 public:
  explicit ComposeSheetWindow(std::function<void()> cancel) : mCancel(std::move(cancel)) {}

  void reject() override {
    if (mCancel) mCancel();
  }

 protected:
  void closeEvent(QCloseEvent *event) override {
    if (event->spontaneous()) {
      QDialog::closeEvent(event);
      return;
    }
    event->accept();
  }

 private:
  std::function<void()> mCancel;
};

}  // namespace vesk
