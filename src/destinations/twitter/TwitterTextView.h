#pragma once

#include <QObject>
#include <QTextEdit>
#include <QTextObjectInterface>

namespace vesk {

class TwitterTextView;

// Draws the "Uploading..." marker in the tweet's text: a rounded box as wide as the text plus 20
// points, filled from the left as the upload goes on. GUI thread.
class VeskTextAttachmentCell : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  static constexpr int kObjectType = QTextFormat::UserObject + 1;

  explicit VeskTextAttachmentCell(TwitterTextView *parentView);
  // 0 to 1; repaints the marker.
  void setUploadProgress(float fraction);
  float uploadProgress() const { return mUploadPercentage; }

  QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
  void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                  const QTextFormat &format) override;

 private:
  TwitterTextView *mParentView;
  float mUploadPercentage = 0;
  QString mUploadingText;
};

// The tweet's text: a placeholder ("selected prefix") that the first keystroke or click removes,
// and the upload marker. Return is never inserted: it asks the sheet to post. GUI thread.
class TwitterTextView : public QTextEdit {
  Q_OBJECT
 public:
  explicit TwitterTextView(QWidget *parent = nullptr);

  // Replaces the current prefix at the start of the text with `prefix` and selects it.
  void setSelectedPrefix(const QString &prefix);

  // The marker at the end of the text, drawn by the cell.
  void appendMarker();
  bool hasMarker() const;
  // Replaces the first marker with `text`; false when there is none.
  bool replaceMarker(const QString &text);
  VeskTextAttachmentCell *cell() const { return mCell; }

 Q_SIGNALS:
  void returnPressed();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void insertFromMimeData(const QMimeData *source) override;

 private:
  void clearPrefix();

  QString mSelectedPrefix;
  VeskTextAttachmentCell *mCell;
};

}  // namespace vesk
