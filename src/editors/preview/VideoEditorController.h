#pragma once

#include "editors/frame/ClippingEditorController.h"
#include "editors/preview/RecordingLimitSheet.h"
#include "editors/preview/VideoPlayerView.h"

#include <QImage>
#include <QPointer>
#include <memory>

namespace vesk {

// The preview of a recorded movie (SWF or MPEG-4) in the editor frame: our own player shows the
// movie's poster until Play, then plays picture and sound; nothing is edited, the share buttons
// share the movie file. After a recording stopped at its time limit a sheet says so, once.
// GUI thread only.
class VideoEditorController final : public ClippingEditorController {
  Q_OBJECT
 public:
  enum class Truncated { No, Yes };

  // A new recording, shown where it was recorded (`origin`, y-up global coordinates). Its poster is the
  // capture's thumbnail.
  static std::unique_ptr<VideoEditorController> initWithCapture(const CaptureInfo::Ptr &capture, QPointF origin,
                                                                Truncated truncated,
                                                                ClippingEditorDelegate *delegate);
  // A movie reopened from the history: the poster is the history's thumbnail beside the movie.
  static std::unique_ptr<VideoEditorController> initWithCaptureFromBin(const CaptureInfo::Ptr &capture,
                                                                       ClippingEditorDelegate *delegate);
  ~VideoEditorController() override;

  VideoPlayerView *playerView() const { return mPlayerView; }
  RecordingLimitSheet *recordingLimitSheet() const { return mRecordingLimitSheet; }
  void showRecordLimitSheet();

  // ClippingEditorController
  QWidget *editorView() const override;
  QString fileType() const override;
  unsigned kindsEditorSupports() const override;
  void close() override;

  // The poster for a movie: the history's thumbnail beside it (same name, extension "tmb"), else
  // the record's thumbnail, else the movie's first frame; an empty image when none can be had.
  static QImage posterForMovie(const QString &moviePath, const QImage &recordThumbnail);

 protected:
  void sizeContentsWithFile(const QString &path, QSizeF size, double scale) override;

 private:
  VideoEditorController(const CaptureInfo::Ptr &capture, CaptureSource source, QPointF origin,
                        ClippingEditorDelegate *delegate);

  QPointer<VideoPlayerView> mPlayerView;   // owned by the editor window once placed
  QPointer<RecordingLimitSheet> mRecordingLimitSheet;
  bool mLimitSheetShown = false;
};

}  // namespace vesk
