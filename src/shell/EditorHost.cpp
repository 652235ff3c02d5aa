// The open editors: opening them on new and history captures, and their endings (shared, closed
// without sharing, handed to Framix).
#include "shell/EditorHost.h"

#include <QImageReader>
#include <algorithm>

#include "log/HVLog.h"
#include "core/Localization.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/controller/ImageEditorController.h"
#include "editors/frame/FramixApplication.h"
#include "editors/preview/VideoEditorController.h"
#include "history/Bin.h"
#include "sharing/ShareMonitorPresenter.h"
#include "shell/FramixHandOver.h"
#include "shell/upsell/FramixUpsellController.h"
#include "shell/upsell/UpsellContent.h"
#include "shell/RoadServices.h"
#include "shell/ShareRoad.h"
#include "shell/VeskApplication.h"
#include "toasts/VeskToast.h"
#include "toasts/VeskToastManager.h"

namespace vesk {

EditorHost::EditorHost(RoadServices &services, ShareRoad &share)
    : mServices(services), mShare(share) {}

EditorHost::~EditorHost() { closeAll(); }

void EditorHost::closeAll() {
  keepTitlesOfNewCaptures();
  mClippingEditors.clear();
}

void EditorHost::keepTitlesOfNewCaptures() {
  QMap<QString, QString> titles;
  for (const auto &editor : mClippingEditors) {
    if (!editor->isFromHistory()) titles.insert(editor->filepath(), editor->chosenTitle());
  }
  if (!titles.isEmpty() && mServices.bin) mServices.bin->noteTitlesOfNewCaptures(titles);
}

void EditorHost::keepTitleOfNewCapture(const QString &filePath, const QString &title) {
  if (mServices.bin) mServices.bin->noteTitlesOfNewCaptures({{filePath, title}});
}

bool EditorHost::imageOpens(const QString &path) {
  // Only the header is read here; the editor decodes the pixels. An image the program's readers
  // refuse would open as an empty canvas, and sharing that canvas would replace the capture.
  QImageReader reader(path);
  const QSize pixels = reader.size();
  const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
  const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
  QString why;
  if (!reader.canRead() || pixels.isEmpty()) {
    why = reader.errorString();
  } else if (limit > 0 && bytes > limit) {
    why = QStringLiteral("%1 x %2 pixels is more than this program opens")
              .arg(pixels.width())
              .arg(pixels.height());
  } else {
    return true;
  }
  HVLogWithPrefix(LogCategory::Error, "OrvaneController: %s cannot be opened in the editor: %s",
                  qPrintable(path), qPrintable(why));
  mServices.presenter().showAlertMessage(
      localizedString("Your capture could not be opened in the editor. Its file is kept as it is.",
                      "Vesk") +
          QStringLiteral("\n\n") + path + QStringLiteral(": ") + why,
      localizedString("Capture Not Opened", "Vesk"));
  return false;
}

void EditorHost::openImageInEditor(const QString &path, QSizeF size, QPointF origin,
                                   const QImage &image) {
  // A capture that comes with its pixels is not read from its file.
  if (image.isNull() && !imageOpens(path)) return;
  auto capture = CaptureInfo::create();
  capture->setFilePath(path);
  capture->setSize(size);
  addEditor(ImageEditorController::initWithCapture(capture, origin, this, image));
}

void EditorHost::openVideoInEditor(const QString &path, bool truncated, QSizeF size, QPointF origin,
                                   const QImage &thumbnail) {
  auto capture = CaptureInfo::create();
  capture->setFilePath(path);
  capture->setSize(size);
  capture->setThumbNail(thumbnail);
  addEditor(VideoEditorController::initWithCapture(
      capture, origin,
      truncated ? VideoEditorController::Truncated::Yes : VideoEditorController::Truncated::No,
      this));
}

void EditorHost::openBinImageInEditor(const CaptureInfo::Ptr &capture) {
  VeskToastManager::sharedManager().closeCurrentToast();
  if (capture && imageOpens(capture->filePath()))
    addEditor(ImageEditorController::initWithCaptureFromBin(capture, this));
}

void EditorHost::openBinVideoInEditor(const CaptureInfo::Ptr &capture) {
  VeskToastManager::sharedManager().closeCurrentToast();
  if (capture) addEditor(VideoEditorController::initWithCaptureFromBin(capture, this));
}

void EditorHost::addEditor(std::unique_ptr<ClippingEditorController> editor) {
  if (editor) mClippingEditors.push_back(std::move(editor));
}

void EditorHost::releaseEditor(ClippingEditorController *editor) {
  const auto it = std::find_if(mClippingEditors.begin(), mClippingEditors.end(),
                               [editor](const auto &open) { return open.get() == editor; });
  if (it == mClippingEditors.end()) return;
  ClippingEditorController *closing = it->release();
  mClippingEditors.erase(it);
  closing->close();
  // The editor's own click is still on the stack; it goes once that has returned.
  closing->deleteLater();
}

void EditorHost::shareCapture(const CaptureInfo::Ptr &capture, const QString &profileGUID,
                              bool isDirty, ClippingEditorController *sender) {
  if (!capture) return;
  const QSizeF size = capture->size();
  HVLogWithPrefix(LogCategory::UI,
                  "OrvaneController: shareClippingTo:\"%s\" (%s) thumb:%x (%2.1f,%2.1f)",
                  qPrintable(capture->filePath()), isDirty ? "dirty" : "unchanged",
                  unsigned(capture->thumbNail().cacheKey()), size.width(), size.height());
  const CaptureInfo::Ptr record = capture;  // kept alive for this call
  record->setIsDirty(isDirty);
  // A new or changed capture is shared only once it is safely in the history: when it cannot be
  // added the user is told, and the editor stays open with its file.
  if (isDirty && !mShare.addCaptureToHistory(record, profileGUID)) {
    return;
  }
  // Shared from the keyboard: the keys go on to the upload window, the one place the keyboard can
  // stop the upload from once the editor has gone.
  const auto keysFollow = VeskApplication::lastPressWasAKey() ? ShareRoad::KeysFollow::Yes
                                                              : ShareRoad::KeysFollow::No;
  releaseEditor(sender);
  mShare.share(record, keysFollow);
}

void EditorHost::editorDoneWithFilePath(const QString &filePath, ClippingEditorController *sender) {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: editorDoneWithFilePath \"%s\"",
                  qPrintable(filePath));
  releaseEditor(sender);
  // The history is waited for, but a cancelled capture goes from New Captures even when the history
  // is unavailable (its folder cannot be made): only history items are kept.
  (void)mServices.bin->historyIsAvailable();
  mServices.bin->editFinished(filePath);
}

ProfileManager &EditorHost::profileManager() { return *mServices.profileManager; }

void EditorHost::displayToastWithTitle(const QString &title, const QString &description) {
  VeskToast::displayToastWithTitle(title, description, {}, {}, VeskToast::AutoHideControl::Hidden,
                                   mServices.toastAnchor());
}

bool EditorHost::needsUpdate() const { return mServices.needsUpdate(); }

bool EditorHost::framixIsInstalled() const { return FramixApplication::isInstalled(); }

std::optional<QRectF> EditorHost::launcherFrame() const {
  return mServices.launcherFrame ? mServices.launcherFrame() : std::nullopt;
}

bool EditorHost::openCaptureInFramix(const CaptureInfo::Ptr &capture,
                                     ClippingEditorController *sender) {
  const QString entry = FramixApplication::desktopEntryPath();
  if (!capture) return false;
  if (entry.isEmpty()) {
    // Without Framix the button offers it.
    HVLogWithPrefix(LogCategory::UI, "OrvaneController: Framix is not installed; showing the upsell");
    if (const auto content = UpsellContent::contentFromURL(UpsellContent::defaultContentURL())) {
      FramixUpsellController::runModalWindowWithUpsellContent(*content);
    }
    return false;
  }
  // A copy goes to Framix: a history item keeps its file, and a failed open leaves the editor as
  // it was.
  const auto opened = FramixHandOver::openCapture(*capture, entry);
  if (!opened) {
    HVLogWithPrefix(LogCategory::Error, "OrvaneController: Framix did not take %s: %s",
                    qPrintable(capture->filePath()), qPrintable(opened.error().text));
    mServices.presenter().showAlertMessage(
        localizedString(
            "Your capture could not be opened in Framix. It is still open in the editor.", "Vesk") +
            QStringLiteral("\n\n") + opened.error().text,
        localizedString("Framix", "Vesk"));
    return false;
  }
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: opened %s in Framix", qPrintable(*opened));
  const QString handedOver = capture->filePath();
  releaseEditor(sender);
  // A new capture's own file is no longer needed; a history item's stays with its item.
  if (mServices.bin->historyIsAvailable()) mServices.bin->editFinished(handedOver);
  return true;
}

}  // namespace vesk
