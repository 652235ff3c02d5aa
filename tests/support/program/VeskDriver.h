#pragma once

// Drives the built program on the test's X server as a user would: the hot key through XTest, the
// pointer and keys through xdotool, controls by their accessible names over AT-SPI
// (tests/support/atspi-control), results read from the files, the clipboard and the log it writes.
// Every test that starts the real program is a fixture of this class.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "AtspiHelper.h"
#include "AtspiListing.h"
#include "WindowManagers.h"
#include "WindowTitleWatch.h"

// Xlib's own names for its types, without its macros (None, Bool, Status...), which would break the
// Qt and project headers of any test compiled after this one in the same batch.
typedef struct _XDisplay Display;
typedef unsigned long Window;
typedef unsigned long Pixmap;
typedef unsigned long KeySym;

namespace vesk::test {

class VeskDriver : public ::testing::Test {
 protected:
  QTemporaryDir home;
  // The X server the program and the driver use; a test may point it at a server of its own
  // before the first start.
  QByteArray displayName = qgetenv("DISPLAY");
  Display *display = nullptr;
  QProcess vesk;
  // Carries out atspi() for the whole test.
  AtspiHelper atspiHelper;
  // Added to the program's ThreadSanitizer options (only builds with it read them).
  QString extraTsanOptions;
  // The X server of startPrivateServer(), which a test may stop under the program.
  QProcess privateServer;
  // When set, the program is started by this command, with the program's path as its last
  // argument (a command that sets something up, then runs the program by exec, in its place).
  QStringList launchWrapper;
  // Every top-level window the programs the test starts map, from the first start on.
  std::unique_ptr<WindowTitleWatch> windowTitles;
  // The screens when a program last started: what its windows are checked against where the
  // server has gone by the end of the test.
  QList<QRect> screensAtLaunch;
  QList<qint64> launchedPids;
  // Changes the environment of the programs the test starts (not of the helpers it runs).
  std::function<void(QProcessEnvironment &)> adjustProgramEnvironment;
  // A window manager on the test's X server, once startWindowManager() has started it.
  QProcess windowManager;
  // Hears the programs the test launched end; made after them, so gone before they are.
  QObject endWatch;

  // Checks the titles of every window the test opened, then ends the program.
  void TearDown() override;
  // Every window the programs mapped during the test has a title a person reads, the one a screen
  // reader reads for it too; and no window was named without a title of its own (the log).
  void expectReadableWindowTitles();
  // Every window the programs mapped during the test lay wholly on the screens wherever it showed,
  // but for what the program places partly off them on purpose (VeskDriverPlaces.cpp).
  void expectWindowsOnTheScreens();
  // The screens of `displayName` (RandR's monitors, else the root window); empty without a server.
  QList<QRect> screens();

  // Opens the connection to `displayName` once; false when there is no server.
  bool openDisplay();
  // Starts an X server of the test's own with one screen of `root` pixels (24 bits) and points
  // `displayName` at it; the program, the driver and the window-title watch use it from then on.
  // Stopped at the end of the test.
  void startPrivateServer(QSize root);
  // The same with a root window that RandR splits into two monitors side by side, so the program
  // sees two screens: `left` at the origin (the primary) and `right` beside it, tops aligned.
  void startTwoMonitorServer(QSize left, QSize right);

  // Starts a copy of the program in `process` with the test's environment and returns at once. A
  // copy that ends on a fault (a crash, an abort) before the test ends it fails the test there and
  // then, naming the signal: its log just stops.
  void launch(QProcess &process,
              QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
  // Starts the program after its first run (whose account window is FirstRunProgramTest's) and
  // waits until its start-up has finished: the hot key is grabbed, the launcher (or its splash)
  // shows and an assistive tool reaches the program.
  void startVesk();
  // Ends a running copy through its normal shut-down (SIGTERM), killing it when it hangs.
  static void stop(QProcess &process);
  void stopVesk() { stop(vesk); }
  // kill -9: no shut-down at all.
  void killVesk();

  // The program's home, XDG folders and private runtime folder all inside `home`, on `displayName`.
  QProcessEnvironment environment() const;

  QString prefsFile() const { return home.filePath("config/vesk/com.holVane.vesk.plist"); }
  // The stored preferences; empty when there are none (yet).
  QVariantMap prefs() const;
  // Writes `preferences` as the stored ones, replacing what is there; "UserAllowsSendingStats" is
  // the integer 0 unless they give it or `seedUsageConsent` is off, so no consent window comes up;
  // "SkipSplashScreen" is true unless they give it or `seedSkipSplash` is off, so the sun shows at
  // start instead of after the splash's five seconds (the user's own setting, which the
  // "Show Splash Screen" item of the debug menu turns off).
  void writePrefs(const QVariantMap &preferences);
  // Adds `preferences` to the stored ones, seeded as writePrefs seeds them.
  void addPrefs(const QVariantMap &preferences);
  bool seedUsageConsent = true;
  bool seedSkipSplash = true;
  QString profilesDir() const { return home.filePath("data/Holvane/Vesk/Profiles"); }
  QString historyDir() const { return home.filePath("data/Holvane/Vesk/Bin"); }
  QString newCaptures() const { return home.filePath("cache/vesk/tmp/New Captures"); }
  QString logFile() const { return home.filePath("state/vesk/logs/Vesk.log"); }
  QByteArray log() const;
  QStringList captures() const;
  // The one new capture once it has been written (its name is reserved with an empty file first);
  // a null image when there is none in time.
  QImage writtenCapture() const;

  // Runs a helper program in the test's environment; its exit code, -1 when it crashed or hung.
  // Its error output goes to the test's, or into `errors` when given.
  int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
          QByteArray *errors = nullptr);
  int xdotool(const QStringList &arguments) { return run("xdotool", arguments); }
  // One command of tests/support/atspi-control on the running program; 0 when it succeeded.
  int atspi(const QStringList &arguments, QByteArray *output = nullptr);
  // True once a control of this name shows (within a limit that grows with the build's slowdown).
  bool waitForControl(const QString &name);
  // The frame of a showing control on the screen (X11 pixels), of `role` (such as "combo box")
  // when a label carries the same name; empty when it is not found.
  QRect controlFrame(const QString &name, const QString &role = {});
  // The middle of that frame; a null point when the control is not found.
  QPoint controlCentre(const QString &name, const QString &role = {});
  // The frame of a showing control, or of the showing window with this title, once it has stopped
  // moving (slid, grown or laid out into place); empty when it does not show or never settles.
  QRect steadyControlFrame(const QString &name, const QString &role = {});
  QRect steadyWindowFrame(const QString &title);
  // What an assistive tool reads of the showing control `name`, of `role` when a label carries
  // the same name; a node that is not showing when none is.
  AtspiNode shownControl(const QString &name, const QString &role = {});
  // The texts an assistive tool reads in the showing controls named `name`, in any window.
  QStringList shownTexts(const QString &name);
  // The name of the showing control that has the keyboard focus, as an assistive tool reads it;
  // empty when none has.
  QString focusedControl();

  void pressCaptureKey();
  // Types `keys` through XTest at once, as xdotool names them ("ctrl+w", "Escape"): for a key that
  // must come at a given moment, with no helper program started first (VeskDriverKeys.cpp).
  void pressKeys(const QString &keys);
  // The title of the viewable window that has the keyboard focus; empty when none has.
  QString focusedWindowTitle();
  // True when another client cannot grab the key because the program holds it. One look only:
  // polling with grabs of our own could hold the key at the moment the program grabs it.
  bool keyIsGrabbedElsewhere(KeySym sym, unsigned modifiers);

  // Asks the showing top-level window with this title to close as a window manager does: a
  // WM_DELETE_WINDOW message from the window's protocols (what a title bar's close button or
  // Alt+F4 sends). False when no such window shows.
  bool closeAsWindowManager(const QString &title);
  // A browser for the program (its BROWSER): a script in the test's home that adds each address it
  // is given to the file `openedFile`, one a line. Its path.
  QString writeRecordingBrowser(const QString &openedFile);
  // Starts a window manager on `displayName` and waits until it manages windows: for what only a
  // window manager does, such as keeping windows in the "above" state over others, placing and
  // framing them, listing them in a taskbar.
  void startWindowManager(WindowManager manager = WindowManager::Openbox);
  // The title of the program's window a click at `point` (X11 pixels) reaches: the topmost mapped
  // window there; empty when none of the program's windows is there.
  QString windowTitleAt(QPoint point);

  bool windowShowing(const QString &title);
  bool selectorShowing() { return windowShowing("Select Capture Area"); }
  // The frame of the showing top-level window with this title (X11 pixels); empty when none shows.
  QRect windowFrame(const QString &title);
  // The frame of the window with this id (X11 pixels, from the root's corner, a child window's
  // too); empty when it is gone.
  QRect windowFrameOf(const QByteArray &id);
  // Keeps what the screen shows in `rect` for a person to look at, once it has stopped changing (a
  // paint, a slide or a fade has ended): into $VESK_GALLERY_DIR when set (the committed
  // screenshots come from there), else the build's screenshots folder.
  void keepScreenshot(QRect rect, const QString &name);

  // A first start installs the share buttons; the Save button is then pointed at `folder` without
  // asking, as the user would set it up. Its profile's GUID and settings (empty, and a failure,
  // when there is no Save profile).
  std::pair<QString, QVariantMap> setUpSaveButton(const QString &folder);

  // Opens the history window from the launcher; returns once it has zoomed out into place.
  void openHistory();
  // Opens the history window from the launcher, clicks its first capture, presses Delete and
  // answers the sheet with its default button (Delete): the capture goes from the history and
  // from its destination.
  void deleteFirstHistoryCapture();

  // The upload window's frame while an upload runs: it lingers a few seconds after the last news,
  // and the pointer near the sun brings it back. Empty when it does not show within a while.
  QRect uploadWindow();

  void openSelector();
  void drag(QPoint from, QPoint to);
  // Moves the pointer to `at` and clicks there, holding `modifiers` ("ctrl", "shift"...); a null
  // point (a control not found) is a fatal failure.
  void click(QPoint at, const QStringList &modifiers = {});
  // Clicks the showing control `name` (of `role` when a label carries the same name) with the real
  // pointer in the middle of where it shows, once it has stopped moving (slid, opened, laid out),
  // as a user does: a failure that says why when it does not show, lies off the screens, or
  // another window (or nothing of the program) is there to take the click.
  ::testing::AssertionResult clickControl(const QString &name, const QString &role = {});

  // The selection captureIntoEditor makes (X11 pixels), so the size of its capture.
  static constexpr QRect kCaptureSelection{200, 150, 640, 400};
  // Hot key, kCaptureSelection dragged over a striped window, "Capture an Image": returns the
  // editor's canvas once the editor shows `editorControl` (a share button, say) and its canvas is
  // laid out at the selection's size. A fatal failure when the editor does not come up so.
  QRect captureIntoEditor(const QString &editorControl = QStringLiteral("Arrow"));
  // Waits until the log holds `line`.
  bool logged(const QByteArray &line);

  // A top-level window painted with vertical stripes of the given colours (a background pixmap,
  // which the server repaints by itself whenever the window is uncovered), at `frame` exactly; a
  // window manager keeps it unframed beneath the program's windows.
  Window stripedWindow(QRect frame, std::vector<unsigned long> colours);
  // The same painted with noise: a capture of it does not compress (megabytes as a PNG).
  Window noiseWindow(QRect frame);
  QImage rootPixels(QRect rect);

  // Stops the private server under the program, as a logout or a crashed server would; the
  // driver's own connection to it is closed first.
  void killPrivateServer();

  // A striped window, the hot key, a drag over `selection`, "Capture a Video" and the sound input
  // chosen: returns once the countdown has ended and the recording runs.
  void startRecording(QRect selection);

 private:
  // What `xdotool search <arguments>` prints, asked again while windows going spoil the search.
  QByteArray searchWindows(const QStringList &arguments);
  // Maps a top-level window at `frame` with `pixmap` as its background, which it takes.
  Window windowWithBackground(QRect frame, Pixmap pixmap);
};

}  // namespace vesk::test
