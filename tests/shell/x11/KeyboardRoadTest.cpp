// The built program used from the keyboard alone and read by a screen reader: the hot key, a region
// chosen with the arrows and Return (as the selector's description tells), the image chosen on the
// panel, a box drawn with the rectangle tool, the capture shared to Save, all through XTest keys;
// at every window passed, what its labels show is read over AT-SPI, and the windows are known by
// their roles; Escape dismisses the toast. Then the history's cell is selected and opened with a
// screen reader's actions, and Escape leaves the editor and the more ball's quit question.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTime>

#include "support/PulseNullSink.h"
#include "support/Wait.h"
#include "support/program/AtspiHelper.h"
#include "support/program/AtspiListing.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::AtspiNode;
using vesk::test::waitFor;

class KeyboardRoad : public vesk::test::VeskDriver {
 protected:
  // The region, from its top-left corner, in screen pixels.
  static constexpr QRect kRegion{200, 150, 640, 400};

  QString outFolder() const { return home.filePath("Saved Captures"); }

  QList<AtspiNode> controls() {
    QByteArray listing;
    atspi({"list"}, &listing);
    return vesk::test::atspiNodes(listing);
  }
  QString focused() { return focusedControl(); }
  bool focusReaches(const QString &name) { return waitFor([&] { return focused() == name; }, 5000); }
  void key(const QString &keys, int times = 1) {
    xdotool({"key", "--repeat", QString::number(times), "--delay", "15", keys});
  }
  // Tab, once the focus has moved on from where it was: what has it then.
  QString tabOn() {
    const QString from = focused();
    key("Tab");
    waitFor([&] { return focused() != from; }, 5000);
    return focused();
  }

  // The top-level window of that title as a screen reader knows it: its role.
  QString windowRole(const QString &title) {
    for (const AtspiNode &node : controls()) {
      if (node.name == title && node.window == title) return node.role;
    }
    return {};
  }
  // What each showing label of the window says to a screen reader, name and description; every
  // one says something.
  QStringList labelsOf(const QString &window) {
    QStringList read;
    for (const AtspiNode &node : controls()) {
      if (node.window != window || !node.showing || node.role != "label") continue;
      EXPECT_FALSE(node.name.isEmpty() && node.description.isEmpty()) << "a silent label in " << window.toStdString();
      read << (node.description.isEmpty() ? node.name : node.name + ": " + node.description);
    }
    return read;
  }

  // The middle of the canvas's top edge is in the kit's focus-ring colour.
  bool focusRingOnCanvas() {
    const QRect canvas = controlFrame("Capture");
    if (canvas.isEmpty()) return false;
    const QRgb edge = rootPixels(canvas).pixel(canvas.width() / 2, 1);
    return std::abs(qRed(edge) - 100) < 40 && std::abs(qGreen(edge) - 180) < 40 &&
           std::abs(qBlue(edge) - 255) < 40;
  }

  QPoint pointer() {
    QByteArray where;
    EXPECT_EQ(run("xdotool", {"getmouselocation", "--shell"}, &where), 0);
    QPoint at;
    for (const QByteArray &line : where.split('\n')) {
      if (line.startsWith("X=")) at.setX(line.mid(2).toInt());
      if (line.startsWith("Y=")) at.setY(line.mid(2).toInt());
    }
    return at;
  }

  // The more ball, opened as a screen reader opens it.
  void openMoreBall() {
    ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
    ASSERT_EQ(atspi({"press", "More"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk Menu"); }));
  }

  // The region dragged on the striped window, then the panel's video button by Tab and Return.
  void chooseVideoWithTheKeys() {
    stripedWindow({100, 100, 900, 560}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});
    openSelector();
    ASSERT_FALSE(HasFatalFailure());
    drag(kRegion.topLeft(), kRegion.topLeft() + QPoint(kRegion.width(), kRegion.height()));
    // The panel takes the keys once its video button can be pressed.
    ASSERT_TRUE(waitFor([&] {
      for (const AtspiNode &node : controls()) {
        if (node.name == "Capture a Video" && node.showing) return node.enabled;
      }
      return false;
    })) << "no video button to press";
    key("Tab");
    key("Return");
  }

  // The arrows move the pointer ten pixels a press, one with Alt: from wherever it is to `to`,
  // where it is once the selector has taken every press.
  void movePointerWithKeys(QPoint to) {
    const QPoint way = to - pointer();
    const auto go = [this](int pixels, const char *forward, const char *back) {
      const QString direction = QString::fromLatin1(pixels >= 0 ? forward : back);
      const int steps = std::abs(pixels);
      if (steps / 10 > 0) key(direction, steps / 10);
      if (steps % 10 > 0) key("alt+" + direction, steps % 10);
    };
    go(way.x(), "Right", "Left");
    go(way.y(), "Down", "Up");
    ASSERT_TRUE(waitFor([&] { return pointer() == to; }))
        << "the pointer stopped at " << pointer().x() << "," << pointer().y();
  }
};

TEST_F(KeyboardRoad, ACaptureIsTakenAnnotatedAndSavedWithTheKeysAndEveryValueShownIsRead) {
  ASSERT_TRUE(QDir().mkpath(outFolder()));
  setUpSaveButton(outFolder());
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  stripedWindow({100, 100, 900, 560}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});

  // The hot key, then the region with the arrows: Return presses at its corner, Return again
  // releases at the opposite one.
  openSelector();
  ASSERT_FALSE(HasFatalFailure());
  // A screen reader tells, with the selector's window, how the keys choose the area.
  QString told;
  for (const AtspiNode &node : controls())
    if (node.name == "Select Capture Area" && node.window == "Select Capture Area") told = node.description;
  EXPECT_TRUE(told.contains("arrow keys") && told.contains("Return")) << told.toStdString();
  movePointerWithKeys(kRegion.topLeft());
  ASSERT_FALSE(HasFatalFailure());
  key("Return");
  movePointerWithKeys(kRegion.topLeft() + QPoint(kRegion.width(), kRegion.height()));
  key("Return");
  ASSERT_TRUE(waitForControl("Capture an Image")) << log().right(2000).constData();
  EXPECT_TRUE(log().contains("regionSelected (200.0,250.0  640.0,400.0)")) << log().right(2000).constData();

  // The panel: its size read out; the image button shows the focus, Return presses it.
  EXPECT_EQ(labelsOf("Capture Controls"), (QStringList{"Size", "640 x 400"}));
  EXPECT_EQ(windowRole("Capture Controls"), "frame");
  keepScreenshot(windowFrame("Capture Controls").adjusted(-10, -10, 10, 10), "KeyboardRoad-panel-focus.png");
  key("Return");
  ASSERT_EQ(atspi({"wait", "Arrow", "20"}), 0) << "no editor";

  // The editor: the canvas has the keys. Tab goes to the tools (one stop: the arrows choose),
  // Down chooses the rectangle, Shift+Tab comes back and Return draws it over the middle.
  EXPECT_TRUE(focusReaches("Capture")) << focused().toStdString();
  EXPECT_TRUE(waitFor([&] { return focusRingOnCanvas(); })) << "the canvas shows no focus";
  keepScreenshot(controlFrame("Capture").adjusted(-10, -10, 10, 10), "KeyboardRoad-canvas-focus.png");
  EXPECT_EQ(windowRole("Image Editor"), "frame");
  EXPECT_EQ(windowRole("Tools"), "frame");
  key("Tab");
  EXPECT_TRUE(focusReaches("Arrow")) << focused().toStdString();
  EXPECT_TRUE(waitFor([&] { return !focusRingOnCanvas(); })) << "the ring stayed with the focus gone";
  key("Down");
  EXPECT_TRUE(focusReaches("Rectangle")) << focused().toStdString();
  keepScreenshot(windowFrame("Tools").adjusted(-10, -10, 10, 10), "KeyboardRoad-tools-focus.png");
  key("shift+Tab");
  EXPECT_TRUE(focusReaches("Capture")) << focused().toStdString();
  key("Return");
  EXPECT_TRUE(waitFor([&] {
    for (const AtspiNode &node : controls()) {
      if (node.name == "Undo" && node.enabled) return true;
    }
    return false;
  })) << "nothing drawn: Undo has nothing to undo";

  // On through the palette to the share row's Save.
  QStringList passed;
  for (int i = 0; i < 20 && focused() != "Save"; ++i) {
    passed << tabOn();
    if (passed.last() == "Color")
      keepScreenshot(windowFrame("Tools").adjusted(-10, -10, 10, 10), "KeyboardRoad-colour-focus.png");
  }
  ASSERT_EQ(focused(), "Save") << passed.join(", ").toStdString();
  EXPECT_TRUE(passed.contains("Color") && passed.contains("Undo")) << passed.join(", ").toStdString();
  keepScreenshot(windowFrame("Share").adjusted(-10, -10, 10, 10), "KeyboardRoad-share-focus.png");
  key("Return");

  // The toast is a notification named by its title, whose texts and link are read.
  ASSERT_EQ(atspi({"wait", "Capture Saved", "20"}), 0) << log().right(3000).constData();
  EXPECT_EQ(windowRole("Capture Saved"), "notification");
  const QStringList toast = labelsOf("Capture Saved");
  EXPECT_TRUE(toast.contains("Capture Saved")) << toast.join(" | ").toStdString();
  EXPECT_TRUE(toast.contains("Your capture has been saved and the file path is ready to be pasted."))
      << toast.join(" | ").toStdString();
  bool linkFollowable = false;
  for (const AtspiNode &node : controls()) {
    if (node.window == "Capture Saved" && node.name == "Open the file")
      linkFollowable = node.role == "link" && node.actions.contains("Press");
  }
  EXPECT_TRUE(linkFollowable);
  // Escape in the toast, once it has the keys (a click in it), dismisses it as OK does.
  click(controlCentre("Your capture has been saved and the file path is ready to be pasted."));
  ASSERT_TRUE(waitFor([&] {
    QByteArray focus;
    run("xdotool", {"getwindowfocus", "getwindowname"}, &focus);
    return focus.trimmed() == "Capture Saved";
  })) << "the click did not give the toast the keys";
  key("Escape");
  EXPECT_EQ(atspi({"gone", "Capture Saved", "5"}), 0) << "Escape left the toast up";

  // The saved capture holds the box: its red outline crosses the middle half's upper edge.
  QString saved;
  ASSERT_TRUE(waitFor([&] {
    const QStringList files = QDir(outFolder()).entryList({"*.png"}, QDir::Files);
    if (files.size() == 1) saved = QDir(outFolder()).filePath(files.front());
    return !saved.isEmpty() && !QImage(saved).isNull();
  })) << log().right(3000).constData();
  const QImage png = QImage(saved).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(png.size(), kRegion.size());
  const auto red = [&png](QPoint p) {
    const QRgb c = png.pixel(p);
    return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
  };
  bool edge = false;
  for (int y = 95; y <= 105; ++y) edge = edge || red({kRegion.width() / 2, y});
  EXPECT_TRUE(edge) << "no box edge at the middle half's top";
  EXPECT_FALSE(red({kRegion.width() / 2, kRegion.height() / 2})) << "a box, not a filled area";

  // The history: the cell is selected and opened with a screen reader's actions, and the screen
  // reader hears that it was selected and has the focus.
  vesk::test::AtspiEventWatch hearing;
  ASSERT_TRUE(hearing.start(environment(), vesk.processId(),
                            {"object:state-changed:selected", "object:state-changed:focused", "focus:"}));
  ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
  ASSERT_EQ(atspi({"press", "History"}), 0);
  QString cell;
  ASSERT_TRUE(waitFor([&] {
    for (const AtspiNode &node : controls()) {
      if (node.role == "list item" && node.showing) cell = node.name;
    }
    return !cell.isEmpty();
  })) << "no capture in the history window";
  for (const AtspiNode &node : controls()) {
    if (node.name == cell && node.role == "list item") {
      EXPECT_EQ(node.actions, (QStringList{"SetFocus", "View", "Share", "Delete"}));
      EXPECT_FALSE(node.selected);
    }
  }
  ASSERT_EQ(atspi({"focus", cell}), 0);
  EXPECT_TRUE(waitFor([&] {
    for (const AtspiNode &node : controls()) {
      if (node.name == cell && node.role == "list item") return node.selected;
    }
    return false;
  })) << "grabbing the focus did not select the cell";
  EXPECT_TRUE(waitFor([&] {
    bool selected = false, focused = false;
    for (const auto &event : hearing.heard()) {
      if (event.name != cell) continue;
      selected = selected || (event.type == "object:state-changed:selected" && event.detail1 == 1);
      focused = focused || (event.type == "object:state-changed:focused" && event.detail1 == 1);
    }
    return selected && focused;
  })) << "a screen reader heard nothing of the selection";
  ASSERT_EQ(atspi({"act", cell, "View"}), 0);
  ASSERT_EQ(atspi({"wait", "Arrow", "20"}), 0) << "View opened no editor";

  // Escape is the editor's Cancel: it closes, and the history keeps its capture.
  ASSERT_TRUE(waitFor([&] { return windowShowing("Image Editor"); }));
  EXPECT_TRUE(focusReaches("Capture")) << focused().toStdString();
  key("Escape");
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Image Editor"); })) << "Escape left the editor open";
  EXPECT_EQ(QDir(historyDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

// The video button of the panel opens the sound-input chooser beside it, whose window never takes
// the keys either: the panel hands them over, so the arrows choose the input and Return is its
// Continue, which stores the input and starts the recording.
TEST_F(KeyboardRoad, TheSoundInputChooserIsAnsweredWithTheKeys) {
  if (QProcess::execute("pactl", {"info"}) != 0) GTEST_SKIP() << "no sound server";
  const vesk::test::PulseNullSink sink("vesk_keyroad", "KeyRoadSink");
  ASSERT_TRUE(sink.loaded());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  chooseVideoWithTheKeys();
  ASSERT_FALSE(HasFatalFailure());
  const QString input = "Monitor of KeyRoadSink";
  ASSERT_TRUE(waitForControl(input)) << "no sound-input chooser";
  const auto selectedInput = [&] {
    for (const AtspiNode &node : controls()) {
      if (node.window == "Audio Input" && node.role == "list item" && node.selected) return node.name;
    }
    return QString();
  };
  ASSERT_TRUE(waitFor([&] { return !selectedInput().isEmpty(); })) << "no input selected";
  // Up to the first input, then down: each press moves the selection until the list ends.
  for (const char *way : {"Up", "Down"}) {
    while (selectedInput() != input) {
      const QString from = selectedInput();
      key(way);
      if (!waitFor([&] { return selectedInput() != from; }, 3000)) break;
    }
  }
  ASSERT_EQ(selectedInput(), input);
  // One focus ring shows, the chooser's: none is left on the panel's buttons below it.
  const auto ringPixels = [&](const QString &control) {
    const QImage shown = rootPixels(controlFrame(control).adjusted(-2, -2, 2, 2));
    int ring = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb c = shown.pixel(x, y);
        ring += qAbs(qRed(c) - 100) < 30 && qAbs(qGreen(c) - 180) < 30 && qBlue(c) > 220;
      }
    return ring;
  };
  EXPECT_GT(ringPixels("Continue"), 20) << "no focus ring on Continue";
  for (const char *button : {"Capture an Image", "Capture a Video"})
    EXPECT_EQ(ringPixels(button), 0) << button << " still shows the panel's focus";
  keepScreenshot(windowFrame("Audio Input").adjusted(-10, -10, 10, 80), "KeyboardRoad-sound-input.png");
  key("Return");
  EXPECT_TRUE(waitFor([&] { return prefs().value("audioDeviceID").toString() == "vesk_keyroad.monitor"; }))
      << log().right(2000).constData();
  ASSERT_TRUE(waitFor([&] { return windowShowing("Recording Controls"); })) << "no recording started";
  EXPECT_EQ(atspi({"press", "Cancel", "Recording Controls"}), 0);
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Recording Controls"); }));
}

// The preview of a recording: Tab goes from the picture to Play, Space plays the movie, the focus
// is on Play again once it has played, and Escape closes the preview once its question is
// answered: the recording was never shared, so Escape asks before it is deleted.
TEST_F(KeyboardRoad, TheRecordingsPreviewIsPlayedAndLeftWithTheKeys) {
  if (QProcess::execute("pactl", {"info"}) != 0) GTEST_SKIP() << "no sound server";
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  chooseVideoWithTheKeys();
  ASSERT_FALSE(HasFatalFailure());
  // No input is stored yet: the chooser asks, and Return is its Continue once the inputs are listed.
  ASSERT_TRUE(waitFor([&] {
    for (const AtspiNode &node : controls()) {
      if (node.window == "Audio Input" && node.name == "Continue") return node.enabled;
    }
    return false;
  })) << "no sound-input chooser to continue";
  key("Return");
  ASSERT_TRUE(waitFor([&] { return windowShowing("Recording Controls"); })) << "no recording started";
  // Two seconds of movie, read off the recording's clock.
  ASSERT_TRUE(waitFor([&] {
    for (const AtspiNode &node : controls()) {
      // "m:ss / m:ss": a listing that takes over a second under load may pass 0:02 by.
      if (node.name == "Recording Time")
        return QTime::fromString(node.description.section(" / ", 0, 0), "m:ss") >= QTime(0, 0, 2);
    }
    return false;
  })) << "the recording's clock does not run";
  // A running recording has no key of its own (the hot key pauses it): Stop as a screen reader does.
  ASSERT_EQ(atspi({"press", "Stop Recording"}), 0);
  ASSERT_TRUE(waitForControl("Play")) << "no preview";
  EXPECT_TRUE(focusReaches("Movie")) << focused().toStdString();
  key("Tab");
  EXPECT_TRUE(focusReaches("Play")) << focused().toStdString();
  keepScreenshot(windowFrame("Video Editor").adjusted(-10, -10, 10, 10), "KeyboardRoad-preview-play-focus.png");
  key("space");
  EXPECT_EQ(atspi({"gone", "Play"}), 0) << "Space did not play the movie";
  EXPECT_TRUE(waitForControl("Play")) << "the movie did not end";
  EXPECT_TRUE(focusReaches("Play")) << focused().toStdString();
  key("Escape");
  ASSERT_TRUE(waitFor([&] { return windowShowing("Delete Recording"); })) << "Escape did not ask";
  EXPECT_TRUE(focusReaches("Keep Recording")) << focused().toStdString();
  // The other answer is one Tab away, and Return gives it.
  key("Tab");
  EXPECT_TRUE(focusReaches("Delete Recording")) << focused().toStdString();
  key("Return");
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Video Editor"); })) << "the preview stayed open";
}

TEST_F(KeyboardRoad, EscapeAnswersNoToTheQuitQuestionAndClosesTheMoreBall) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openMoreBall();
  ASSERT_FALSE(HasFatalFailure());
  // The title page's painted lines are read as well.
  bool titleRead = false;
  for (const AtspiNode &node : controls()) {
    titleRead = titleRead || (node.window == "Vesk Menu" && node.name == "Vesk " VESK_VERSION &&
                              node.description == "Capture your screen. Share it anywhere.");
  }
  EXPECT_TRUE(titleRead) << "the version on the title page is not read";
  ASSERT_EQ(atspi({"press", "Quit"}), 0);
  ASSERT_EQ(atspi({"wait", "Do you really want to quit Vesk?"}), 0);
  key("Escape");
  EXPECT_EQ(atspi({"gone", "Do you really want to quit Vesk?"}), 0) << "the quit question stayed";
  EXPECT_EQ(vesk.state(), QProcess::Running);
  EXPECT_TRUE(windowShowing("Vesk Menu"));
  key("Escape");
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Vesk Menu"); })) << "Escape left the ball open";
  EXPECT_EQ(vesk.state(), QProcess::Running);
}

// The more ball's floating buttons are on the Tab road: the ball opens with the focus on Done,
// Tab goes on to Send Feedback and Preferences, and Return opens the preferences, whose controls
// follow.
TEST_F(KeyboardRoad, TabGoesAlongTheMoreBallsButtonsAndReturnPressesThem) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openMoreBall();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(focusReaches("Done")) << focused().toStdString();
  QStringList passed;
  for (int i = 0; i < 2; ++i) passed << tabOn();
  EXPECT_EQ(passed, (QStringList{"Send Feedback", "Preferences"}));
  keepScreenshot(windowFrame("Vesk Menu"), "KeyboardRoad-more-ball-focus.png");
  key("Return");
  ASSERT_TRUE(waitForControl("Capture Shortcut")) << "Return did not open the preferences";
  passed.clear();
  for (int i = 0; i < 3; ++i) passed << tabOn();
  EXPECT_EQ(passed, (QStringList{"Help", "Quit", "Capture Shortcut"}));
  key("Escape");
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Vesk Menu"); })) << "Escape left the ball open";
}

}  // namespace
