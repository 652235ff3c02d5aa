// Which windows the server is asked to keep whole: the other programs' top-level windows that show
// beneath a window of ours it follows, those mapped before and after the start, but never the
// program's own, nor a window manager's frame around one of them; none elsewhere, and none once
// ours has gone. What the server holds is read from the server itself (XRes).
#include "platform/X11Access.h"
#include "platform/X11RetainedContents.h"
#include "support/TableRows.h"
#include "support/Wait.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

namespace vesk {
namespace {

// Where the window of ours shows: a floating one, as the sun.
const QRect kOurs(500, 300, 200, 150);

// The pictures the server holds for the client that made `window`, in bytes: those of its
// windows the server keeps whole among them.
unsigned long picturesOfClient(Display *display, Window window) {
  unsigned long bytes = 0;
  return XResQueryClientPixmapBytes(display, window, &bytes) ? bytes : ~0ul;
}

class X11RetainedContentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto other = X11Access::openDisplay();
    ASSERT_TRUE(other);
    mOther = *std::move(other);
  }

  Display *other() const { return mOther.get(); }

  Window otherWindow(const QRect &area) {
    const Window window =
        XCreateSimpleWindow(other(), DefaultRootWindow(other()), area.x(), area.y(),
                            unsigned(area.width()), unsigned(area.height()), 0, 0, 0);
    XMapWindow(other(), window);
    XSync(other(), False);
    return window;
  }

  // Shows ours where it is followed, as the program tells the watcher before its window maps.
  void showOurs(QWidget &ours, X11RetainedContents &retained, const QRect &area = kOurs) {
    ours.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    ours.setGeometry(area);
    retained.keepBeneath(ours.winId(), area);
    ours.show();
    ASSERT_TRUE(test::waitUntilExposed(ours));
  }

  static bool keepsSoon(X11RetainedContents &retained, Window window, bool kept) {
    return test::waitFor([&] {
      retained.catchUp();
      return retained.keeps(window) == kept;
    });
  }

  X11DisplayPtr mOther;
};

TEST_F(X11RetainedContentsTest, KeepsTheOtherProgramsWindowsButNotOursNorTheirFrames) {
  const Window early = otherWindow(QRect(0, 0, 200, 100));

  auto retained = X11RetainedContents::start();
  ASSERT_TRUE(retained) << qPrintable(retained.error());

  QWidget framed;
  framed.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  framed.setGeometry(600, 300, 200, 100);
  framed.winId();
  // A reparenting window manager's frame around one of ours, mapped with it inside.
  const Window frame =
      XCreateSimpleWindow(other(), DefaultRootWindow(other()), 600, 280, 200, 120, 0, 0, 0);
  XReparentWindow(other(), framed.winId(), frame, 0, 20);
  XMapWindow(other(), framed.winId());
  XMapWindow(other(), frame);
  const Window late = otherWindow(QRect(0, 500, 200, 100));
  // Over them all.
  QWidget ours;
  ASSERT_NO_FATAL_FAILURE(showOurs(ours, **retained, QRect(0, 0, 900, 700)));
  ASSERT_TRUE(keepsSoon(**retained, late, true))
      << "a window mapped after the start was not taken in";

  EXPECT_TRUE((*retained)->keeps(early)) << "a window mapped before the start";
  EXPECT_FALSE((*retained)->keeps(ours.winId())) << "the program's own window";
  EXPECT_FALSE((*retained)->keeps(frame)) << "a frame around the program's own window";
  EXPECT_FALSE((*retained)->keeps(framed.winId())) << "the program's own window in a frame";
}

struct Case {
  const char *name;
  QRect at;  // the other program's window, mapped after ours
  // What happens next; the windows it made.
  std::function<std::vector<Window>(Display *, Window, QWidget &)> then;
  bool kept;
  unsigned long heldBytes;  // by the server for the other program
};

TEST_F(X11RetainedContentsTest, KeepsExactlyTheWindowsBeneathOursAndLetsGoOfTheRest) {
  const QRect beneath(400, 200, 400, 400);
  const QRect elsewhere(0, 0, 300, 200);
  const unsigned long picture = 400ul * 400 * 4;
  const auto nothing = [](Display *, Window, QWidget &) { return std::vector<Window>{}; };
  const std::vector<Case> cases = {
      {"beneath", beneath, nothing, true, picture},
      {"elsewhere", elsewhere, nothing, false, 0},
      {"moved under", elsewhere,
       [](Display *d, Window w, QWidget &) {
         XMoveWindow(d, w, 450, 250);
         return std::vector<Window>{};
       },
       true, 300ul * 200 * 4},
      {"moved away", beneath,
       [](Display *d, Window w, QWidget &) {
         XMoveWindow(d, w, 1000, 0);
         return std::vector<Window>{};
       },
       false, 0},
      {"ours hidden", beneath,
       [](Display *, Window, QWidget &ours) {
         ours.hide();
         return std::vector<Window>{};
       },
       false, 0},
      {"unmapped", beneath,
       [](Display *d, Window w, QWidget &) {
         XUnmapWindow(d, w);
         return std::vector<Window>{};
       },
       false, 0},
      {"covered beneath ours by another", beneath,
       [](Display *d, Window, QWidget &ours) {
         const Window cover =
             XCreateSimpleWindow(d, DefaultRootWindow(d), 300, 100, 700, 700, 0, 0, 0);
         XMapWindow(d, cover);
         XRaiseWindow(d, ours.winId());
         return std::vector<Window>{cover};
       },
       false, 700ul * 700 * 4},
  };
  auto retained = X11RetainedContents::start();
  ASSERT_TRUE(retained) << qPrintable(retained.error());
  // Never mapped: the other program's client, for XRes.
  const Window marker =
      XCreateSimpleWindow(other(), DefaultRootWindow(other()), 0, 0, 1, 1, 0, 0, 0);
  test::forEachRow(cases, [&](const Case &c) {
    QWidget ours;
    ASSERT_NO_FATAL_FAILURE(showOurs(ours, **retained));
    const Window window = otherWindow(c.at);
    XRaiseWindow(other(), ours.winId());
    XSync(other(), False);
    if (c.at == beneath) {
      ASSERT_TRUE(keepsSoon(**retained, window, true)) << "not kept at first";
    }
    const std::vector<Window> made = c.then(other(), window, ours);
    XSync(other(), False);
    EXPECT_TRUE(keepsSoon(**retained, window, c.kept));
    // What the server holds, once the watcher has let go of what it no longer needs.
    EXPECT_TRUE(test::waitFor([&] {
      (*retained)->catchUp();
      return picturesOfClient(other(), marker) == c.heldBytes;
    })) << picturesOfClient(other(), marker)
        << " bytes held";
    for (const Window w : made) XDestroyWindow(other(), w);
    XDestroyWindow(other(), window);
    XSync(other(), False);
  });
}

// A client that maps and destroys windows as fast as it can, on its own connection and thread.
class FastMapper {
 public:
  FastMapper()
      : mThread([this](std::stop_token stop) {
          auto display = X11Access::openDisplay();
          if (!display) return;
          Display *d = display->get();
          while (!stop.stop_requested()) {
            for (int i = 0; i < 64; ++i) {
              const Window w =
                  XCreateSimpleWindow(d, DefaultRootWindow(d), 450, 250, 100, 100, 0, 0, 0);
              XMapWindow(d, w);
              XDestroyWindow(d, w);
            }
            XSync(d, False);
            mRounds.fetch_add(1);
          }
        }) {}
  int rounds() const { return mRounds.load(); }

 private:
  std::atomic<int> mRounds{0};
  std::jthread mThread;
};

TEST_F(X11RetainedContentsTest, AClientMappingWindowsFastDoesNotHoldTheGuiThread) {
  auto retained = X11RetainedContents::start();
  ASSERT_TRUE(retained) << qPrintable(retained.error());
  QWidget ours;
  ASSERT_NO_FATAL_FAILURE(showOurs(ours, **retained));
  FastMapper mapper;
  ASSERT_TRUE(test::waitUntil([&] { return mapper.rounds() > 10; }));
  // Events posted to the GUI thread run while the windows keep coming, again and again.
  for (int turn = 0; turn < 20; ++turn) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    const int roundsBefore = mapper.rounds();
    ASSERT_TRUE(test::waitUntil([&] { return ran; })) << "turn " << turn;
    ASSERT_TRUE(test::waitUntil([&] { return mapper.rounds() > roundsBefore; }))
        << "the mapper stopped";
  }
  // And the windows beneath ours are still followed meanwhile.
  const Window beneath = otherWindow(QRect(400, 200, 400, 400));
  XRaiseWindow(other(), ours.winId());
  XSync(other(), False);
  EXPECT_TRUE(keepsSoon(**retained, beneath, true));
}

}  // namespace
}  // namespace vesk
