#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "history/BinItem.h"

class QFontMetricsF;
class QPainter;

namespace vesk {

// One cell of the history grid: where its item's thumbnail goes for its place in the display
// order, its selection frame and the row of buttons under it, and how it is drawn. Coordinates are
// the grid's (y down). Pure layout; drawing needs only a painter. GUI thread.
class BinItemRep {
 public:
  static constexpr double kCellWidth = 125;
  static constexpr double kCellHeight = 127;
  static constexpr double kThumbWidth = 100;  // render limits
  static constexpr double kThumbHeight = 75;
  static constexpr double kVideoBadgeRoom = 16;
  static constexpr double kButtonSize = 20;
  static constexpr double kToolHeight = 18;

  // What a point hits: the selection frame, and each of the three squares of the button row.
  struct Hit {
    bool frame = false;
    bool button1 = false;
    bool button2 = false;
    bool button3 = false;
    bool any() const { return frame || button1 || button2 || button3; }
  };

  // How the cell is drawn this time.
  struct Look {
    bool selected = false;
    bool multipleSelected = false;
    bool badgeShared = false;
    QImage thumbnail;  // null: the no-thumbnail art
    QImage videoBadge;
    QImage sharedBadge;
    QImage viewButton, shareButton, deleteButton;
    QFont infoFont;
  };

  BinItemRep(int index, BinItem::Ptr item, int columns, QSizeF imageSize);

  const BinItem::Ptr &binItem() const { return mItem; }
  int index() const { return mIndex; }
  // Stores the place and lays the cell out for it.
  void setIndex(int index, int columns);
  // Lays the cell out again for an image of this size (a thumbnail that loaded meanwhile).
  void setImageSize(QSizeF imageSize, int columns);
  QSizeF imageSize() const { return mImageSize; }

  int column() const { return mColumn; }
  int row() const { return mRow; }
  QPointF thumbnailCenter() const { return mCenter; }
  // 120 x 105 around the thumbnail and its info line.
  QRectF selectionFrame() const { return mSelectionFrame; }
  // The selection frame with the button row below it: what a change of the cell repaints.
  QRectF dirtyRect() const;
  // The i-th square (0..2) of the button row.
  QRectF buttonRect(int i) const;
  Hit hitTest(QPointF point) const;

  void draw(QPainter &painter, const Look &look) const;

  // The size a thumbnail of `image` (with film-strip room for a video) is drawn at, within
  // 100 x 75. An image with no width or height draws as the no-thumbnail art.
  static QSizeF renderSizeFor(QSizeF image, bool video);
  // The size of the no-thumbnail art.
  static QSizeF noThumbSize();
  // Byte counts as the cells show them: "0", "999B", " 1K", " 3G".
  static QString terseSizeStringFor(qint64 bytes);
  // The name with a trailing blank, shortened from the end with an ellipsis until it fits `width`;
  // a one-character name is never shortened.
  static QString shortenedName(const QString &name, const QFontMetricsF &metrics, double width);
  // What the cell calls its item: the title, else the media file's name.
  static QString displayName(const BinItem &item);

 private:
  void calculatePosition(int columns);
  void drawSelectedFrame(QPainter &painter, const Look &look) const;
  void drawInfo(QPainter &painter, const Look &look, const QColor &colour) const;

  BinItem::Ptr mItem;
  int mIndex = 0;
  QSizeF mImageSize;
  int mColumn = 0;
  int mRow = 0;
  QPointF mCenter;
  QRectF mDestination;
  QRectF mSelectionFrame;
};

}  // namespace vesk
