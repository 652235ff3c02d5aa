#pragma once

#include <QAbstractButton>
#include <QImage>

namespace vesk {

// One destination in the button editor's type row: the destination's icon above its name on
// white, no bezel, darkened while it is the destination shown. Checkable, so assistive tools see a
// toggle button named after the destination. GUI thread.
class BevellessButtonCell : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 54;

  BevellessButtonCell(const QString &title, const QImage &image, QWidget *parent = nullptr);

  // The highlight follows the checked state.
  bool shouldBeHighlighted() const { return isChecked(); }
  void setShouldBeHighlighted(bool highlighted) { setChecked(highlighted); }

  QSize sizeHint() const override { return {kWidth, kHeight}; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QImage mImage;
};

}  // namespace vesk
