#pragma once

#include <QDialog>
#include <QImage>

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
  // Runs the window modally when the content is complete and its picture loads; false when no
  // window was shown. Links go to the user's browser (DesktopLinks).
  static bool runModalWindowWithUpsellContent(const UpsellContent &content);

  FramixUpsellController(const UpsellContent &content, const QImage &dialogImage);

  QPushButton *imageButton() const { return mImageButton; }
  QPushButton *primaryButton() const { return mPrimaryButton; }
  QPushButton *otherButton() const { return mOtherButton; }
  QPushButton *cancelButton() const { return mCancelButton; }

 private:
  void openAndClose(const QUrl &target);

  UpsellContent mContent;
  QPushButton *mImageButton = nullptr;
  QPushButton *mPrimaryButton = nullptr;
  QPushButton *mOtherButton = nullptr;
  QPushButton *mCancelButton = nullptr;
};

}  // namespace vesk
