#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace vesk {

class X11RetainedContents;
class X11ScreenGrabber;

// A window the program hides leaves the screen some time after hide() returns: a reparenting window
// manager unmaps its frame around the window only once it has seen the window go (until then the
// frame's background shows in the window's place). And what lay beneath shows only once it is drawn
// again: by the programs beneath, when they answer their exposures (a busy one tens or hundreds of
// milliseconds later; until then the screen holds what our window showed), unless the server kept
// it. A capture must not read the screen before then, or it holds a black shape, or what the
// program's window showed, where the user sees the desktop.
//
// Installed on the application, the filter has the server keep the whole contents of the other
// programs' top-level windows that show beneath the program's floating windows (X11RetainedContents;
// told of each as it is about to show, before it maps), so what they drew beneath those is on the
// screen the moment ours and their frames have gone; the program's own windows beneath are painted
// again on the spot. It keeps each of the program's top-level windows as it hides, with
// the root window's child that holds it (the frame). whenClear() runs a function once every
// window hidden in the last second has left the screen (neither it nor its frame viewable); after
// a limit it runs it anyway. Only where a compositing manager draws the screen (in its own time, a
// window fading out after it has gone), or where another program's window whose contents the server
// did not keep lay beneath, does it then wait for the pixels they covered to stop changing, with a
// limit. A window found gone more than a tenth of a second after it hid is not waited for: what
// lay beneath it has been drawn again. Without the filter, or without X11, or with nothing hidden
// lately, the function runs at once.
//
// A compositing manager may also fade a window out where it stood once it unmaps or goes (a third
// of a second by the managers' defaults), in the pixels of a capture. It draws a window that moves
// at once though, so one that steps aside for a capture (stepAside()) moves off the screen first
// (in a window manager's frame, with an empty shape), and hides once its frame has moved and the
// screen no longer shows it where it stood: its fade plays where no one sees it, or in the corner
// a window manager keeps on the screen, which is then waited for.
// GUI thread.
class ScreenClearance : public QObject {
  Q_OBJECT
 public:
  // Installs the one filter on the application; a second call does nothing.
  static void install();
  // Runs `then` once the screen is clear of the windows hidden lately (at once, before returning,
  // when there is nothing to wait for); never when `context` has gone by then.
  static void whenClear(QObject *context, std::function<void()> then);
  // Takes one of the program's windows off the screen for a capture: runs `hide`, which hides,
  // closes or deletes it; where a compositing manager draws the screen, once the window has moved
  // off the screen and the screen shows it gone (or after a limit), else at once. whenClear() waits
  // for the windows stepping aside; one shown again comes back to its place.
  static void stepAside(QWidget &window, std::function<void()> hide);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  struct Leaving {
    unsigned long window = 0;
    unsigned long outer = 0;  // the root's child holding it: a frame, or the window itself
    QRect area;               // root pixels
    qint64 hiddenAtMs = 0;
  };
  struct Waiter {
    QPointer<QObject> context;
    std::function<void()> then;
  };
  struct Stepping {
    QPointer<QWidget> window;
    QRect area;    // root pixels it showed in
    QPoint stood;  // its outermost window's top left before it moved
    QImage shown;  // what the screen showed there before it moved
    std::function<void()> hide;
    qint64 startedMs = 0;
    bool gone = false;  // moved, and the screen shows it gone
  };
  // Where a window that stepped aside stood (its frame's top left), for when it shows again with
  // its own shape.
  struct Aside {
    QPointer<QWidget> window;
    QPoint place;
    bool shaped = false;  // given an empty shape, inside a window manager's frame
  };
  // Part of a frame a window manager kept on the screen as the window stepped aside, and what the
  // screen showed there before: the manager may draw it there and fade it out as it hides.
  struct Kept {
    QRect area;
    QImage before;
    qint64 atMs = 0;
  };
  enum class Phase { Leaving, Settling };

  explicit ScreenClearance(QObject *parent);
  ~ScreenClearance() override;
  void hidden(unsigned long window);
  void forget(unsigned long window);
  void wait(QObject *context, std::function<void()> then);
  void step(QWidget &window, std::function<void()> hide);
  // Hides the windows stepping aside once the screen shows them gone.
  void followSteps();
  void hideStepped();
  // How many windows stepping aside the screen still shows.
  std::size_t stillStepping() const;
  void comeBack(QWidget &window);
  // Whether a compositing manager draws the screen (one started after the program included).
  static bool compositorDraws();
  void check();
  // Whether the window or its frame is still viewable.
  bool shows(const Leaving &leaving) const;
  bool allGone() const;
  // The rectangles the windows left (root pixels).
  QRegion leftAreas() const;
  // Whether any of them lies on the screen: one that stepped aside left from off it.
  bool leftOnScreen();
  // Whether another program may still be drawing where the windows were: a compositing manager,
  // or a program whose window lay beneath and whose contents the server did not keep.
  bool othersRepaint() const;
  // Paints again the parts of the program's own windows that the leaving ones uncovered.
  void drawOwnWindowsBeneath();
  std::vector<QImage> grabAreas();
  // Whether the corners kept on the screen show again what they showed before.
  bool keptShowBefore();
  void finish();

  QElapsedTimer mClock;
  std::vector<Leaving> mLeaving;
  std::vector<Waiter> mWaiters;
  std::vector<Stepping> mStepping;
  std::vector<Aside> mAside;
  QTimer mPoll;
  QTimer mStepPoll;
  std::unique_ptr<X11ScreenGrabber> mStepGrabber;  // while windows step aside
  // The screen's top left before the first of them moved (frames only), where the window manager
  // keeps what it will not let go off the screen.
  QRect mCornerArea;
  QImage mCornerBefore;
  std::vector<Kept> mKept;
  Phase mPhase = Phase::Leaving;
  qint64 mWaitStartedMs = 0;
  qint64 mSettleStartedMs = 0;
  std::unique_ptr<X11ScreenGrabber> mGrabber;  // while settling
  std::vector<QImage> mLastPixels;
  // The server keeping the contents of the other programs' windows beneath ours; none without
  // Composite.
  std::unique_ptr<X11RetainedContents> mRetained;
};

}  // namespace vesk
