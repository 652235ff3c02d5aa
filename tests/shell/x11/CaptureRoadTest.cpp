// The capture road of the built program, driven as a user would: the hot key (XTest), the pointer
// and keys (xdotool), the capture-type panel's buttons clicked where they show (found by their
// accessible names over AT-SPI), and the results read from the files and the log the program writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <X11/Xlib.h>

#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;

class CaptureRoad : public vesk::test::VeskDriver {
 protected:
  // The selections the program has logged, for failure messages.
  std::string selections() const {
    std::string lines;
    for (const QByteArray &line : log().split('\n')) {
      if (line.contains("regionSelected")) lines += line.toStdString() + "\n";
    }
    return lines;
  }

  // On a private X server with one screen of `screen` pixels and a striped desktop: the program,
  // the hot key and a drag from `from` to `to`.
  void dragOnAScreenOfItsOwn(QSize screen, QPoint from, QPoint to) {
    startPrivateServer(screen);
    ASSERT_FALSE(HasFatalFailure());
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    stripedWindow(QRect(QPoint(0, 0), screen), {0xd03030, 0x30a040, 0x3050d0, 0xe0c020});
    openSelector();
    ASSERT_FALSE(HasFatalFailure());
    drag(from, to);
  }
};

bool samePixels(const QImage &a, const QImage &b) {
  if (a.size() != b.size() || a.isNull()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) return false;
    }
  }
  return true;
}

TEST_F(CaptureRoad, DragThenImageWritesTheFrozenPixelsOfTheRectangle) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const Window content = stripedWindow({150, 150, 700, 500}, {0xd03030, 0x30a040, 0x3050d0, 0xe0c020, 0x9040c0});
  const QImage expected = rootPixels({200, 200, 600, 400});
  openSelector();
  // Drawn after the hot key: must not be in the capture.
  XSetWindowBackground(display, content, 0xffffff);
  XClearWindow(display, content);
  XSync(display, False);

  drag({200, 200}, {800, 600});
  ASSERT_TRUE(logged("CaptureControl: regionSelected (200.0,200.0  600.0,400.0)"));
  ASSERT_EQ(atspi({"wait", "Capture an Image"}), 0);
  QByteArray controls;
  ASSERT_EQ(atspi({"list"}, &controls), 0);
  EXPECT_TRUE(controls.contains("\"name\": \"600 x 400\"")) << controls.constData();
  for (const char *name : {"Capture a Video", "Select Again", "Cancel"}) {
    EXPECT_TRUE(controls.contains(QByteArray("\"name\": \"") + name + "\"")) << name;
  }
  // Below the rectangle, left edges aligned.
  QByteArray geometry;
  run("xdotool", {"search", "--onlyvisible", "--name", "^Capture Controls$", "getwindowgeometry"}, &geometry);
  EXPECT_TRUE(geometry.contains("Position: 200,600")) << geometry.constData();

  ASSERT_TRUE(clickControl("Capture an Image"));
  const QImage written = writtenCapture();
  ASSERT_TRUE(logged("CC Captured image to temp file"));
  ASSERT_EQ(captures().size(), 1);
  ASSERT_EQ(written.size(), QSize(600, 400));
  EXPECT_TRUE(samePixels(written.convertToFormat(QImage::Format_RGB32), expected));
  EXPECT_TRUE(waitFor([&] { return !selectorShowing(); }));
}

TEST_F(CaptureRoad, EscapeAndTheCancelButtonCloseEverythingAndLeaveNoFile) {
  startVesk();
  openSelector();
  xdotool({"key", "Escape"});
  ASSERT_TRUE(logged("OrvaneController: userCanceledSelection"));
  EXPECT_TRUE(waitFor([&] { return !selectorShowing(); }));

  openSelector();
  drag({300, 300}, {500, 450});
  ASSERT_TRUE(logged("CaptureControl: regionSelected"));
  ASSERT_TRUE(clickControl("Cancel"));
  EXPECT_TRUE(waitFor([&] { return log().count("OrvaneController: userCanceledSelection") == 2; }));
  EXPECT_TRUE(waitFor([&] { return !selectorShowing(); }));
  QByteArray panel;
  run("xdotool", {"search", "--onlyvisible", "--name", "^Capture Controls$"}, &panel);
  EXPECT_TRUE(panel.trimmed().isEmpty());
  EXPECT_TRUE(captures().isEmpty());
}

TEST_F(CaptureRoad, WindowSnapShiftFor169AndThePresetSnap) {
  startVesk();
  stripedWindow({300, 250, 400, 300}, {0x808080, 0x404040});
  openSelector();
  // A click on the window selects it (y up: 800 - 250 - 300 = 250).
  click({350, 300});
  ASSERT_TRUE(logged("CaptureControl: regionSelected (300.0,250.0  400.0,300.0)"));

  ASSERT_TRUE(clickControl("Select Again"));
  ASSERT_TRUE(logged("CC redoSelecting"));
  xdotool({"keydown", "shift"});
  drag({100, 100}, {500, 400});
  xdotool({"keyup", "shift"});
  ASSERT_TRUE(logged("CaptureControl: regionSelected (100.0,400.0  534.0,300.0)")) << selections();

  ASSERT_TRUE(clickControl("Select Again"));
  ASSERT_TRUE(waitFor([&] { return log().count("CC redoSelecting") == 2; }));
  xdotool({"keydown", "shift"});
  drag({100, 100}, {735, 455});
  xdotool({"keyup", "shift"});
  ASSERT_TRUE(logged("CaptureControl: regionSelected (100.0,340.0  640.0,360.0)")) << selections();
  xdotool({"key", "Escape"});
  EXPECT_TRUE(waitFor([&] { return !selectorShowing(); }));
}

TEST_F(CaptureRoad, SelectionAcrossTwoDisplaysCropsFromBothAndCannotBeRecorded) {
  startTwoMonitorServer({1280, 800}, {1024, 768});
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  stripedWindow({1080, 200, 400, 400}, {0xc02020, 0x2020c0});   // red on the left display, blue on the right
  const QImage expected = rootPixels({1180, 300, 200, 200});
  openSelector();
  drag({1180, 300}, {1380, 500});
  ASSERT_TRUE(logged("CaptureControl: regionSelected (1180.0,300.0  200.0,200.0)"));
  ASSERT_EQ(atspi({"wait", "Cannot record two displays"}), 0);
  QByteArray controls;
  atspi({"list"}, &controls);
  EXPECT_TRUE(controls.contains("{\"role\": \"push button\", \"name\": \"Cannot record two displays\", \"enabled\": false"))
      << controls.constData();

  ASSERT_TRUE(clickControl("Capture an Image"));
  const QImage written = writtenCapture().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(written.size(), QSize(200, 200));
  EXPECT_EQ(written.pixel(50, 100) & 0xffffff, 0xc02020u);
  EXPECT_EQ(written.pixel(150, 100) & 0xffffff, 0x2020c0u);
  EXPECT_TRUE(samePixels(written, expected));
}

// The grabber's shared memory and the selector's windows go with the application, while the X
// connection is still there: a quit after a capture ends with status 0, not with a signal.
TEST_F(CaptureRoad, QuitAfterACaptureEndsCleanly) {
  startVesk();
  openSelector();
  drag({300, 300}, {500, 450});
  ASSERT_TRUE(logged("CaptureControl: regionSelected"));
  ASSERT_TRUE(clickControl("Capture an Image"));
  ASSERT_TRUE(waitFor([&] { return captures().size() == 1; }));
  vesk.terminate();   // ends through the normal quit, as the menu's Quit does
  ASSERT_TRUE(vesk.waitForFinished(15000));
  EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit) << "ended by a signal";
  EXPECT_EQ(vesk.exitCode(), 0);
  EXPECT_TRUE(log().contains("AC dealloc -- app quitting"));
}

// A session whose X server goes away (logout, a crashed server) ends Vesk through Qt's own exit;
// nothing of ours then touches the connection that is gone.
TEST_F(CaptureRoad, DisplayGoingAwayAfterACaptureEndsWithoutASignal) {
  startPrivateServer({1280, 800});
  ASSERT_FALSE(HasFatalFailure());
  // Qt ends the program with exit() when its X connection breaks, so worker threads that have
  // finished by then are never joined: not a leak of ours.
  extraTsanOptions = "report_thread_leaks=0";
  startVesk();
  openSelector();
  xdotool({"key", "Escape"});
  ASSERT_TRUE(logged("OrvaneController: userCanceledSelection"));
  killPrivateServer();
  ASSERT_TRUE(vesk.waitForFinished(15000));
  EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit) << "ended by a signal";
}

// A capture that cannot be written is reported and opens nothing: here "New Captures" is taken by
// a plain file, so no folder can be made there.
TEST_F(CaptureRoad, ACaptureThatCannotBeWrittenIsReportedAndLeavesNoFile) {
  startVesk();
  QDir(newCaptures()).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(newCaptures()).path()));
  QFile blocker(newCaptures());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  openSelector();
  drag({300, 300}, {500, 450});
  ASSERT_TRUE(logged("CaptureControl: regionSelected"));
  ASSERT_TRUE(clickControl("Capture an Image"));
  ASSERT_TRUE(logged("OrvaneController: the capture was not saved"));
  EXPECT_FALSE(log().contains("CC Captured image to temp file"));
  QByteArray alert;
  EXPECT_TRUE(waitFor([&] {
    run("xdotool", {"search", "--onlyvisible", "--name", "^Capture Not Saved$"}, &alert);
    return !alert.trimmed().isEmpty();
  })) << "the user is told";
  EXPECT_TRUE(QFileInfo(newCaptures()).isFile()) << "the blocking file is left as it was";
  EXPECT_EQ(QFileInfo(newCaptures()).size(), 0);
}

// Three 5K screens side by side: a capture of all of them (177 MB of pixels, past Qt's default
// limit for a decoded image) opens in the editor with its pixels, not as an empty canvas.
TEST_F(CaptureRoad, ACaptureOfThreeFiveKScreensOpensInTheEditor) {
  constexpr QSize kRoot(15360, 2880);
  dragOnAScreenOfItsOwn(kRoot, {0, 0}, {kRoot.width() - 1, kRoot.height() - 1});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(logged("CaptureControl: regionSelected"));
  ASSERT_TRUE(clickControl("Capture an Image"));
  ASSERT_EQ(atspi({"wait", "Arrow", "240"}), 0) << "no editor";
  EXPECT_FALSE(log().contains("Unable to read capture")) << log().constData();
  EXPECT_FALSE(log().contains("cannot be opened in the editor")) << log().constData();

  // The canvas shows the stripes, not white.
  const QRect canvas = controlFrame("Capture").intersected(QRect(QPoint(0, 0), kRoot));
  ASSERT_FALSE(canvas.isEmpty());
  const auto whiteShare = [&] {
    const QImage shown = rootPixels(canvas.intersected(QRect(canvas.topLeft(), QSize(4000, 200))))
                             .convertToFormat(QImage::Format_RGB32);
    int white = 0;
    for (int x = 0; x < shown.width(); x += 8) {
      if ((shown.pixel(x, shown.height() / 2) & 0xffffff) == 0xffffff) ++white;
    }
    return double(white) / std::max(1, shown.width() / 8);
  };
  EXPECT_TRUE(waitFor([&] { return whiteShare() < 0.5; })) << "the canvas is empty";
}

// With the history unavailable (a plain file where its folder must be), Cancel in the editor
// still takes the capture out of New Captures: nothing there stays for ever.
TEST_F(CaptureRoad, CancelInTheEditorWithTheHistoryUnavailableRemovesTheCapture) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(historyDir()).path()));
  QFile blocker(historyDir());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openSelector();
  drag({300, 300}, {500, 450});
  ASSERT_TRUE(logged("CaptureControl: regionSelected"));
  ASSERT_TRUE(clickControl("Capture an Image"));
  ASSERT_EQ(atspi({"wait", "Arrow"}), 0) << "no editor";
  ASSERT_EQ(captures().size(), 1);
  // The capture panel has a Cancel of its own: the editor's is the only one once the panel is gone.
  ASSERT_EQ(atspi({"gone", "Capture an Image"}), 0) << "the capture panel stayed";
  ASSERT_TRUE(clickControl("Cancel"));
  ASSERT_TRUE(logged("OrvaneController: editorDoneWithFilePath"));
  EXPECT_TRUE(waitFor([&] { return captures().isEmpty(); })) << captures().join(", ").toStdString();
}

// A capture nearly as large as the screen: its editor, scroll bars and share panel included, lies
// on the screen where the user can reach all of it.
TEST_F(CaptureRoad, ANearlyFullScreenCaptureOpensAnEditorThatLiesOnTheScreen) {
  const QRect screen(0, 0, 1920, 1080);
  dragOnAScreenOfItsOwn(screen.size(), {30, 40}, {30 + 1860, 40 + 1000});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(logged("CaptureControl: regionSelected (30.0,40.0  1860.0,1000.0)"))
      << log().constData();
  ASSERT_TRUE(clickControl("Capture an Image"));
  ASSERT_EQ(atspi({"wait", "Arrow"}), 0) << "no editor";
  const QRect editor = steadyWindowFrame("Image Editor");  // slid into place
  ASSERT_FALSE(editor.isEmpty());
  keepScreenshot(screen, "CaptureRoad-NearlyFullScreenEditor.png");
  EXPECT_TRUE(screen.contains(editor))
      << editor.x() << "," << editor.y() << " " << editor.width() << "x" << editor.height();
  // Clear of the sun, which opens into its whole window.
  const QRect sun = windowFrame("Vesk");
  ASSERT_FALSE(sun.isEmpty());
  EXPECT_FALSE(editor.intersects(sun)) << "sun " << sun.x() << "," << sun.y() << ", editor "
                                       << editor.x() << "," << editor.y() << " " << editor.width()
                                       << "x" << editor.height();
  const QRect canvas = controlFrame("Capture");
  ASSERT_FALSE(canvas.isEmpty());
  const QRect share = steadyWindowFrame("Share");
  EXPECT_TRUE(share.isEmpty() || screen.contains(share))
      << share.x() << "," << share.y() << " " << share.width() << "x" << share.height();
}

// A capture away from the screen's top-left corner: the editor's share row lies on the screen at
// the editor's lower edge (its first showing once carried the row by the editor's whole position,
// below the screen), and a share button there answers the real pointer.
TEST_F(CaptureRoad, TheShareRowOfACaptureAwayFromTheCornerLiesAtTheEditorsFootAndAnswersThePointer) {
  const QRect screen(0, 0, 1280, 800);
  dragOnAScreenOfItsOwn(screen.size(), {500, 300}, {800, 600});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(logged("CaptureControl: regionSelected (500.0,200.0  300.0,300.0)")) << selections();
  ASSERT_TRUE(clickControl("Capture an Image"));
  ASSERT_EQ(atspi({"wait", "Copy"}), 0) << "no editor";

  const QRect editor = steadyWindowFrame("Image Editor");
  const QRect shareRow = steadyWindowFrame("Share");
  ASSERT_FALSE(editor.isEmpty());
  ASSERT_FALSE(shareRow.isEmpty());
  keepScreenshot(screen, "CaptureRoad-ShareRowAtTheEditorsFoot.png");
  const auto text = [](QRect r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
  };
  EXPECT_TRUE(screen.contains(editor)) << text(editor);
  EXPECT_TRUE(screen.contains(shareRow)) << text(shareRow);
  EXPECT_EQ(shareRow.bottom(), editor.bottom()) << "editor " << text(editor) << ", share row " << text(shareRow);
  EXPECT_TRUE(editor.contains(QRect(shareRow.left(), editor.top(), shareRow.width(), 1)))
      << "editor " << text(editor) << ", share row " << text(shareRow);

  ASSERT_TRUE(clickControl("Copy"));
  EXPECT_EQ(atspi({"wait", "Capture Copied"}), 0) << "the click shared nothing";
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Image Editor"); }));
}

}  // namespace
