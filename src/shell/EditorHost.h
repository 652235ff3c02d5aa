#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <memory>
#include <vector>

#include "core/CaptureInfo.h"
#include "editors/frame/ClippingEditorDelegate.h"

namespace vesk {

class ClippingEditorController;
class ShareRoad;
struct RoadServices;

// The open editors: opens an editor on a new capture or a history capture, and ends each the way
// the user chose: shared (through the share road), closed without sharing, or handed to Framix.
// GUI thread.
class EditorHost : public ClippingEditorDelegate {
 public:
  // `share` is only called on a user's action, so it may be made after the host.
  EditorHost(RoadServices &services, ShareRoad &share);
  ~EditorHost() override;

  // A new image capture in a new image editor; `origin` is where it was on screen (y-up global
  // coordinates). `image`, when given, is the file's pixels, which the editor then need not read.
  void openImageInEditor(const QString &path, QSizeF size, QPointF origin, const QImage &image = {});
  // A finished recording in the video preview editor.
  void openVideoInEditor(const QString &path, bool truncated, QSizeF size, QPointF origin,
                         const QImage &thumbnail);
  // History captures reopened.
  void openBinImageInEditor(const CaptureInfo::Ptr &capture);
  void openBinVideoInEditor(const CaptureInfo::Ptr &capture);
  // The open editors, in opening order.
  const std::vector<std::unique_ptr<ClippingEditorController>> &clippingEditors() const {
    return mClippingEditors;
  }
  bool editorsAreOpen() const { return !mClippingEditors.empty(); }
  // Closes every editor (the application is quitting); the titles of their new captures are kept
  // for the next start, which adds the captures to the history.
  void closeAll();
  // Notes the titles of the new captures open in editors for the next start, as closeAll() does:
  // for an ending that closes nothing (the X server gone).
  void keepTitlesOfNewCaptures();

  // ClippingEditorDelegate.
  void shareCapture(const CaptureInfo::Ptr &capture, const QString &profileGUID, bool isDirty,
                    ClippingEditorController *sender) override;
  void editorDoneWithFilePath(const QString &filePath, ClippingEditorController *sender) override;
  ProfileManager &profileManager() override;
  void displayToastWithTitle(const QString &title, const QString &description) override;
  void keepTitleOfNewCapture(const QString &filePath, const QString &title) override;
  bool needsUpdate() const override;
  bool framixIsInstalled() const override;
  std::optional<QRectF> launcherFrame() const override;
  bool openCaptureInFramix(const CaptureInfo::Ptr &capture,
                           ClippingEditorController *sender) override;

 private:
  // True when the image at `path` can be read whole; otherwise the user is told and nothing opens.
  bool imageOpens(const QString &path);
  void addEditor(std::unique_ptr<ClippingEditorController> editor);
  // Takes the editor out of the list and lets it go once its own call has returned.
  void releaseEditor(ClippingEditorController *editor);

  RoadServices &mServices;
  ShareRoad &mShare;
  std::vector<std::unique_ptr<ClippingEditorController>> mClippingEditors;
};

}  // namespace vesk
