#pragma once

#include "capture/FrozenScreen.h"
#include "capture/RegionSelectionModel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QKeyEvent;
class QScreen;

namespace vesk {

class BorderlessWindow;
class CGRegionSelectorView;
class WorkerPool;
class X11InputWatch;

// The full-screen overlay in which the user picks a region: one frameless window per display above
// everything else, each showing that display's frozen picture through a CGRegionSelectorView, a
// 60 Hz pointer poll that drives one RegionSelectionModel for all of them, and the mouse. The
// poll rests while the pointer and the keys are still, until the user's next input. The windows
// are built for the displays Qt reports and rebuilt when they change. The keyboard selects as the
// mouse does (selectionKey): the arrows move the pointer, Return presses and releases.
// GUI thread only; a worker of its own readies the frozen pictures' memory.
class RegionSelector : public QObject {
  Q_OBJECT
 public:
  explicit RegionSelector(QObject *parent = nullptr);
  ~RegionSelector() override;

  // Freezes every display: one slot per view, in view order, empty where the grab failed.
  void captureScreenImages();
  // Takes the on-screen windows (front to back) for window snapping.
  void captureWindowRects();
  // Drops the frozen pictures (when a selection ends).
  void dumpCachedData();

  // Reset: a fresh selection. KeepSelection: the current one stays editable.
  void startSelecting(RegionSelectionModel::Start start = RegionSelectionModel::Start::Reset);
  void endSelecting();
  // Lets go of the keyboard the selection holds (ending the selection does too).
  void releaseKeys();
  // The pointer poll's period now: fast while the pointer or the keys change; while they are
  // still, 0 where the user's next input wakes it (an X server with XInput 2), else slow.
  int pollIntervalMs() const { return mPollTimer.isActive() ? mPollTimer.interval() : 0; }

  QRectF rectCurrentSelection() const { return mModel.selection(); }
  void setRectCurrentSelection(const QRectF &selection);
  void invalidateCursorRectsForAllViews();
  void setViewsToShowSelectionRect(bool show);
  void setWindowsOpacity(double opacity);
  void setIgnoreDesktopIcons(bool ignore) { mIgnoreDesktopIcons = ignore; }
  void setResizingDelegate(RegionSelectionModel::SelectionFilter filter);

  const std::vector<FrozenScreen> &arrayScreenImages() const { return mScreens; }
  std::vector<CGRegionSelectorView *> fullScreenViews() const;
  std::vector<BorderlessWindow *> windows() const;
  RegionSelectionModel &model() { return mModel; }

 Q_SIGNALS:
  // The displays changed (added, removed, moved, resized); the windows are rebuilt.
  void screensChanged();

 protected:
  // Called with every released selection (also an empty one).
  virtual void regionSelectedWithRect(const QRectF &rect) {}
  virtual void keyDown(QKeyEvent *event) {}
  // The keyboard's way to select, for a subclass's keyDown: the arrow keys move the pointer by 10
  // pixels (1 with Alt, as Shift and Control choose the aspect); Return or Enter presses the button
  // where the pointer is and, pressed again, releases it there, as the mouse's button would (a
  // press and release in one place takes the window under the pointer). True when the key was one
  // of these.
  bool selectionKey(const QKeyEvent &event);
  virtual void flagsChanged(Qt::KeyboardModifiers modifiers);
  // Runs once per poll tick before the pointer is read.
  virtual void pollTick() {}
  // Colours and line widths every view gets when the windows are (re)built.
  virtual void configureView(CGRegionSelectorView &view) {}

  void pushStateToViews();

 private:
  void prepare();
  void warmUp();
  void warmUpStep();
  void warmUpBackingStore(BorderlessWindow &window);
  // The view draws into a surface the X server has readied before the first capture, where the
  // server offers one.
  void presentThroughSurface(BorderlessWindow &window, CGRegionSelectorView &view);
  // Readies the kept memory of every display that has none, on a worker: mapping and first writing
  // a 4K display's 33 MB takes longer than a frame, far longer in a virtual machine.
  void readyPictureMemory();
  void destroyWindows();
  void pollMouse();
  // The pointer and the keys have been still a while: the poll stops until input wakes it, or
  // slows down where no input watch is to be had.
  void restPoll();
  // Back to the fast poll after a still pointer (motion or a key seen).
  void wakePoll();
  void stopPoll();
  // Hands modifier keys that differ from the last ones to flagsChanged().
  void takeModifiers(Qt::KeyboardModifiers modifiers);
  // Takes the pointer's place and the modifier keys from a press or release.
  void inputWas(QPointF qtGlobal, Qt::KeyboardModifiers modifiers);
  void handleMouseDown(QPointF qtGlobal, Qt::KeyboardModifiers modifiers);
  void handleMouseDragged(QPointF qtGlobal);
  void handleMouseUp(QPointF qtGlobal, Qt::KeyboardModifiers modifiers);
  void watchScreens();
  std::vector<SelectorViewFrame> viewFrames() const;

  RegionSelectionModel mModel;
  std::unique_ptr<WorkerPool> mDarkeners;   // the views paint with it: made before, gone after them
  std::vector<std::unique_ptr<BorderlessWindow>> mWindows;
  std::vector<CGRegionSelectorView *> mViews;   // owned by their windows
  std::vector<QPointer<QScreen>> mWindowScreens;
  std::vector<FrozenScreen> mScreens;
  std::vector<QImage> mPictureMemory;   // per view: kept for the frozen pictures, wiped between captures
  std::uint64_t mWindowsBuilt = 0;      // counts the rebuilds of the windows
  bool mMemoryWanted = false;           // more kept memory wanted while the worker ran
  QTimer mPollTimer;
  std::unique_ptr<X11InputWatch> mInputWatch;   // wakes a resting poll; null without XInput 2
  int mStillPolls = 0;  // polls in a row that saw neither the pointer nor a modifier change
  QTimer mWarmUpTimer;
  QTimer mWarmUpStepTimer;
  std::vector<std::function<void()>> mWarmUpSteps;
  QPointF mLastPolledLocation{-1e9, -1e9};
  Qt::KeyboardModifiers mModifiers = Qt::NoModifier;
  bool mSelecting = false;
  bool mIgnoreDesktopIcons = false;
  bool mKeyboardPress = false;  // Return pressed the button; the pointer's moves drag
  std::jthread mMemoryWorker;   // readies kept memory; last: joined before the rest goes
};

}  // namespace vesk
