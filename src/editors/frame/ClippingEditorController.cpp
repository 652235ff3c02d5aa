#include "editors/frame/ClippingEditorController.h"

#include "core/DebugSwitches.h"
#include "core/Localization.h"
#include "editors/frame/ClippingEditorDelegate.h"
#include "editors/frame/DiscardQuestion.h"
#include "editors/frame/PreviewWindow.h"
#include "editors/share/ShareControlController.h"
#include "log/HVLog.h"
#include "platform/FileManagerCategory.h"
#include "sharing/ProfileClass.h"
#include "sharing/ProfileManager.h"
#include "sharing/SharePreflightProtocol.h"
#include "platform/AtomicFile.h"
#include "platform/FileManagerCategory.h"
#include "widgets/ActivationRepaintFilter.h"
#include "widgets/HVNScrollView.h"
#include "widgets/HVNShadowView.h"
#include "widgets/ScreenHelper.h"
#include "widgets/StretchedImageView.h"
#include "widgets/ToolPaletteWindow.h"
#include "widgets/WindowFocusChain.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace vesk {

namespace {

// Every field, so the edited record stands in for the history's until the share is handed over.
CaptureInfo::Ptr workingCopy(const CaptureInfo &source) {
  auto copy = CaptureInfo::create();
  copy->setSize(source.size());
  copy->setUrl(source.url());
  copy->setFilePath(source.filePath());
  copy->setTitle(source.title());
  copy->setShareLocation(source.shareLocation());
  copy->setFileType(source.fileType());
  copy->setIsAlreadyShared(source.isAlreadyShared());
  copy->setIsSharedToInternet(source.isSharedToInternet());
  copy->setThumbNail(source.thumbNail());
  copy->setProfileSpecificInfo(source.profileSpecificInfo());
  copy->setProfileGUID(source.profileGUID());
  copy->setLastModified(source.lastModified());
  copy->setCreateDate(source.createDate());
  copy->setIsDirty(source.isDirty());
  copy->setVersion(source.version());
  copy->setProfileDictionary(source.profileDictionary());
  copy->setUploadId(source.uploadId());
  return copy;
}

void defaultAlert(QWidget *window, const QString &title, const QString &message) {
  auto *box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  box->open();
}

}  // namespace

ClippingEditorController::ClippingEditorController(CaptureInfo::Ptr capture, CaptureSource source,
                                                   QPointF requestedOrigin,
                                                   ClippingEditorDelegate *delegate,
                                                   const QString &windowName)
    : mDelegate(delegate),
      mSource(source),
      mInitialOrigin(source == CaptureSource::History ? QPointF(0, 0) : requestedOrigin),
      mDirty(source == CaptureSource::NewCapture),
      mAlertPresenter(defaultAlert) {
  if (!capture) {
    capture = CaptureInfo::create();
  }
  if (source == CaptureSource::History) {
    mHistoryRecord = capture;
    mCaptureInfo = workingCopy(*capture);
  } else {
    mCaptureInfo = std::move(capture);
  }
  mWindow = new PreviewWindow(windowName);
  // Closed by the window manager or Ctrl+W, the editor ends as its Cancel does once nothing would
  // be lost (hidden alone, it would keep the capture's pixels for the rest of the run).
  mWindow->setCloseHandler([this] { closeAsked(); });
  mShadowView = new HVNShadowView(mWindow);
  mTitleField = new QLineEdit(mWindow);
  mTitleField->setObjectName(QStringLiteral("TitleField"));
  mTitleField->setAccessibleName(localizedString("Title", "Vesk"));
  mTitleField->setToolTip(localizedString("Title", "Vesk"));
  mTitleField->setMaxLength(128);
  mScrollView = new HVNScrollView(mShadowView);
  mScrollView->hide();
  // The frame, the shadow and the scroll view's area draw alike in an active and an inactive
  // window: its activation repaints the title field and the scroll bars, not the whole window.
  auto *activation = new ActivationRepaintFilter(mWindow);
  for (QWidget *same : std::initializer_list<QWidget *>{mWindow, mWindow->frameView(), mShadowView,
                                                        mScrollView, mScrollView->viewport()})
    activation->watch(*same);
}

ClippingEditorController::~ClippingEditorController() {
  mWarmUp.reset();
  mPreflight.reset();
  if (mShareControl) {
    mShareControl->window()->setCloseHandler({});
    mShareControl->window()->setUndoManager(nullptr);
  }
  mShareControl.reset();
  // Deleted later: the editor may be released from within a click on one of its own buttons.
  if (mWindow) {
    mWindow->setCloseHandler({});
    mWindow->hide();
    mWindow->deleteLater();
  }
}

QString ClippingEditorController::filepath() const { return mCaptureInfo->filePath(); }

QString ClippingEditorController::title() const { return mTitleField ? mTitleField->text() : QString(); }

QSizeF ClippingEditorController::size() const { return mCaptureInfo->size(); }

QString ClippingEditorController::chosenTitle() const {
  const QString typed = title().trimmed();
  return typed.isEmpty() ? mCachedTitle : typed;
}

bool ClippingEditorController::dirty() const { return mDirty || title() != mCaptureInfo->title(); }

double ClippingEditorController::minContentWidth() const {
  const double panel = mShareControl ? mShareControl->windowWidth() : 0;
  return std::max(EditorWindowLayout::kBaseMinContentWidth, panel);
}

void ClippingEditorController::prepareEditorWindow() {
  mShareControl = std::make_unique<ShareControlController>(*this, mDelegate->profileManager());
  // The share row is part of the editor: its close (Ctrl+W, the window manager's) is the editor's,
  // and it lends the editor's Undo and Redo, as the tool palette does.
  mShareControl->window()->setCloseHandler([this] { closeAsked(); });
  mShareControl->window()->setUndoManager(mWindow->undoManager());

  EditorWindowLayout::Input input;
  input.contentSize = mCaptureInfo->size();
  input.requestedOrigin = mInitialOrigin;
  input.minContentHeight = minContentHeight();
  input.minContentWidth = minContentWidth();
  input.leftReserve = leftPanelWidth();
  input.scaleInsteadOfScroll = ScaleInsteadOfScroll;
  input.scrollerWidth = mScrollView->verticalScrollBar()->sizeHint().width();
  input.launcherFrame = mDelegate->launcherFrame();
  input.placeShareControl = [this](const QRectF &windowRect) {
    return mShareControl->positionForCaptureRect(windowRect, ButtonPanelController::Display::Later);
  };
  const std::vector<ScreenFrame> screens = ScreenHelper::currentScreenFrames();
  mLayout = EditorWindowLayout::compute(screens, input);

  mWindow->setFrame(mLayout.windowFrame);
  // The window's drawing memory, written by workers while the rest is built.
  mWarmUp = std::make_unique<BackingStoreWarmUp>(*mWindow);
  mShareControl->window()->setFrame(mLayout.shareControlFrame);
  // The title keeps 12 from the window's sides.
  mTitleField->setGeometry(12, 6, static_cast<int>(mLayout.windowFrame.width()) - 24, 22);
  mShadowView->setGeometry(mWindow->rect());
  mShadowView->lower();
  mWindow->frameView()->lower();
  mWindow->setMovableByWindowBackground(BorderlessDragTracker::Movable::Yes);
  sizeContentsWithFile(mCaptureInfo->filePath(), mCaptureInfo->size(), mLayout.scale);
  placeContent();

  if (mCaptureInfo->title().isEmpty()) {
    mCaptureInfo->setTitle(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmm")));
  }
  mCachedTitle = mCaptureInfo->title();
  mTitleField->setText(mCachedTitle);

  joinWindowsForKeyboard();
  // The rest in later turns of the event loop, each short enough at 4K and more to keep the
  // program answering: the side windows, the editor window's shape (a render of its frame), and
  // the showing, which also waits for the workers without blocking on them.
  mOpeningSteps = {[this] { setUpSubWindows(); }, [this] { mWindow->readyShapeForShowing(); }};
  mWarmUp->whenDone(*this, [this] {
    mWarmUp.reset();
    showWhenOpened();
  });
  continueOpening();
}

void ClippingEditorController::continueOpening() {
  // One step a turn, then the showing in a turn of its own.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (mOpening != Opening::Building) return;  // closed meanwhile
        if (mOpeningSteps.empty()) {
          mOpening = Opening::Built;
          showWhenOpened();
          return;
        }
        const std::function<void()> step = std::move(mOpeningSteps.front());
        mOpeningSteps.erase(mOpeningSteps.begin());
        step();
        continueOpening();
      },
      Qt::QueuedConnection);
}

void ClippingEditorController::showWhenOpened() {
  if (mOpening != Opening::Built || mWarmUp) return;
  mOpening = Opening::Shown;
  showEditorWindows();
}

void ClippingEditorController::showEditorWindows() {
  mWindow->show();
  mWindow->raise();
  mWindow->activateWindow();
  // Keys typed once the editor is up (space-drag, Delete) are for the capture, not the title.
  if (QWidget *content = editorView()) content->setFocus(Qt::OtherFocusReason);
  mShareControl->window()->show();
  mShareControl->window()->raise();
  mShareControl->reenableTooltips();
  for (const auto &step : std::exchange(mAfterShowing, {})) step();
}

void ClippingEditorController::afterShowing(std::function<void()> step) {
  if (mOpening == Opening::Shown) {
    step();
  } else if (mOpening != Opening::Closed) {
    mAfterShowing.push_back(std::move(step));
  }
}

void ClippingEditorController::joinWindowsForKeyboard() {
  mFocusChain = new WindowFocusChain(this);
  std::vector<QPointer<QWidget>> windows{mWindow.data()};
  BorderlessWindow *side = leftPanelWindow();
  if (side) windows.emplace_back(side);
  windows.emplace_back(mShareControl->window());
  mFocusChain->setWindows(windows);
  for (BorderlessWindow *window : {static_cast<BorderlessWindow *>(mWindow.data()), side,
                                   static_cast<BorderlessWindow *>(mShareControl->window())}) {
    if (window == nullptr) continue;
    window->setFocusChain(mFocusChain);
    // Escape as it reaches the window, not as a shortcut of the active window: with no window
    // manager the keys go to the window under the pointer, which the toolkit may not count as
    // active, and the share row or the palette under the pointer must answer as the editor does.
    window->installEventFilter(this);
  }
}

bool ClippingEditorController::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto *key = static_cast<QKeyEvent *>(event);
  if (key->matches(QKeySequence::Cancel)) {
    escapePressed();
    return true;
  }
  // Ctrl+W that nothing took on the way: an editor without an undo manager (the video preview)
  // gets no close from the application's command keys, and is closed here as the others are.
  if (key->matches(QKeySequence::Close)) {
    QMetaObject::invokeMethod(this, [this] { closeAsked(); }, Qt::QueuedConnection);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void ClippingEditorController::escapePressed() {
  // A second Escape, in whichever of the editor's windows, keeps the capture.
  if (mDiscardQuestion) {
    mDiscardQuestion->reject();
    return;
  }
  if (endEditForEscape()) return;
  // After the key's own handling: the close may end the editor and its windows.
  QMetaObject::invokeMethod(this, [this] { closeAsked(); }, Qt::QueuedConnection);
}

EditorLoss ClippingEditorController::lossOnClose() const {
  if (!isFromHistory()) {
    return kindsEditorSupports() == FileTypes::Image ? EditorLoss::NewImage : EditorLoss::NewRecording;
  }
  return dirty() ? EditorLoss::Changes : EditorLoss::Nothing;
}

bool ClippingEditorController::sheetShowing() const {
  if (!mWindow) return false;
  const auto children = mWindow->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
  return std::ranges::any_of(children, [](const QWidget *child) {
    return child->isWindow() && child->isVisible() && child->windowModality() != Qt::NonModal;
  });
}

void ClippingEditorController::closeAsked() {
  if (!mDelegate) return;
  // A sheet on the editor (a compose sheet, this question, an alert) is answered first, as the
  // editor window it blocks would leave it.
  if (sheetShowing()) return;
  const EditorLoss loss = lossOnClose();
  if (loss == EditorLoss::Nothing) {
    cancelShareClicked();
    return;
  }
  HVLogWithPrefix(LogCategory::UI, "CE POST: asking before closing \"%s\"",
                  qPrintable(mCaptureInfo->filePath()));
  const DiscardQuestion question = DiscardQuestion::make(*mWindow, loss);
  mDiscardQuestion = question.box;
  connect(
      question.box, &QMessageBox::finished, this,
      [this, box = question.box, discard = question.discard] {
        const bool discarded = box->clickedButton() == discard;
        HVLogWithPrefix(LogCategory::UI, "CE POST: %s \"%s\"",
                        discarded ? "discarded" : "kept", qPrintable(mCaptureInfo->filePath()));
        // After the answer's own handling: the close ends the editor and its windows.
        if (discarded) {
          QMetaObject::invokeMethod(this, [this] { cancelShareClicked(); }, Qt::QueuedConnection);
        }
      },
      Qt::SingleShotConnection);
  question.box->adjustSize();
  openSheet(*question.box);
}

void ClippingEditorController::openSheet(QWidget &sheet) {
  // Sheets hang 21 points below the window's top, across its middle; placed again once shown,
  // where a box takes its final size.
  const auto place = [this, &sheet] {
    sheet.move(mWindow->mapToGlobal(QPoint((mWindow->width() - sheet.width()) / 2, 21)));
  };
  place();
  sheet.show();
  place();
}

void ClippingEditorController::placeContent() {
  QWidget *content = editorView();
  if (!content) {
    return;
  }
  // Window coordinates are y down; the layout's are y up from the window's lower edge.
  const double windowHeight = mLayout.windowFrame.height();
  const QRectF frame = mLayout.contentFrame;
  const QRect placed(qRound(frame.x()), qRound(windowHeight - frame.y() - frame.height()),
                     qRound(frame.width()), qRound(frame.height()));
  if (!mLayout.scrolls()) {
    content->setParent(mShadowView);
    content->setGeometry(QRect(placed.topLeft(), content->size()));
    content->show();
    mScrollView->hide();
    mShadowView->addShadowedView(content);
  } else {
    mScrollView->setGeometry(placed);
    mScrollView->setHorizontalScrollBarPolicy(mLayout.scrollsHorizontally ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
    mScrollView->setVerticalScrollBarPolicy(mLayout.scrollsVertically ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
    mScrollView->setWidget(content);
    mScrollView->setWidgetResizable(false);
    mScrollView->show();
    content->show();
    mShadowView->addShadowedView(mScrollView);
  }
}

void ClippingEditorController::close() {
  // Closed while it opens: what is left of the opening does not run.
  mOpening = Opening::Closed;
  mOpeningSteps.clear();
  mAfterShowing.clear();
  if (mPreflight && mPreflight->window()) {
    mPreflight->window()->hide();
  }
  if (mShareControl) {
    mShareControl->window()->setUndoManager(nullptr);
    mShareControl->window()->hide();
  }
  if (mWindow) {
    mWindow->hide();
  }
}

std::expected<void, EditorError> ClippingEditorController::saveToPath(const QString &path) {
  // The content is the file the editor opened: a changed history capture's record has moved on
  // to the new file this copy fills, while its content is still in the item's own.
  const QString source = mHistoryRecord ? mHistoryRecord->filePath() : mCaptureInfo->filePath();
  // Copying a file onto itself would truncate it: its own path is already saved.
  if (QFileInfo(path).absoluteFilePath() == QFileInfo(source).absoluteFilePath()) {
    return {};
  }
  // Whole or not at all: a crash or a full disk leaves the file that was there.
  if (const auto copied = AtomicFile::writeCopyOf(path, source); !copied) {
    HVLogWithPrefix(LogCategory::Error, "Saving the capture: %s", qPrintable(copied.error()));
    // Deleted from the history meanwhile: nothing is left to save, whichever file it was for.
    if (!QFileInfo::exists(source)) {
      return editorFailure(EditorError::Kind::Missing, QStringLiteral("%1 has gone").arg(source));
    }
    return editorFailure(EditorError::Kind::NotWritten,
                         QStringLiteral("cannot copy %1").arg(source));
  }
  return {};
}

std::expected<bool, EditorError> ClippingEditorController::moveChangedHistoryCaptureToNewFile(
    bool changed) {
  if (!isFromHistory() || !changed || mMovedToNewFile) {
    return mMovedToNewFile;
  }
  const QString extension = QFileInfo(mCaptureInfo->filePath()).suffix();
  auto path = FileManagerCategory::generateFileNameInTempFolder(extension);
  if (!path) {
    return editorFailure(EditorError::Kind::NoFile, path.error());
  }
  // A new item holds only what its own shares make of it: the item's links, destination keys and
  // shared flags stay with the item, whose copies only its own delete may reach.
  CaptureInfo::Ptr fresh = mCaptureInfo->asNewCapture();
  fresh->setFilePath(*path);
  mCaptureInfo = std::move(fresh);
  mMovedToNewFile = true;
  return true;
}

CaptureInfo::Ptr ClippingEditorController::recordToHandOver() const {
  if (!mHistoryRecord || mMovedToNewFile) {
    return mCaptureInfo;
  }
  mHistoryRecord->setTitle(mCaptureInfo->title());
  mHistoryRecord->setShareLocation(mCaptureInfo->shareLocation());
  mHistoryRecord->setProfileGUID(mCaptureInfo->profileGUID());
  return mHistoryRecord;
}

void ClippingEditorController::showAlert(const QString &title, const QString &message) {
  if (mAlertPresenter) {
    mAlertPresenter(mWindow, title, message);
  }
}

void ClippingEditorController::shareClickedWithProfileGUID(const QString &profileGUID,
                                                           const QString &buttonName) {
  if (!mDelegate || mPreflight) {
    return;
  }
  // 1. Save: a changed history capture, or one shared elsewhere than before, becomes a new file.
  const bool elsewhere = profileGUID != mCaptureInfo->profileGUID();
  const bool wasMoved = mMovedToNewFile;
  const CaptureInfo::Ptr beforeMove = mCaptureInfo;
  const auto moved = moveChangedHistoryCaptureToNewFile(dirty() || elsewhere);
  std::expected<void, EditorError> saved;
  if (!moved) {
    saved = std::unexpected(moved.error());
  } else {
    saved = saveToPath(mCaptureInfo->filePath());
  }
  if (!saved) {
    HVLogWithPrefix(LogCategory::Error, "Unable to save capture to %s: %s",
                    qPrintable(mCaptureInfo->filePath()), qPrintable(saved.error().text));
    // Nothing is shared without its annotations: the editor stays open with the capture as it was.
    if (moved && *moved && !wasMoved) {
      QFile::remove(mCaptureInfo->filePath());
      mCaptureInfo = beforeMove;
      mMovedToNewFile = false;
    }
    if (saved.error().kind == EditorError::Kind::Missing) {
      refuseMissingCapture();
      return;
    }
    showAlert(localizedString("Unable to Save Capture", "Vesk"),
              localizedString("Your capture could not be saved, so it was not shared. It is still "
                              "open in the editor.\n\n%1",
                              "Vesk")
                  .arg(saved.error().text));
    return;
  }

  // 2. Log.
  const QSizeF size = mCaptureInfo->size();
  HVLogWithPrefix(LogCategory::UI, "CE POST: destinationControlShare:\"%s\" (%s)   (%2.1f,%2.1f)",
                  qPrintable(mCaptureInfo->filePath()), dirty() ? "dirty" : "unchanged",
                  size.width(), size.height());

  // 3. A history capture whose file has gone cannot be shared.
  if (!QFile::exists(mCaptureInfo->filePath())) {
    refuseMissingCapture();
    return;
  }

  // 4. Fill in the record.
  mCaptureInfo->setProfileGUID(profileGUID);
  mCaptureInfo->setTitle(chosenTitle());
  mCaptureInfo->setShareLocation(buttonName);

  // 5. A new file, or a capture not yet in the history, is added to the history.
  const bool isDirty = mMovedToNewFile || !isFromHistory();

  // 6. A destination's compose sheet first, unless an update blocks sharing anyway.
  const Profile::Ptr profile = mDelegate->profileManager().profileForGUID(profileGUID);
  std::unique_ptr<SharePreflightProtocol> sheet = profile ? profile->preflightController() : nullptr;
  if (sheet && !mDelegate->needsUpdate()) {
    runPreflightSheet(std::move(sheet), profileGUID, isDirty);
    return;
  }
  // 7. Straight to the controller.
  finishShare(profileGUID, isDirty);
}

void ClippingEditorController::refuseMissingCapture() {
  mDelegate->displayToastWithTitle(
      localizedString("Missing Capture", "Vesk"),
      localizedString("This capture has been deleted from the History and can no longer be shared.",
                      "Vesk"));
  cancelShareClicked();
}

void ClippingEditorController::runPreflightSheet(std::unique_ptr<SharePreflightProtocol> sheet,
                                                 const QString &profileGUID, bool isDirty) {
  mPreflight = std::move(sheet);
  // The program may end under the sheet, a kill too: a new capture then joins the history at the
  // next start under the title it is being shared with.
  if (!isFromHistory()) {
    mDelegate->keepTitleOfNewCapture(mCaptureInfo->filePath(), mCaptureInfo->title());
  }
  mPreflight->setCaptureInfoAndUpload(mCaptureInfo);
  mPreflight->setSheetDidEnd([this, guard = QPointer<QObject>(this), profileGUID, isDirty](int code) {
    if (!guard) {
      return;
    }
    if (QWidget *sheetWindow = mPreflight ? mPreflight->window() : nullptr) {
      sheetWindow->hide();
    }
    // Released once the sheet's own call has returned.
    if (SharePreflightProtocol *ended = mPreflight.release()) {
      QMetaObject::invokeMethod(qApp, [ended] { delete ended; }, Qt::QueuedConnection);
    }
    if (code == SharePreflightProtocol::kConfirmed) {
      finishShare(profileGUID, isDirty);
    }
  });
  if (QWidget *sheetWindow = mPreflight->window()) {
    sheetWindow->setParent(mWindow, Qt::Dialog);
    sheetWindow->setWindowModality(Qt::WindowModal);
    openSheet(*sheetWindow);
  }
}

void ClippingEditorController::finishShare(const QString &profileGUID, bool isDirty) {
  const CaptureInfo::Ptr record = recordToHandOver();
  mDelegate->shareCapture(record, profileGUID, isDirty, this);
}

void ClippingEditorController::cancelShareClicked() {
  if (!mDelegate) {
    return;
  }
  const QString path = mCaptureInfo->filePath();
  HVLogWithPrefix(LogCategory::UI, "CE POST: destinationControlCancel:\"%s\"", qPrintable(path));
  mDelegate->editorDoneWithFilePath(path, this);
}

void ClippingEditorController::adjustViewAfterResizingShareControl(double delta) {
  if (!mWindow || delta == 0) {
    return;
  }
  QRectF frame = mWindow->frame();
  frame.setWidth(std::max(minContentWidth(), frame.width() + delta));
  mWindow->setFrame(frame);
  mTitleField->setGeometry(12, 6, static_cast<int>(frame.width()) - 24, 22);
  mShadowView->setGeometry(mWindow->rect());
  mWindow->update();
}

}  // namespace vesk
