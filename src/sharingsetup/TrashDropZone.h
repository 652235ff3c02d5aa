#pragma once

#include <QWidget>

namespace vesk {

// The trash can of the sharing setup window: a share button dragged onto it opens the lid, and
// dropped there it is deleted (the bar asks first). GUI thread.
class TrashDropZone : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSize = 32;

  explicit TrashDropZone(QWidget *parent = nullptr);

  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  void setTrashIsClosed(bool closed);

  bool mTrashIsClosed = true;
};

}  // namespace vesk
