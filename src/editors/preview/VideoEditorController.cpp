/*
 * Opens a movie preview in the editor frame, either for a new capture or for one reopened from the
 * history. Both factories build the controller and prepare its window, and only a truncated new
 * capture asks for the recording-limit sheet once the window is shown. sizeContentsWithFile makes
 * the player view with a poster chosen by posterForMovie, and close and the destructor stop the
 * player and take the sheet down.
 */
#include "editors/preview/VideoEditorController.h"

#include "editors/preview/MoviePlayer.h"
#include "editors/preview/RecordingLimitSheet.h"
#include "editors/preview/VideoPlayerView.h"
#include "editors/share/ShareControlController.h"
#include "history/MovieFirstFrame.h"
#include "log/HVLog.h"
#include "sharing/ProfileClass.h"

#include <QFileInfo>

namespace vesk {

std::unique_ptr<VideoEditorController> VideoEditorController::initWithCapture(const CaptureInfo::Ptr &capture,
                                                                              QPointF origin, Truncated truncated,
                                                                              ClippingEditorDelegate *delegate) {
  std::unique_ptr<VideoEditorController> editor(
      new VideoEditorController(capture, CaptureSource::NewCapture, origin, delegate));
  editor->prepareEditorWindow();
  // The sheet hangs from the shown window.
  if (truncated == Truncated::Yes)
    editor->afterShowing([shown = editor.get()] { shown->showRecordLimitSheet(); });
  return editor;
}

std::unique_ptr<VideoEditorController> VideoEditorController::initWithCaptureFromBin(const CaptureInfo::Ptr &capture,
                                                                                     ClippingEditorDelegate *delegate) {
  std::unique_ptr<VideoEditorController> editor(
      new VideoEditorController(capture, CaptureSource::History, QPointF(), delegate));
  editor->prepareEditorWindow();
  return editor;
}

VideoEditorController::VideoEditorController(const CaptureInfo::Ptr &capture, CaptureSource source, QPointF origin,
                                             ClippingEditorDelegate *delegate)
    : ClippingEditorController(capture, source, origin, delegate, QStringLiteral("VideoEditor")) {}

VideoEditorController::~VideoEditorController() {
  // The player's workers end before the window that shows their frames goes.
  if (mPlayerView) mPlayerView->player().stop();
  // This only hides the sheet; mRecordingLimitSheet is a QPointer, so it is already null if the
  // sheet deleted itself on close.
  if (mRecordingLimitSheet) mRecordingLimitSheet->hide();
}

QImage VideoEditorController::posterForMovie(const QString &moviePath, const QImage &recordThumbnail) {
  const QFileInfo movie(moviePath);
  // The thumbnail keeps the movie's folder and complete base name: "/m/clip.v2.mov" gives
  // "/m/clip.v2.tmb".
  const QString thumbnailPath = movie.path() + QLatin1Char('/') + movie.completeBaseName() + QStringLiteral(".tmb");
  if (QFileInfo::exists(thumbnailPath)) {
    QImage poster(thumbnailPath, "PNG");
    // A thumbnail file that exists but does not load as PNG falls through to the record's
    // thumbnail.
    if (!poster.isNull()) return poster;
  }
  if (!recordThumbnail.isNull()) return recordThumbnail;
  // The first frame is the last resort; when it cannot be read the result is a null QImage.
  return MovieFirstFrame::read(moviePath).value_or(QImage());
}

void VideoEditorController::sizeContentsWithFile(const QString &path, QSizeF size, double scale) {
  const QImage poster = posterForMovie(path, captureInfo()->thumbNail());
  mPlayerView = new VideoPlayerView(path, poster);
  // The view size is the content size times the scale, e.g. 640×360 at 2.0 gives 1280×720; a zero
  // size still yields a 1×1 widget.
  mPlayerView->resize((size * scale).toSize().expandedTo(QSize(1, 1)));
  connect(&mPlayerView->player(), &MoviePlayer::failed, this, [this](const QString &message) {
    HVLogWithPrefix(LogCategory::Error, "Preview of %s failed: %s", qPrintable(filepath()), qPrintable(message));
  });
  // Shown once placed in the editor window (placeContent), never as a window of its own.
}

QWidget *VideoEditorController::editorView() const { return mPlayerView; }

QString VideoEditorController::fileType() const { return QFileInfo(filepath()).suffix(); }

unsigned VideoEditorController::kindsEditorSupports() const {
  // Any capture that is not MP4 is reported as SWF.
  return captureInfo()->isMP4() ? FileTypes::MPEG4 : FileTypes::SWF;
}

void VideoEditorController::showRecordLimitSheet() {
  // Without a window the call returns before setting the flag, so a later call can still show the
  // sheet; after one showing it never shows again.
  if (mLimitSheetShown || !window()) return;
  mLimitSheetShown = true;
  mRecordingLimitSheet = new RecordingLimitSheet(window());
  mRecordingLimitSheet->setAttribute(Qt::WA_DeleteOnClose);
  // The tooltip bar stays hidden while the sheet is up and comes back when the sheet finishes,
  // whatever the result.
  if (shareControl()) shareControl()->setHiddenTooltips(true);
  connect(mRecordingLimitSheet, &QDialog::finished, this, [this] {
    if (shareControl()) shareControl()->setHiddenTooltips(false);
  });
  mRecordingLimitSheet->open();
}

void VideoEditorController::close() {
  if (mPlayerView) mPlayerView->player().stop();
  // The sheet deletes itself on close (WA_DeleteOnClose), after which the QPointer reads null.
  if (mRecordingLimitSheet) mRecordingLimitSheet->close();
  ClippingEditorController::close();
}

}  // namespace vesk
