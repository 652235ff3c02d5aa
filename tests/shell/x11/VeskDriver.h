#pragma once

// Drives the built program on the test's X server as a user would: the hot key through XTest, the
// pointer and keys through xdotool, controls by their accessible names over AT-SPI
// (tests/support/atspi-control), results read from the files, the clipboard and the log it writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>
#include <vector>

#include "platform/PropertyList.h"
#include "platform/X11ScreenGrabber.h"
#include "support/Wait.h"
#include "support/ProgramEnvironment.h"

namespace vesk::test {


class VeskDriver : public ::testing::Test {
 protected:
  QTemporaryDir home;
  QByteArray displayName = qgetenv("DISPLAY");
  Display *display = nullptr;
  QProcess vesk;

  void TearDown() override {
    stopVesk();
    if (display != nullptr) XCloseDisplay(display);
  }

  // Starts the program and waits until its start-up has finished (the hot key is grabbed).
  void startVesk() {
    if (display == nullptr) display = XOpenDisplay(displayName.constData());
    ASSERT_NE(display, nullptr);
    const qsizetype starts = log().count("Set-up finished");
    // A start after the first run (whose account window is FirstRunProgramTest's).
    if (!QFile::exists(prefsFile())) {
      QDir().mkpath(QFileInfo(prefsFile()).path());
      ASSERT_TRUE(vesk::PropertyList::writeFile(prefsFile(), QVariantMap{{"LaunchCount", 0}}, vesk::PlistFormat::Xml));
    }
    vesk.setProcessEnvironment(environment());
    vesk.setProcessChannelMode(QProcess::ForwardedChannels);
    vesk.start(VESK_PROGRAM, {});
    ASSERT_TRUE(vesk.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return log().count("Set-up finished") > starts && QFile::exists(prefsFile()); }, 30000));
    QThread::msleep(500);
  }

  void stopVesk() {
    if (vesk.state() == QProcess::NotRunning) return;
    vesk.terminate();
    if (!vesk.waitForFinished(5000)) vesk.kill();
    vesk.waitForFinished();
  }

  // kill -9: no shut-down at all.
  void killVesk() {
    vesk.kill();
    vesk.waitForFinished();
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = vesk::test::programEnvironment(home);
    env.insert("DISPLAY", QString::fromLatin1(displayName));
    if (!extraTsanOptions.isEmpty()) {
      env.insert("TSAN_OPTIONS", env.value("TSAN_OPTIONS") + ':' + extraTsanOptions);
    }
    return env;
  }
  // Added to the program's ThreadSanitizer options (only builds with it read them).
  QString extraTsanOptions;

  QString prefsFile() const { return home.filePath("config/vesk/com.holVane.vesk.plist"); }
  QString profilesDir() const { return home.filePath("data/Holvane/Vesk/Profiles"); }
  QString historyDir() const { return home.filePath("data/Holvane/Vesk/Bin"); }
  QString newCaptures() const { return home.filePath("cache/vesk/tmp/New Captures"); }
  QByteArray log() const {
    QFile file(home.filePath("state/vesk/logs/Vesk.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QStringList captures() const { return QDir(newCaptures()).entryList({"*.png"}, QDir::Files); }
  // The one new capture once it has been written (its name is reserved with an empty file first);
  // a null image when there is none in time.
  QImage writtenCapture() const {
    QImage written;
    waitFor([&] {
      const QStringList names = captures();
      if (names.size() == 1) written = QImage(QDir(newCaptures()).filePath(names.front()));
      return !written.isNull();
    });
    return written;
  }

  int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) return -1;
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
  // The frame of a showing control on the screen (X11 pixels); empty when it is not found.
  QRect controlFrame(const QString &name) {
    QByteArray output;
    if (atspi({"geometry", name}, &output) != 0) return {};
    const QList<QByteArray> parts = output.trimmed().split(' ');
    return parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt())
                             : QRect();
  }

  void pressCaptureKey() {
    const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode one = XKeysymToKeycode(display, XK_1);
    for (KeyCode k : {ctrl, shift, one}) XTestFakeKeyEvent(display, k, True, CurrentTime);
    for (KeyCode k : {one, shift, ctrl}) XTestFakeKeyEvent(display, k, False, CurrentTime);
    XSync(display, False);
  }

  bool windowShowing(const QString &title) {
    QByteArray found;
    run("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}, &found);
    return !found.trimmed().isEmpty();
  }
  bool selectorShowing() { return windowShowing("RegionSelector"); }
  // The frame of the showing top-level window with this title (X11 pixels); empty when none shows.
  QRect windowFrame(const QString &title) {
    QByteArray geometry;
    run("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$", "getwindowgeometry"}, &geometry);
    const QRegularExpressionMatch match =
        QRegularExpression(R"(Position: (\d+),(\d+).*Geometry: (\d+)x(\d+))", QRegularExpression::DotMatchesEverythingOption)
            .match(QString::fromLatin1(geometry));
    return match.hasMatch() ? QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                                    match.captured(4).toInt())
                            : QRect();
  }
  // Keeps what the screen shows in `rect` for a person to look at: into $VESK_GALLERY_DIR when set
  // (the committed screenshots come from there), else the build's screenshots folder.
  void keepScreenshot(QRect rect, const QString &name) {
    const QString folder =
        qEnvironmentVariableIsSet("VESK_GALLERY_DIR") ? qEnvironmentVariable("VESK_GALLERY_DIR") : "screenshots";
    QDir().mkpath(folder);
    EXPECT_TRUE(rootPixels(rect).save(QDir(folder).filePath(name))) << name.toStdString();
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

}  // namespace vesk::test
