#pragma once

#include "core/CaptureInfo.h"

#include <QRectF>
#include <QString>
#include <optional>

namespace vesk {

class ClippingEditorController;
class ProfileManager;

// What an editor asks of the application controller, which opens editors, closes them and carries
// their captures on to the history and the share manager. Called on the GUI thread.
class ClippingEditorDelegate {
 public:
  virtual ~ClippingEditorDelegate() = default;

  // The user pressed a share button and the capture is saved: the controller closes the editor,
  // stores the profile's settings in the record, adds a new or changed capture (`isDirty`) to the
  // history and shares it. `sender` may be destroyed by this call.
  virtual void shareCapture(const CaptureInfo::Ptr &capture, const QString &profileGUID,
                            bool isDirty, ClippingEditorController *sender) = 0;
  // The user closed the editor without sharing: the controller closes it and deletes a capture
  // file that was never shared. `sender` may be destroyed by this call.
  virtual void editorDoneWithFilePath(const QString &filePath, ClippingEditorController *sender) = 0;
  // A compose sheet opens on a new capture (not yet in the history) titled `title`: should the
  // program end before the sheet does, the capture joins the history under that title.
  virtual void keepTitleOfNewCapture(const QString &filePath, const QString &title) {}
  // The store the share buttons' profiles come from.
  virtual ProfileManager &profileManager() = 0;
  // A toast beside the launcher (title, description; no link, no auto-hide control).
  virtual void displayToastWithTitle(const QString &title, const QString &description) = 0;
  // An overdue update blocks sharing; the editor then skips a destination's compose sheet and
  // lets the controller refuse the share.
  virtual bool needsUpdate() const { return false; }
  // Where the docked launcher lies (y-up global coordinates), which an editor keeps clear of;
  // nothing when it is in the system tray.
  virtual std::optional<QRectF> launcherFrame() const { return std::nullopt; }
  // Whether the editing application Framix is installed (its button is shown only then).
  virtual bool framixIsInstalled() const { return false; }
  // Hands the capture to Framix; true when Framix took it, and then the controller has closed the
  // editor. `sender` may be destroyed by this call.
  virtual bool openCaptureInFramix(const CaptureInfo::Ptr &capture, ClippingEditorController *sender) {
    return false;
  }
};

}  // namespace vesk
