#pragma once

#include <QImage>
#include <QWidget>

namespace vesk {

// The detail panel's picture: the image fitted into 250 x 187 (never enlarged), centred, over a
// soft shadow. GUI thread.
class BinDetailThumb : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kMaxWidth = 250;
  static constexpr double kMaxHeight = 187;

  explicit BinDetailThumb(QWidget *parent = nullptr);
  void setImage(const QImage &image);
  QImage image() const { return mImage; }
  // Where the image goes in bounds of `size`.
  static QRectF imageRect(QSizeF image, QSizeF bounds);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QImage mImage;
};

}  // namespace vesk
