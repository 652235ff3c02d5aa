#pragma once

#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "launcher/UploadStatusModel.h"

class QAbstractButton;

namespace vesk {

class BorderlessWindow;

// The small window beside the launcher that shows what is being uploaded where: the destination,
// a progress bar over all running uploads, the bytes sent of the total (or a status message) and a
// cancel button. It shows itself on news, lingers and hides by itself; the launcher places it and
// forwards the share monitor's calls. It floats over the other windows without taking the focus,
// unless told to take the keys (takeTheKeys): then Return or Space presses the cancel button, which
// shows a focus ring, and Escape puts the window away. The view owns its window. GUI thread.
class UploadStatusView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRefreshIntervalMs = 50;
  // The cancel button's hot rectangle (view coordinates, y up from the bottom-left corner): the
  // whole round icon centred at (267, 28), not only the cross inside it.
  static constexpr QRectF kCancelRect{259, 20, 16, 16};

  // `clock` for the linger times (seconds); `pointer` the pointer in y-up global coordinates.
  explicit UploadStatusView(UploadStatusModel::Clock clock = {}, std::function<QPointF()> pointer = {});
  ~UploadStatusView() override;

  // The launcher: receiver of the cancel button (it asks the user before anything stops).
  void setCancelTarget(std::function<void()> cancelUploads) { mCancelUploads = std::move(cancelUploads); }
  // Centres the window on `location` (y-up global coordinates).
  void setLocation(QPointF location);
  void showProgressWindow(bool show);
  void setLingering(double seconds);

  void registerUploadProgress(qint64 uploadId, const QString &destinationName);
  void updateProgressFor(qint64 uploadId, qint64 bytes, qint64 total);
  void displayMessage(const QString &message);
  void unRegisterUploadProgress(qint64 uploadId);
  void allUploadsCancelled();
  // The window takes the keyboard focus, on its cancel button: now, or when it next shows.
  void takeTheKeys();

  // The refresh tick (every 50 ms while shown): cancel-button hover and the linger time.
  void updateProgressView();

  const UploadStatusModel &model() const { return mModel; }
  BorderlessWindow *window() const { return mWindow.get(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // Brings the window in line with the model's wish to show.
  void syncWindow();
  void refreshTexts();

  UploadStatusModel mModel;
  std::function<QPointF()> mPointer;
  std::function<void()> mCancelUploads;
  std::unique_ptr<BorderlessWindow> mWindow;
  QAbstractButton *mCancelButton = nullptr;   // for assistive tools; drawn by the view
  QTimer mTimer;
  QPointF mWindowLocation{-1e9, -1e9};
  bool mIsOverCancelButton = false;
  bool mTakeTheKeysWhenShown = false;
};

}  // namespace vesk
