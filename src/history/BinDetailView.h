#pragma once

#include <QWidget>

#include "history/BinItem.h"

class QLabel;

namespace vesk {

class BinDetailThumb;

// The history's detail panel: a floating dark rounded panel with an item's small thumbnail, name,
// kind, size, date, pixel size and where it was shared. GUI thread.
class BinDetailView : public QWidget {
  Q_OBJECT
 public:
  explicit BinDetailView(QWidget *parent = nullptr);

  // Fills the panel from the item; with `showFileName` (Alt held) the name is the media file's.
  // `thumbnail`: the small thumbnail when the caller has it, else the item's loaded one.
  void setItem(BinItem &item, bool showFileName = false, const QImage &thumbnail = {});
  // Byte counts as the panel shows them: "0", "999 B", "1.23 KB", "3.00 GB".
  static QString sizeStringFor(qint64 bytes);
  // "Image", "SWF Video", "MPEG-4 Video", "QuickTime Video", else "---".
  static QString kindStringFor(CaptureInfo::ItemType type);

  QString nameText() const;
  QString kindText() const;
  QString sizeText() const;
  QString dimensionsText() const;
  QString sharedText() const;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  // Without a compositing manager its clear corners would show as black: it is clipped to the
  // rounded panel instead.
  void clipToPanel();

  BinDetailThumb *mThumb;
  QLabel *mName;
  QLabel *mKind;
  QLabel *mSize;
  QLabel *mDate;
  QLabel *mDimensions;
  QLabel *mShared;
};

}  // namespace vesk
