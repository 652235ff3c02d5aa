// The capture road of the built program, driven as a user would: the hot key (XTest), the pointer
// and keys (xdotool), the capture-type panel's buttons by their accessible names (AT-SPI), and the
// results read from the files and the log the program writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>

#include "platform/PropertyList.h"
#include "platform/X11ScreenGrabber.h"

namespace {

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(50);
  }
  return true;
}

class CaptureRoad : public ::testing::Test {
 protected:
  QTemporaryDir home;
  QByteArray displayName = qgetenv("DISPLAY");
  Display *display = nullptr;
  QProcess vesk;
  QProcess privateServer;

  void TearDown() override {
    if (vesk.state() != QProcess::NotRunning) {
      vesk.terminate();
      if (!vesk.waitForFinished(5000)) vesk.kill();
      vesk.waitForFinished();
    }
    if (display != nullptr) XCloseDisplay(display);
    if (privateServer.state() != QProcess::NotRunning) {
      privateServer.kill();
      privateServer.waitForFinished();
    }
  }

  // A private X server whose one root window RandR splits into two monitors, so Qt sees two
  // displays: `left` at the origin and `right` beside it.
  void startTwoDisplayServer(QSize left, QSize right) {
    const QSize root(left.width() + right.width(), std::max(left.height(), right.height()));
    privateServer.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                                 QStringLiteral("%1x%2x24").arg(root.width()).arg(root.height()), "-nolisten",
                                 "tcp", "-noreset"});
    ASSERT_TRUE(privateServer.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return privateServer.waitForReadyRead(100) || privateServer.canReadLine(); }, 10000));
    displayName = ":" + privateServer.readLine().trimmed();
    const auto monitor = [&](const char *name, QSize size, int x, const char *output) {
      QProcess xrandr;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("DISPLAY", QString::fromLatin1(displayName));
      xrandr.setProcessEnvironment(env);
      xrandr.start("xrandr", {"--setmonitor", name,
                              QStringLiteral("%1/300x%2/200+%3+0").arg(size.width()).arg(size.height()).arg(x),
                              output});
      return xrandr.waitForFinished() && xrandr.exitCode() == 0;
    };
    ASSERT_TRUE(monitor("Left", left, 0, "screen"));
    ASSERT_TRUE(monitor("Right", right, left.width(), "none"));
  }

  void startVesk() {
    display = XOpenDisplay(displayName.constData());
    ASSERT_NE(display, nullptr);
    // A start after the first run (whose account window is FirstRunProgramTest's).
    QDir().mkpath(QFileInfo(prefsFile()).path());
    ASSERT_TRUE(vesk::PropertyList::writeFile(prefsFile(), QVariantMap{{"LaunchCount", 0}}, vesk::PlistFormat::Xml));
    vesk.setProcessEnvironment(environment());
    vesk.setProcessChannelMode(QProcess::ForwardedChannels);
    vesk.start(VESK_PROGRAM, {});
    ASSERT_TRUE(vesk.waitForStarted());
    // The hot key is grabbed once start-up has finished, which stores the video format.
    ASSERT_TRUE(waitFor([&] {
      const auto stored = vesk::PropertyList::readFile(prefsFile());
      return stored && stored->toMap().contains("PrefFormat");
    }));
    QThread::msleep(500);
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    env.insert("DISPLAY", QString::fromLatin1(displayName));
    return env;
  }

  QString prefsFile() const { return home.filePath("config/vesk/com.holVane.vesk.plist"); }
  QString newCaptures() const { return home.filePath("cache/vesk/tmp/New Captures"); }
  QByteArray log() const {
    QFile file(home.filePath("state/vesk/logs/Vesk.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QStringList captures() const { return QDir(newCaptures()).entryList({"*.png"}, QDir::Files); }

  int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) return -1;
    if (output != nullptr) *output = process.readAllStandardOutput();
    return process.exitCode();
  }
  int xdotool(const QStringList &arguments) { return run("xdotool", arguments); }
  int atspi(const QStringList &arguments, QByteArray *output = nullptr) {
    return run("/usr/bin/python3",
               QStringList{QStringLiteral(VESK_TEST_SUPPORT_DIR "/atspi-control"),
                           QString::number(vesk.processId())} + arguments,
               output);
  }

  void pressCaptureKey() {
    const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode one = XKeysymToKeycode(display, XK_1);
    for (KeyCode k : {ctrl, shift, one}) XTestFakeKeyEvent(display, k, True, CurrentTime);
    for (KeyCode k : {one, shift, ctrl}) XTestFakeKeyEvent(display, k, False, CurrentTime);
    XSync(display, False);
  }

  bool selectorShowing() {
    QByteArray found;
    run("xdotool", {"search", "--onlyvisible", "--name", "^RegionSelector$"}, &found);
    return !found.trimmed().isEmpty();
  }

  void openSelector() {
    pressCaptureKey();
    ASSERT_TRUE(waitFor([&] { return selectorShowing(); })) << "the hot key never showed the selector";
    QThread::msleep(200);
  }

  void drag(QPoint from, QPoint to) {
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
    QThread::msleep(100);
    xdotool({"mousedown", "1"});
    QThread::msleep(50);
    const QPoint middle = (from + to) / 2;
    xdotool({"mousemove", QString::number(middle.x()), QString::number(middle.y())});
    QThread::msleep(50);
    xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    QThread::msleep(100);
    xdotool({"mouseup", "1"});
  }

  bool logged(const QByteArray &line) {
    return waitFor([&] { return log().contains(line); });
  }

  // A top-level window painted with vertical stripes of the given colours (a background pixmap,
  // which the server repaints by itself whenever the window is uncovered).
  Window stripedWindow(QRect frame, std::vector<unsigned long> colours) {
    const Window root = DefaultRootWindow(display);
    const Pixmap pixmap = XCreatePixmap(display, root, unsigned(frame.width()), unsigned(frame.height()),
                                        unsigned(DefaultDepth(display, DefaultScreen(display))));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    const int stripe = frame.width() / int(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
      XSetForeground(display, gc, colours[i]);
      XFillRectangle(display, pixmap, gc, int(i) * stripe, 0, unsigned(stripe + 1), unsigned(frame.height()));
      XSetForeground(display, gc, colours[(i + 1) % colours.size()]);
      XFillRectangle(display, pixmap, gc, int(i) * stripe, int(i) * 7, 9, 9);   // a mark per stripe
    }
    XFreeGC(display, gc);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = pixmap;
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, root, frame.x(), frame.y(), unsigned(frame.width()),
                                        unsigned(frame.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixmap | CWOverrideRedirect, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    QThread::msleep(200);
    return window;
  }

  QImage rootPixels(QRect rect) {
    vesk::X11ScreenGrabber grabber(display);
    auto image = grabber.grab(rect);
    return image ? *image : QImage();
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
  run("xdotool", {"search", "--onlyvisible", "--name", "^CaptureSelector$", "getwindowgeometry"}, &geometry);
  EXPECT_TRUE(geometry.contains("Position: 200,600")) << geometry.constData();

  ASSERT_EQ(atspi({"press", "Capture an Image"}), 0);
  ASSERT_TRUE(waitFor([&] { return captures().size() == 1; }));
  ASSERT_TRUE(logged("CC Captured image to temp file"));
  const QImage written(QDir(newCaptures()).filePath(captures().front()));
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
  ASSERT_EQ(atspi({"press", "Cancel"}), 0);
  EXPECT_TRUE(waitFor([&] { return log().count("OrvaneController: userCanceledSelection") == 2; }));
  EXPECT_TRUE(waitFor([&] { return !selectorShowing(); }));
  QByteArray panel;
  run("xdotool", {"search", "--onlyvisible", "--name", "^CaptureSelector$"}, &panel);
  EXPECT_TRUE(panel.trimmed().isEmpty());
  EXPECT_TRUE(captures().isEmpty());
}

TEST_F(CaptureRoad, WindowSnapShiftFor169AndThePresetSnap) {
  startVesk();
  stripedWindow({300, 250, 400, 300}, {0x808080, 0x404040});
  openSelector();
  // A click on the window selects it (y up: 800 - 250 - 300 = 250).
  xdotool({"mousemove", "350", "300"});
  QThread::msleep(150);
  xdotool({"click", "1"});
  ASSERT_TRUE(logged("CaptureControl: regionSelected (300.0,250.0  400.0,300.0)"));

  ASSERT_EQ(atspi({"press", "Select Again"}), 0);
  ASSERT_TRUE(logged("CC redoSelecting"));
  xdotool({"keydown", "shift"});
  drag({100, 100}, {500, 400});
  xdotool({"keyup", "shift"});
  ASSERT_TRUE(logged("CaptureControl: regionSelected (100.0,400.0  534.0,300.0)"));

  ASSERT_EQ(atspi({"press", "Select Again"}), 0);
  xdotool({"keydown", "shift"});
  drag({100, 100}, {735, 455});
  xdotool({"keyup", "shift"});
  ASSERT_TRUE(logged("CaptureControl: regionSelected (100.0,340.0  640.0,360.0)"));
  xdotool({"key", "Escape"});
  EXPECT_TRUE(waitFor([&] { return !selectorShowing(); }));
}

TEST_F(CaptureRoad, SelectionAcrossTwoDisplaysCropsFromBothAndCannotBeRecorded) {
  startTwoDisplayServer({1280, 800}, {1024, 768});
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

  ASSERT_EQ(atspi({"press", "Capture an Image"}), 0);
  ASSERT_TRUE(waitFor([&] { return captures().size() == 1; }));
  const QImage written = QImage(QDir(newCaptures()).filePath(captures().front())).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(written.size(), QSize(200, 200));
  EXPECT_EQ(written.pixel(50, 100) & 0xffffff, 0xc02020u);
  EXPECT_EQ(written.pixel(150, 100) & 0xffffff, 0x2020c0u);
  EXPECT_TRUE(samePixels(written, expected));
}

}  // namespace
