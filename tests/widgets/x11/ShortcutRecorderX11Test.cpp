// The shortcut recorder on a German keyboard: keys pressed through XTest after `setxkbmap de`,
// the painted buttons pressed over AT-SPI as an assistive tool would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

#include "platform/KeyTranslation.h"
#include "platform/UserDefaults.h"
#include "support/Wait.h"
#include "widgets/ShortcutRecorder.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib names an event type as Qt does.
#undef KeyPress
#undef KeyRelease

namespace vesk {
namespace {

using test::waitFor;

constexpr std::uint32_t kCtrlAlt = CocoaModifier::Command | CocoaModifier::Option;  // 1572864
constexpr int kKeyY = 16;

struct DisplayClose {
  void operator()(Display *display) const { XCloseDisplay(display); }
};

// Counts the key releases (of keys other than modifiers) the recorder saw, so a test knows a key
// has been handled before it looks.
class ReleaseCounter : public QObject {
 public:
  int releases = 0;

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::KeyRelease) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      if (key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Shift &&
          key != Qt::Key_Meta)
        ++releases;
    }
    return false;
  }
};

class ShortcutRecorderX11 : public ::testing::Test {
 protected:
  QTemporaryDir home;
  UserDefaults defaults{home.filePath("prefs.plist")};
  std::unique_ptr<Display, DisplayClose> display;
  QWidget window;
  ShortcutRecorder *recorder = nullptr;
  ReleaseCounter counter;

  void SetUp() override {
    window.setWindowTitle("Recorder");
    auto *layout = new QVBoxLayout(&window);
    recorder = new ShortcutRecorder(&window);
    recorder->setAccessibleName("Cap Shortcut");
    recorder->cell().setUserDefaults(&defaults);
    recorder->setAutosaveName("Cap");
    recorder->installEventFilter(&counter);
    layout->addWidget(recorder);
    window.resize(240, 60);
    window.show();
    ASSERT_TRUE(test::waitUntilExposed(window));
    // The layout switched while the recorder runs: its key map must be read again.
    ASSERT_EQ(QProcess::execute("setxkbmap", {"de"}), 0);
    display.reset(XOpenDisplay(nullptr));  // opened after the switch: its own map is German
    ASSERT_NE(display, nullptr);
  }

  void key(KeySym sym, bool down) {
    const KeyCode code = XKeysymToKeycode(display.get(), sym);
    ASSERT_NE(code, 0) << sym;
    XTestFakeKeyEvent(display.get(), code, down ? True : False, CurrentTime);
    XFlush(display.get());
  }
  // Presses the keys in order and releases them in reverse; waits until the recorder saw the last
  // key's release.
  void chord(std::initializer_list<KeySym> keys) {
    const int before = counter.releases;
    for (KeySym sym : keys) key(sym, true);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) key(*it, false);
    ASSERT_TRUE(waitFor([&] { return counter.releases > before; }));
  }
  void startRecording() {
    const QPoint centre =
        recorder->mapToGlobal(QPoint(recorder->width() / 3, recorder->height() / 2));
    XTestFakeMotionEvent(display.get(), -1, centre.x(), centre.y(), CurrentTime);
    XTestFakeButtonEvent(display.get(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display.get(), 1, False, CurrentTime);
    XFlush(display.get());
    ASSERT_TRUE(waitFor([&] { return recorder->isRecording(); }));
    // The recorder holds the keyboard while it records.
    ASSERT_TRUE(waitFor([&] { return QWidget::keyboardGrabber() == recorder; }));
  }
  QVariantMap saved() const { return defaults.dictionaryForKey("ShortcutRecorder Cap"); }

  // Presses a control over AT-SPI (the script talks to this process, whose events keep running).
  bool atspiPress(const QString &name) {
    QProcess script;
    script.start(
        "/usr/bin/python3",
        {VESK_ATSPI_SCRIPT, QString::number(QCoreApplication::applicationPid()), "press", name});
    if (!test::waitUntil([&] { return script.state() == QProcess::NotRunning; }, 30000))
      return false;
    return script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
  }
};

TEST_F(ShortcutRecorderX11, RecordsGermanKeysByTheirXKeyCodeAndSavesThem) {
  // Ctrl+Alt and the key right of "L" (Ö): kept as 256 + its X key code, named by its symbol.
  startRecording();
  const KeyCode oe = XKeysymToKeycode(display.get(), XK_odiaeresis);
  ASSERT_NE(oe, 0);
  chord({XK_Control_L, XK_Alt_L, XK_odiaeresis});
  ASSERT_TRUE(waitFor([&] { return !recorder->isRecording(); }));
  EXPECT_EQ(recorder->keyCombo(), (ShortcutRecorder::KeyCombo{kCtrlAlt, std::int16_t(256 + oe)}));
  EXPECT_EQ(recorder->keyComboString(), QString::fromUtf8("Ctrl+Alt+Ö"));
  EXPECT_EQ(recorder->accessibleDescription(), QString::fromUtf8("Ctrl+Alt+Ö"));
  EXPECT_EQ(saved(), (QVariantMap{{"keyCode", 256 + oe}, {"modifierFlags", qint64(kCtrlAlt)}}));

  // Ctrl+Alt+Y: a key of the US table keeps the code it always had, wherever the layout puts it.
  startRecording();
  chord({XK_Control_L, XK_Alt_L, XK_y});
  ASSERT_TRUE(waitFor([&] { return !recorder->isRecording(); }));
  EXPECT_EQ(recorder->keyCombo(), (ShortcutRecorder::KeyCombo{kCtrlAlt, kKeyY}));
  EXPECT_EQ(recorder->keyComboString(), "Ctrl+Alt+Y");
  EXPECT_EQ(saved().value("keyCode").toInt(), kKeyY);

  // Shift and "1" is declined and recording goes on; Escape alone then keeps the old combination.
  startRecording();
  chord({XK_Shift_L, XK_1});
  EXPECT_TRUE(recorder->isRecording());
  chord({XK_Escape});
  ASSERT_TRUE(waitFor([&] { return !recorder->isRecording(); }));
  EXPECT_EQ(recorder->keyCombo(), (ShortcutRecorder::KeyCombo{kCtrlAlt, kKeyY}));
}

TEST_F(ShortcutRecorderX11, PaintedButtonsArePressedOverAtspi) {
  recorder->setKeyCombo({kCtrlAlt, kKeyY});
  ASSERT_TRUE(atspiPress("Clear Shortcut"));
  ASSERT_TRUE(waitFor([&] { return recorder->keyCombo().code == -1; }));
  EXPECT_EQ(saved().value("keyCode").toInt(), -1);
  EXPECT_EQ(recorder->accessibleDescription(), "Click to record shortcut");

  // While recording, "Use Old Shortcut" ends it and keeps what was there.
  recorder->setKeyCombo({kCtrlAlt, kKeyY});
  startRecording();
  ASSERT_TRUE(atspiPress("Use Old Shortcut"));
  ASSERT_TRUE(waitFor([&] { return !recorder->isRecording(); }));
  EXPECT_EQ(recorder->keyCombo(), (ShortcutRecorder::KeyCombo{kCtrlAlt, kKeyY}));
}

}  // namespace
}  // namespace vesk
