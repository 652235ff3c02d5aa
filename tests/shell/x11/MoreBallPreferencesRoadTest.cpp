// The more ball's preferences driven as a user would: the capture shortcut recorded on a German
// keyboard (XTest keys after `setxkbmap de`), and the sound input chosen in "Audio Input Selection"
// over AT-SPI and the pointer, with a private PulseAudio.
#include "support/program/VeskDriver.h"

#include <QElapsedTimer>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/PropertyList.h"
#include "support/FolderContents.h"
#include "support/Wait.h"

namespace {

using vesk::test::waitFor;

// Drives the running program through AT-SPI, XTest and xdotool, and checks the preferences it
// writes to prefsFile().
class MoreBallPreferencesRoad : public vesk::test::VeskDriver {
 protected:
  // An unreadable or missing preferences file yields an empty map, so every value() read from it
  // is invalid and converts to 0, false or an empty string.
  QVariantMap prefs() const {
    auto read = vesk::PropertyList::readFile(prefsFile());
    return read ? read->toMap() : QVariantMap();
  }
  // The preferences open from the "More" menu, so the menu window must be showing before
  // "Preferences" is pressed.
  void openPreferences() {
    ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
    ASSERT_EQ(atspi({"press", "More"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk Menu"); }));
    ASSERT_EQ(atspi({"press", "Preferences"}), 0);
  }
  // Whether another client holds a grab of this key (a grab of our own then fails).
  bool grabbedElsewhere(KeyCode key, unsigned modifiers) {
    // The error handler is a captureless lambda so it can convert to Xlib's function pointer,
    // which is why the count it bumps must be static; it is reset on each call.
    static int errors = 0;
    errors = 0;
    auto old = XSetErrorHandler([](Display *, XErrorEvent *) { return ++errors, 0; });
    XGrabKey(display, key, modifiers, DefaultRootWindow(display), True, GrabModeAsync,
             GrabModeAsync);
    // XSync makes the server answer the grab now, so any BadAccess error reaches this handler
    // before the old one is put back.
    XSync(display, False);
    XSetErrorHandler(old);
    // A grab that succeeded belongs to the test, so it is released at once and does not block the
    // program's own grab later.
    if (errors == 0) {
      XUngrabKey(display, key, modifiers, DefaultRootWindow(display));
      XSync(display, False);
    }
    return errors != 0;
  }
  // Keys go down in the order given and come up in reverse, so the modifiers stay held while the
  // last key is pressed and released.
  void chord(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) XTestFakeKeyEvent(display, k, True, CurrentTime);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
      XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XSync(display, False);
  }
};

TEST_F(MoreBallPreferencesRoad, CaptureShortcutTakesAGermanKeyAndItOpensTheSelector) {
  ASSERT_EQ(run("setxkbmap", {"de"}), 0);
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const KeyCode oe = XKeysymToKeycode(display, XK_odiaeresis);
  const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
  const KeyCode one = XKeysymToKeycode(display, XK_1);
  ASSERT_NE(oe, 0);
  // Before anything changes, the program holds Ctrl+Shift+1 as its capture hot key.
  EXPECT_TRUE(grabbedElsewhere(one, ControlMask | ShiftMask)) << "the default hot key";

  openPreferences();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Capture Shortcut"}), 0);
  ASSERT_TRUE(waitForControl("Use Old Shortcut")) << "not recording";  // it holds the keyboard
  chord({ctrl, alt, oe});
  // The stored code is the X keycode plus 256; with ö on keycode 47, the test waits for 303.
  ASSERT_TRUE(waitFor([&] { return prefs().value("HotKeyCaptureCode").toInt() == 256 + oe; }));
  EXPECT_EQ(prefs().value("HotKeyCaptureFlags").toLongLong(), 1572864);  // Ctrl and Alt
  // The new key is grabbed (before it is stored) and the old one released.
  EXPECT_TRUE(grabbedElsewhere(oe, ControlMask | Mod1Mask));
  EXPECT_FALSE(grabbedElsewhere(one, ControlMask | ShiftMask));
  QByteArray controls;
  ASSERT_EQ(atspi({"list"}, &controls), 0);
  // The recorder, named by its label, describes the combination it holds (JSON escapes the Ö).
  const QByteArray recorderLine = [&] {
    // The closing quote and comma in the pattern make the label match whole, not as the prefix of
    // a longer name.
    for (const QByteArray &line : controls.split('\n'))
      if (line.contains(R"("name": "Capture Shortcut",)")) return line;
    return QByteArray();
  }();
  EXPECT_TRUE(recorderLine.contains(R"("description": "Ctrl+Alt+\u00d6")")) << controls.constData();

  ASSERT_EQ(atspi({"press", "Done"}), 0);
  ASSERT_TRUE(waitFor([&] { return !windowShowing("Vesk Menu"); }));
  // With the menu closed, the same chord reaches the program's new grab instead of the recorder.
  chord({ctrl, alt, oe});
  ASSERT_TRUE(waitFor([&] { return selectorShowing(); }));
  xdotool({"key", "Escape"});
}

TEST_F(MoreBallPreferencesRoad, SelectAudioInputStoresTheChosenInput) {
  // pactl prints the loaded module's index, which is kept to unload the sink at the end.
  QProcess load;
  load.start("pactl", {"load-module", "module-null-sink", "sink_name=vesk_moreball",
                       "sink_properties=device.description=MoreBallSink"});
  ASSERT_TRUE(load.waitForFinished(5000));
  const QString module = QString::fromLatin1(load.readAllStandardOutput()).trimmed();
  ASSERT_FALSE(module.isEmpty());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openPreferences();
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_EQ(atspi({"press", "Select Audio Input..."}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("Audio Input Selection"); }));
  const QRect item = [&] {
    QRect found;
    // The result of waitFor is ignored; on a timeout found stays empty, and the check below fails.
    waitFor([&] { return !(found = controlFrame("Monitor of MoreBallSink")).isEmpty(); });
    return found;
  }();
  ASSERT_FALSE(item.isEmpty()) << "the null sink's monitor is listed";
  keepScreenshot(windowFrame("Audio Input Selection"), "MoreBall-AudioInputSelection.png");
  // The item is chosen with the pointer at its centre, as a user would pick it.
  xdotool({"mousemove", QString::number(item.center().x()), QString::number(item.center().y())});
  xdotool({"click", "1"});
  ASSERT_EQ(atspi({"press", "Continue"}), 0);
  // A null sink's monitor source is named after sink_name with ".monitor" appended.
  EXPECT_TRUE(waitFor(
      [&] { return prefs().value("audioDeviceID").toString() == "vesk_moreball.monitor"; }));
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Audio Input Selection"); }));
  QProcess::execute("pactl", {"unload-module", module});
}

// No system tray runs on the test's X server: the status-menu box is off and says why. The
// video-format link opens its page in the browser.
TEST_F(MoreBallPreferencesRoad, WithoutATrayTheStatusMenuSaysWhyAndTheFormatLinkOpensItsPage) {
  const QString opened = home.filePath("opened.txt");
  // The lambda owns the recording browser's path and edits the program's environment, dropping
  // DEFAULT_BROWSER so only BROWSER names the browser.
  adjustProgramEnvironment = [browser = writeRecordingBrowser(opened)](QProcessEnvironment &env) {
    env.remove("DEFAULT_BROWSER");
    env.insert("BROWSER", browser);
  };
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openPreferences();
  ASSERT_FALSE(HasFatalFailure());

  const QString box = "Use the status menu instead of the sun";
  const QString why = "No system tray runs on this desktop, so the sun stays.";
  ASSERT_TRUE(waitForControl(why));
  QByteArray controls;
  ASSERT_EQ(atspi({"list"}, &controls), 0);
  // The box's line is found by its exact label, and from that line its enabled state and
  // description are read.
  const QByteArray boxLine = [&] {
    for (const QByteArray &line : controls.split('\n'))
      if (line.contains(QString(R"("name": "%1",)").arg(box).toUtf8())) return line;
    return QByteArray();
  }();
  EXPECT_TRUE(boxLine.contains(R"("enabled": false)")) << boxLine.constData();
  EXPECT_TRUE(boxLine.contains(why.toUtf8())) << boxLine.constData();
  keepScreenshot(windowFrame("Vesk Menu"), "MoreBall-prefs-no-tray-Xvfb.png");
  // AT-SPI reports failure when pressing a disabled control, and the preference stays false or
  // absent.
  EXPECT_NE(atspi({"press", box}), 0) << "a disabled box cannot be pressed";
  EXPECT_FALSE(prefs().value("UseStatusMenuLauncher").toBool());

  ASSERT_EQ(atspi({"press", "Which format should I choose?"}), 0);
  // The browser writes the address it was given to opened, so a non-empty file means the link was
  // followed.
  QByteArray address;
  ASSERT_TRUE(waitFor([&] { return !(address = vesk::test::fileContents(opened)).isEmpty(); }))
      << "no browser was opened";
  EXPECT_TRUE(address.contains("target=m_moreBall_vidFormat_pro&")) << address.constData();
  EXPECT_TRUE(windowShowing("Vesk Menu")) << "the ball stays open";
}

}  // namespace
