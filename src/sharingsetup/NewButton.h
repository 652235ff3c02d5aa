#pragma once

#include "widgets/VeskButton.h"

namespace vesk {

// Draws the New button: a dashed rounded outline and "New", white while a button can be added,
// light grey when the bar is full. No bezel.
class NewButtonCell : public VeskButtonCell {
 public:
  void setIsActive(bool active) { mIsActive = active; }
  void drawBezelWithFrame(QPainter &painter, const QRectF &frame,
                          const QAbstractButton &control) const override;
  QRectF drawTitle(QPainter &, const QString &, const QRectF &bounds) const override {
    return bounds;
  }

 private:
  bool mIsActive = true;
};

// The sharing setup bar's last button, which opens the editor on a new share button.
class NewButton : public VeskButton {
  Q_OBJECT
 public:
  explicit NewButton(QWidget *parent = nullptr);

  bool isActive() const { return mIsActive; }
  void setIsActive(bool active);

 private:
  bool mIsActive = true;
};

}  // namespace vesk
