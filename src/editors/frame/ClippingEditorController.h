#pragma once

#include "core/CaptureInfo.h"
#include "editors/EditorError.h"
#include "editors/frame/DiscardQuestion.h"
#include "editors/frame/EditorWindowLayout.h"
#include "editors/frame/PreviewWindow.h"
#include "editors/share/ShareControlDelegate.h"
#include "widgets/BackingStoreWarmUp.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QMessageBox;
class QWidget;

namespace vesk {

class BorderlessWindow;
class ClippingEditorDelegate;
class HVNScrollView;
class HVNShadowView;
class ProfileManager;
class ShareControlController;
class SharePreflightProtocol;
class WindowFocusChain;

// The frame every editor shares: the borderless window sized and placed for the capture, the title
// field above the content, the share control's button row at its lower edge, and the share flow
// that saves the capture, checks that its file still exists, fills in the record, runs a
// destination's compose sheet when it has one and hands the capture to the application controller.
//
// A capture reopened from the history is edited on a copy of its record: the history item keeps
// its record until a share is handed over, so a cancelled sheet or a failed save never leaves it
// pointing at a temporary file. An unchanged history capture shared with its own profile hands the
// history's record over, with the new title and share location merged in.
//
// The keyboard reaches all of it: Tab goes from the window's controls on through the side panel's
// (the image editor's tools) and the share buttons back to the title, and Escape in any of these
// windows (after ending an edit in place, such as a text being typed) closes the editor as the
// user's close does (Ctrl+W, the window manager's): as Cancel does, once the user has said so where
// something would be lost (DiscardQuestion). The Cancel button itself asks nothing.
//
// GUI thread only. The delegate may destroy the editor from within shareCapture() or
// editorDoneWithFilePath(); nothing runs after those calls.
class ClippingEditorController : public QObject, public ShareControlDelegate {
  Q_OBJECT
 public:
  enum class CaptureSource { NewCapture, History };
  // Shows why a share stopped (title, message) as an alert on the editor window.
  using AlertPresenter = std::function<void(QWidget *window, const QString &title, const QString &message)>;

  ~ClippingEditorController() override;

  // The record being edited (a copy for a history capture).
  CaptureInfo::Ptr captureInfo() const { return mCaptureInfo; }
  QString filepath() const;
  QString title() const;
  QSizeF size() const;
  // New, changed content, or a title that differs from the capture's.
  virtual bool dirty() const;
  QString cachedTitle() const { return mCachedTitle; }
  // The title the capture is shared under: the title field's, trimmed, or the one it opened with
  // when that leaves nothing.
  QString chosenTitle() const;
  void setDelegate(ClippingEditorDelegate *delegate) { mDelegate = delegate; }
  bool isFromHistory() const { return mSource == CaptureSource::History; }

  PreviewWindow *window() const { return mWindow; }
  QLineEdit *titleField() const { return mTitleField; }
  ShareControlController *shareControl() const { return mShareControl.get(); }
  const EditorWindowLayout &windowLayout() const { return mLayout; }

  // What the editor shows and how it saves (overridden by each editor).
  virtual QWidget *editorView() const { return nullptr; }
  virtual QString fileType() const { return {}; }
  unsigned kindsEditorSupports() const override { return 0; }
  virtual double minContentHeight() const { return EditorWindowLayout::kBaseMinContentHeight; }
  virtual double minContentWidth() const;
  // The width of a panel that slides out of the window's left edge (none here).
  virtual double leftPanelWidth() const { return 0; }
  // That panel's window, which Tab passes through after the editor window (none here).
  virtual BorderlessWindow *leftPanelWindow() const { return nullptr; }
  // Hides the editor's windows; the application controller calls it when it is done.
  virtual void close();
  // Writes the capture to `path`: here a copy of the file the editor opened (nothing to do for
  // that file's own path).
  virtual std::expected<void, EditorError> saveToPath(const QString &path);

  // ShareControlDelegate
  void shareClickedWithProfileGUID(const QString &profileGUID, const QString &buttonName) override;
  void cancelShareClicked() override;
  void adjustViewAfterResizingShareControl(double delta) override;

  void setAlertPresenter(AlertPresenter presenter) { mAlertPresenter = std::move(presenter); }

 protected:
  // `requestedOrigin`: where a new capture was on screen (y-up global coordinates); `windowName` names
  // the window ("ImageEditor", "VideoEditor"). The subclass calls prepareEditorWindow() last.
  ClippingEditorController(CaptureInfo::Ptr capture, CaptureSource source, QPointF requestedOrigin,
                           ClippingEditorDelegate *delegate, const QString &windowName);

  // Builds the windows for the capture and shows them over the next turns of the event loop, once
  // a large window's drawing memory is ready too (see BackingStoreWarmUp). A close() on the way
  // ends the opening.
  void prepareEditorWindow();
  // Runs `step` once the editor's windows have shown (at once when they have).
  void afterShowing(std::function<void()> step);
  // Called while the window is built: to load the content, and, in a later turn of its own, to
  // set up the side windows.
  virtual void setUpSubWindows() {}
  virtual void sizeContentsWithFile(const QString &path, QSizeF size, double scale) {}

  ClippingEditorDelegate *delegate() const { return mDelegate; }
  // The user's close (Escape, Ctrl+W, the window manager's close of one of the editor's windows):
  // asks first when something would be lost, else ends as Cancel does.
  void closeAsked();
  // What that close would lose.
  EditorLoss lossOnClose() const;
  // Escape as it reaches any of the editor's windows.
  bool eventFilter(QObject *watched, QEvent *event) override;
  // Escape first ends an edit in place: true when there was one to end (nothing here).
  virtual bool endEditForEscape() { return false; }
  // A history capture whose content changed is saved to a new temporary file of the same kind:
  // the edited record becomes a new capture's on that file, without any of the item's shares.
  // Error: no file could be made.
  std::expected<bool, EditorError> moveChangedHistoryCaptureToNewFile(bool changed);
  // The record to hand over: the history's own one (with the edits merged in) while the capture
  // still lives in its history file, else the edited record.
  CaptureInfo::Ptr recordToHandOver() const;
  void showAlert(const QString &title, const QString &message);

 private:
  void placeContent();
  // Runs the opening's next step after the build in a turn of its own.
  void continueOpening();
  // Shows the windows once the steps are done and the drawing memory is ready.
  void showWhenOpened();
  void showEditorWindows();
  void finishShare(const QString &profileGUID, bool isDirty);
  // A history capture whose file has gone: says so beside the launcher and ends as Cancel does.
  void refuseMissingCapture();
  // Tab across the editor's windows, and Escape in each.
  void joinWindowsForKeyboard();
  void escapePressed();
  // A window-modal sheet of the editor window shows (a compose sheet, the question, an alert).
  bool sheetShowing() const;
  // Shows a sheet of the editor window where sheets hang.
  void openSheet(QWidget &sheet);
  void runPreflightSheet(std::unique_ptr<SharePreflightProtocol> sheet, const QString &profileGUID,
                         bool isDirty);

  ClippingEditorDelegate *mDelegate = nullptr;
  CaptureInfo::Ptr mCaptureInfo;
  CaptureInfo::Ptr mHistoryRecord;   // the history item's own record; null for a new capture
  CaptureSource mSource;
  QPointF mInitialOrigin;
  QString mCachedTitle;
  bool mDirty = false;
  bool mMovedToNewFile = false;
  EditorWindowLayout mLayout;
  QPointer<PreviewWindow> mWindow;
  // Children of the window, which outlives them.
  QLineEdit *mTitleField = nullptr;
  HVNShadowView *mShadowView = nullptr;
  HVNScrollView *mScrollView = nullptr;
  std::unique_ptr<ShareControlController> mShareControl;
  QPointer<WindowFocusChain> mFocusChain;
  std::unique_ptr<SharePreflightProtocol> mPreflight;
  QPointer<QMessageBox> mDiscardQuestion;
  AlertPresenter mAlertPresenter;
  // Until the editor window first shows, and what waits for it.
  enum class Opening { Building, Built, Shown, Closed };
  Opening mOpening = Opening::Building;
  std::vector<std::function<void()>> mOpeningSteps;
  std::unique_ptr<BackingStoreWarmUp> mWarmUp;
  std::vector<std::function<void()>> mAfterShowing;
};

}  // namespace vesk
