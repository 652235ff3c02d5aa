// An image capture opened in the editor on a private X server, used as a user would: the pointer
// and keys through XTest, the buttons through AT-SPI. What is drawn must reach the saved PNG, and
// the Save button's folder and the clipboard must hold it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <functional>
#include "support/ProgramEnvironment.h"
#include "support/Wait.h"

namespace {

using vesk::test::waitFor;

class ImageEditorRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display) << "no X display";
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir().mkpath(home.filePath("out")));
    // A light blue capture with a dark stripe, so that blends can be told apart.
    QImage capture(480, 320, QImage::Format_RGB32);
    capture.fill(QColor(200, 220, 240));
    for (int y = 0; y < 320; ++y) capture.setPixel(60, y, qRgb(20, 20, 20));
    capturePath = home.filePath("capture.png");
    ASSERT_TRUE(capture.save(capturePath));
    startHost();
  }

  void TearDown() override {
    if (host.state() != QProcess::NotRunning) {
      host.terminate();
      if (!host.waitForFinished(5000)) {
        host.kill();
        host.waitForFinished();
      }
    }
    if (display) XCloseDisplay(display);
  }

  void startHost() {
    QProcessEnvironment env = vesk::test::programEnvironment(home);
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.setReadChannel(QProcess::StandardOutput);
    connect();
    host.start(VESK_EDITOR_HOST, {"--capture", capturePath, "--out", home.filePath("out")});
    ASSERT_TRUE(host.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return !line("CANVAS").isEmpty(); })) << output.join("\n").toStdString();
    const QStringList parts = line("CANVAS").split(' ');
    canvas = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
  }

  void connect() {
    QObject::connect(&host, &QProcess::readyReadStandardOutput, [this] {
      while (host.canReadLine()) output.append(QString::fromUtf8(host.readLine()).trimmed());
    });
  }

  QString line(const QString &prefix) const {
    for (const QString &l : output) if (l.startsWith(prefix + " ") || l == prefix) return l;
    return {};
  }
  qsizetype count(const QString &prefix) const {
    return std::count_if(output.begin(), output.end(),
                         [&](const QString &l) { return l.startsWith(prefix + " ") || l == prefix; });
  }
  QString lastLine(const QString &prefix) const {
    for (auto l = output.crbegin(); l != output.crend(); ++l)
      if (l->startsWith(prefix + " ") || *l == prefix) return *l;
    return {};
  }
  // Waits until the host says `said` after its first `before` lines.
  void waitUntilSaid(const QString &said, qsizetype before) {
    ASSERT_TRUE(waitFor([&] { return output.indexOf(said, before) >= 0; })) << output.join("\n").toStdString();
  }

  void press(const QString &control) {
    QProcess script;
    script.start("/usr/bin/python3", {VESK_ATSPI_SCRIPT, "VeskEditorHost", "press", control});
    ASSERT_TRUE(script.waitForFinished(30000));
    ASSERT_EQ(script.exitCode(), 0) << control.toStdString() << ": " << script.readAllStandardError().toStdString();
  }

  // Presses a tool's button and waits until the palette has chosen it.
  void chooseTool(const QString &tool) {
    press(tool);
    ASSERT_TRUE(waitFor([&] { return lastLine("TOOL") == "TOOL " + tool; })) << output.join("\n").toStdString();
  }

  void moveTo(QPoint canvasPoint) {
    const QPoint p = canvas.topLeft() + canvasPoint;
    XTestFakeMotionEvent(display, -1, p.x(), p.y(), CurrentTime);
    XSync(display, False);  // the pointer is there: its events reach the editor in order
  }

  // Drags on the canvas and waits until the editor has taken the release.
  void drag(QPoint from, QPoint to) {
    const qsizetype releases = count("RELEASE");
    moveTo(from);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    for (int i = 1; i <= 10; ++i) moveTo(from + (to - from) * i / 10);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(waitFor([&] { return count("RELEASE") > releases; })) << output.join("\n").toStdString();
  }

  // Types a key and waits until the editor has taken it.
  void type(KeySym key, const QString &text) {
    const qsizetype before = output.size();
    const KeyCode code = XKeysymToKeycode(display, key);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const bool upper = key >= XK_A && key <= XK_Z;
    if (upper) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (upper) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);  // the server has taken the keys: they reach the editor in order
    waitUntilSaid("KEY " + text, before);
  }

  Display *display = XOpenDisplay(nullptr);
  QTemporaryDir home;
  QString capturePath;
  QProcess host;
  QStringList output;
  QRect canvas;
};

TEST_F(ImageEditorRoadTest, DrawnGraphicsReachTheSavedFileAndItsPathTheClipboard) {
  EXPECT_EQ(canvas.size(), QSize(480, 320));

  chooseTool("Arrow");
  drag({40, 40}, {200, 120});
  chooseTool("Rectangle");
  drag({250, 40}, {400, 150});
  chooseTool("Highlight");
  drag({40, 200}, {200, 260});
  chooseTool("Text");
  drag({300, 220}, {300, 220});
  type(XK_H, "H");
  type(XK_i, "i");
  press("Save");

  ASSERT_TRUE(waitFor([&] { return !line("SHARED").isEmpty() || !line("FAILED").isEmpty(); }))
      << output.join("\n").toStdString();
  const QString saved = line("SHARED").mid(7);
  ASSERT_FALSE(saved.isEmpty()) << output.join("\n").toStdString();
  EXPECT_TRUE(saved.startsWith(home.filePath("out") + "/")) << saved.toStdString();
  EXPECT_TRUE(saved.endsWith(".png"));

  const QImage png = QImage(saved).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(png.size(), QSize(480, 320));
  EXPECT_EQ(png.pixel(120, 80), qRgb(255, 0, 0)) << "the arrow's shaft";
  EXPECT_EQ(png.pixel(325, 40), qRgb(255, 0, 0)) << "the rectangle's top edge";
  EXPECT_EQ(png.pixel(325, 100), qRgb(200, 220, 240)) << "inside the rectangle";
  // Yellow blended over the capture: blue falls to a fifth, red and green stay.
  EXPECT_EQ(png.pixel(120, 230), qRgb(200, 220, 48)) << "the highlight";
  EXPECT_EQ(png.pixel(60, 230), qRgb(20, 20, 4)) << "the highlight over the dark stripe";
  // The text's label: white box, outlined and lettered in red.
  int white = 0, red = 0;
  for (int y = 220; y < 260; ++y)
    for (int x = 300; x < 360; ++x) {
      const QRgb p = png.pixel(x, y);
      if (p == qRgb(255, 255, 255)) ++white;
      if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ++red;
    }
  EXPECT_GT(white, 50) << "the text's box";
  EXPECT_GT(red, 30) << "the text's outline and letters";

  // The copy in the folder is the flattened capture, and its path is on the clipboard.
  EXPECT_EQ(QDir(home.filePath("out")).entryList(QDir::Files), QStringList{QFileInfo(saved).fileName()});
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == saved; }, 10000))
      << QGuiApplication::clipboard()->text().toStdString();
}

}  // namespace
