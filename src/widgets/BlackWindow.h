#pragma once

#include "widgets/BorderlessWindow.h"

namespace vesk {

class StretchedImageView;

// A transparent borderless window whose look is the nine-slice "blackback" art (10-point slices).
// Content goes on top of frameView().
class BlackWindow : public BorderlessWindow {
  Q_OBJECT
 public:
  explicit BlackWindow(const QRectF &contentRect = {},
                       const QString &windowName = QStringLiteral("BlackWindow"),
                       QWidget *parent = nullptr);

  StretchedImageView *frameView() const { return mFrameView; }

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  StretchedImageView *mFrameView = nullptr;
};

}  // namespace vesk
