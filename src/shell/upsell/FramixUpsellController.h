#pragma once

#include <QDialog>
#include <QImage>
#include <functional>

#include "shell/upsell/UpsellContent.h"

class QPushButton;

namespace vesk {

// The window that offers the editing application Framix when it is not installed: the content's
// picture (a button, "Learn more"), its title, the primary button, the optional other button and
// the cancel button. The picture, primary and other buttons open their redirect target and close
// the window; cancel closes it. GUI thread.
class FramixUpsellController : public QDialog {
  Q_OBJECT
 public:
  using UrlOpener = std::function<bool(const QUrl &url)>;

  // Runs the window modally when the content is complete and its picture loads; false when no
  // window was shown. Without an opener, links go to the desktop's browser.
  static bool runModalWindowWithUpsellContent(const UpsellContent &content, UrlOpener opener = {});

  FramixUpsellController(const UpsellContent &content, const QImage &dialogImage, UrlOpener opener);

  QPushButton *imageButton() const { return mImageButton; }
  QPushButton *primaryButton() const { return mPrimaryButton; }
  QPushButton *otherButton() const { return mOtherButton; }
  QPushButton *cancelButton() const { return mCancelButton; }

 private:
  void openAndClose(const QUrl &target);

  UpsellContent mContent;
  UrlOpener mOpener;
  QPushButton *mImageButton = nullptr;
  QPushButton *mPrimaryButton = nullptr;
  QPushButton *mOtherButton = nullptr;
  QPushButton *mCancelButton = nullptr;
};

}  // namespace vesk
