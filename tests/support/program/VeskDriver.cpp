/*
 * Drives the real program for the program tests. It starts an Xvfb server of the test's own or
 * uses DISPLAY, launches the program with an environment kept inside the temporary home, sends
 * keys and pointer events through XTest and xdotool, and reads controls through the AT-SPI helper.
 * The X connection is opened lazily and shared by the Xlib calls; the window-title watch is made
 * at the first launch and fed the recorded pids. A copy's "veskEndAsked" property tells an end the
 * test asked for from a fault. TearDown runs the title and screen checks while the program still
 * runs, then stops helper, program and window manager, and only then the private server.
 */
#include "VeskDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "AtspiListing.h"
#include "ReadableTitles.h"
#include "platform/PropertyList.h"
#include "support/ProgramEnvironment.h"
#include "support/Wait.h"

namespace vesk::test {
namespace {

// Set on a launched copy once the test ends it (stop()).
constexpr char kEndAsked[] = "veskEndAsked";

// Signals a program gets from a fault of its own, not from someone who ends it.
bool faultSignal(int signal) {
  // SIGTERM and SIGKILL are not in the set, so an end through stop() or killVesk() is never
  // reported here.
  static constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
  return std::ranges::find(kFaults, signal) != std::end(kFaults);
}

// Counted by countGrabErrors while it is Xlib's error handler, which gets no pointer of the
// caller's; keyIsGrabbedElsewhere resets it before each grab.
int grabErrors = 0;
int countGrabErrors(Display *, XErrorEvent *) {
  ++grabErrors;
  // Only counts the error: the default handler, which would end the test process, is not called
  // while this one is set.
  return 0;
}

// The first frame in what xdotool's getwindowgeometry printed; empty when it printed none.
QRect frameOfGeometry(const QByteArray &geometry) {
  // DotMatchesEverything lets ".*" cross the line break between xdotool's Position and Geometry
  // lines; only the first match counts. "Position: 10,20 (screen: 0)\n  Geometry: 640x400" gives
  // QRect(10, 20, 640, 400).
  const QRegularExpressionMatch match =
      QRegularExpression(R"(Position: (\d+),(\d+).*Geometry: (\d+)x(\d+))",
                         QRegularExpression::DotMatchesEverythingOption)
          .match(QString::fromLatin1(geometry));
  // No match gives a null QRect, which callers take as empty.
  return match.hasMatch() ? QRect(match.captured(1).toInt(), match.captured(2).toInt(),
                                  match.captured(3).toInt(), match.captured(4).toInt())
                          : QRect();
}

}  // namespace

// The title check asks the helper for "windows" only while the program runs, so both checks come
// before anything is stopped; the display is closed before the private server goes.
void VeskDriver::TearDown() {
  expectReadableWindowTitles();
  expectWindowsOnTheScreens();
  atspiHelper.stop();
  stopVesk();
  stop(windowManager);
  // What the program was doing when the test gave up: the end of its log.
  if (HasFailure()) {
    // At most the last 6000 bytes; nothing when the log file was never written.
    const QByteArray tail = log().right(6000);
    std::fprintf(stderr, "--- end of the program's log ---\n%s\n---\n", tail.constData());
  }
  if (display != nullptr) XCloseDisplay(display);
  display = nullptr;
  // Only a server this test started is killed; a server named by the inherited DISPLAY is left
  // alone.
  if (privateServer.state() != QProcess::NotRunning) {
    privateServer.kill();
    privateServer.waitForFinished();
  }
}

void VeskDriver::startPrivateServer(QSize root) {
  // The titles seen on the server before this one are checked now: the watch moves to the new one.
  if (windowTitles) {
    expectReadableWindowTitles();
    expectWindowsOnTheScreens();
    windowTitles.reset();
    launchedPids.clear();
  }
  // With -displayfd 1 Xvfb picks a free display number itself and writes it to its standard
  // output, read below; -noreset keeps the server from resetting when its last client disconnects.
  privateServer.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                               QStringLiteral("%1x%2x24").arg(root.width()).arg(root.height()),
                               "-nolisten", "tcp", "-noreset"});
  ASSERT_TRUE(privateServer.waitForStarted());
  // Waits up to 30 seconds for a whole line; canReadLine covers a line that had already arrived
  // before the wait.
  ASSERT_TRUE(waitFor(
      [&] { return privateServer.waitForReadyRead(100) || privateServer.canReadLine(); }, 30000));
  // Xvfb prints "99\n", which becomes ":99".
  displayName = ":" + privateServer.readLine().trimmed();
  // A helper started for another server would still talk to that one.
  atspiHelper.stop();
}

void VeskDriver::killPrivateServer() {
  // Nulled so a later openDisplay() connects afresh to whatever displayName then names.
  if (display != nullptr) XCloseDisplay(display);
  display = nullptr;
  privateServer.kill();
  privateServer.waitForFinished();
}

bool VeskDriver::openDisplay() {
  // A failed open leaves it null, so the next call tries again.
  if (display == nullptr) display = XOpenDisplay(displayName.constData());
  return display != nullptr;
}

QProcessEnvironment VeskDriver::environment() const {
  // Rebuilt on every call: the folders are made again when missing and the runtime folder kept
  // readable by its owner only.
  QProcessEnvironment env = programEnvironment(home);
  env.insert("DISPLAY", QString::fromLatin1(displayName));
  // The single-instance socket lives in the runtime folder: one of the test's own.
  QDir(home.path()).mkpath("run");
  QFile::setPermissions(home.filePath("run"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
  // The desktop's opener as xdg-open acts where it knows no desktop: BROWSER opens what it is
  // given, and with no browser set up nothing opens and it says so with status 3. First on the
  // PATH, so no opener of the machine's starts a program of its own.
  const QString bin = home.filePath("bin");
  QDir(home.path()).mkpath("bin");
  QFile opener(bin + "/xdg-open");
  // Written once per home: when the script already exists it is kept as it is. It exits 0 only
  // when BROWSER is set and succeeds, else 3.
  if (!opener.exists() && opener.open(QIODevice::WriteOnly)) {
    opener.write("#!/bin/sh\n[ -n \"$BROWSER\" ] && \"$BROWSER\" \"$1\" && exit 0\nexit 3\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The home's bin comes first, so this xdg-open is found before any other on the inherited PATH.
  env.insert("PATH", bin + ':' + env.value("PATH"));
  if (!extraTsanOptions.isEmpty())
    env.insert("TSAN_OPTIONS", env.value("TSAN_OPTIONS") + ':' + extraTsanOptions);
  return env;
}

void VeskDriver::launch(QProcess &process, QProcess::ProcessChannelMode channels) {
  // ASSERT_TRUE returns from launch only; callers check HasFatalFailure() before going on, as
  // startVesk does.
  ASSERT_TRUE(openDisplay()) << "no X server at " << displayName.constData();
  if (!windowTitles) windowTitles = std::make_unique<WindowTitleWatch>(displayName);
  // The screens as they are now, which expectWindowsOnTheScreens falls back on when the server is
  // gone by the end of the test.
  screensAtLaunch = screens();
  QProcessEnvironment env = environment();
  // Applied after environment(), so it may override any variable set there.
  if (adjustProgramEnvironment) adjustProgramEnvironment(env);
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(channels);
  // Reset on every launch; stop() sets it just before it terminates the copy.
  process.setProperty(kEndAsked, false);
  // Without this, a second launch in the same QProcess would add a second handler and report one
  // crash twice. endWatch is the context, so the handler goes when endWatch is destroyed, before
  // the QProcess members declared earlier.
  QObject::disconnect(&process, &QProcess::finished, &endWatch, nullptr);
  QObject::connect(&process, &QProcess::finished, &endWatch,
                   [&process](int code, QProcess::ExitStatus status) {
                     // On a crash the code is taken as the signal number; a fault signal the test
                     // did not ask for becomes a non-fatal failure.
                     if (status == QProcess::CrashExit && faultSignal(code) &&
                         !process.property(kEndAsked).toBool())
                       ADD_FAILURE() << "the program ended with signal " << code << " ("
                                     << strsignal(code) << ")";
                   });
  // A wrapper {"env", "FOO=1"} starts "env" with the arguments "FOO=1" and VESK_PROGRAM.
  if (launchWrapper.isEmpty()) {
    process.start(VESK_PROGRAM, {});
  } else {
    process.start(launchWrapper.front(), launchWrapper.mid(1) << VESK_PROGRAM);
  }
  ASSERT_TRUE(process.waitForStarted());
  // With a wrapper this is the wrapper's pid, which stays the program's own when the wrapper execs
  // it.
  launchedPids.append(process.processId());
}

void VeskDriver::expectReadableWindowTitles() {
  if (!windowTitles) return;
  // Every title each mapped window of each launched copy ever had, not only its last one.
  for (const qint64 pid : launchedPids) {
    for (const WindowTitleWatch::Window &window : windowTitles->mappedWindowsOf(pid)) {
      for (const QString &title : window.titles) {
        if (const auto why = unreadableTitle(title))
          ADD_FAILURE() << "a window showed the title \"" << title.toStdString() << "\": "
                        << why->toStdString();
      }
    }
  }
  QByteArray listing;
  // Skipped when the program has ended or the helper fails: the screen reader's view is then not
  // checked.
  if (vesk.state() == QProcess::Running && atspi({"windows"}, &listing) == 0) {
    // The titles of its windows now, and those it showed before (a hidden dialog's X window may be
    // gone while a screen reader still finds it).
    QList<QString> titles = windowTitles->currentTitlesOf(vesk.processId());
    for (const WindowTitleWatch::Window &window : windowTitles->mappedWindowsOf(vesk.processId()))
      titles += window.titles;
    for (const QString &name : windowNamesOfListing(listing)) {
      if (const auto why = unreadableTitle(name)) {
        ADD_FAILURE() << "a screen reader reads a window as \"" << name.toStdString()
                      << "\": " << why->toStdString();
      } else if (!titles.contains(name)) {
        ADD_FAILURE() << "a screen reader reads a window as \"" << name.toStdString()
                      << "\", which no window shows as its title (they show: "
                      << QStringList(titles).join(", ").toStdString() << ")";
      }
    }
  }
  // Each log line that holds the phrase is a failure of its own.
  for (const QByteArray &line : log().split('\n')) {
    if (line.contains("has no title of its own")) ADD_FAILURE() << line.toStdString();
  }
}

void VeskDriver::startVesk() {
  // Counted before the launch, so an earlier start's line in the same log does not end the wait:
  // on a second start, 1 is counted and the wait needs 2.
  const qsizetype starts = log().count("Set-up finished");
  // Seeded only when there is no preferences file, so writePrefs adds its consent and splash
  // values.
  if (!QFile::exists(prefsFile())) writePrefs({{"LaunchCount", 0}});
  // writePrefs' ASSERT returns from writePrefs only; a failed write is caught here before the
  // launch.
  ASSERT_FALSE(HasFatalFailure());
  launch(vesk);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(
      waitFor([&] { return log().count("Set-up finished") > starts && QFile::exists(prefsFile()); },
              30000));
  // The launcher, or its splash, is the last window start-up shows: once the server has it, it has
  // every window shown before it; and the program is within an assistive tool's reach.
  ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk") || windowShowing("Vesk Is Starting"); },
                      30000))
      << "no launcher";
  // A "list" the helper carries out with exit code 0 shows the program answers over AT-SPI.
  ASSERT_EQ(atspi({"list"}), 0) << "out of an assistive tool's reach";
}

void VeskDriver::stop(QProcess &process) {
  if (process.state() == QProcess::NotRunning) return;
  // An end that has already happened was the program's own, not this one.
  if (process.waitForFinished(0)) return;
  // Set before terminate(), so the finished handler takes a death by signal as asked for.
  process.setProperty(kEndAsked, true);
  process.terminate();
  // A copy still running after the scaled 30 seconds is killed; the wait after it uses QProcess's
  // default limit.
  if (!process.waitForFinished(scaledMs(30000))) process.kill();
  process.waitForFinished();
}

void VeskDriver::killVesk() {
  vesk.kill();
  vesk.waitForFinished();
}

QVariantMap VeskDriver::prefs() const {
  // A missing or unreadable file gives an empty map.
  auto read = PropertyList::readFile(prefsFile());
  return read ? read->toMap() : QVariantMap();
}

void VeskDriver::writePrefs(const QVariantMap &preferences) {
  QDir().mkpath(QFileInfo(prefsFile()).path());
  QVariantMap written = preferences;
  // writePrefs({{"LaunchCount", 0}}) stores LaunchCount 0, UserAllowsSendingStats 0 and
  // SkipSplashScreen true; a value the caller gives is kept.
  if (seedUsageConsent && !written.contains("UserAllowsSendingStats")) {
    written.insert("UserAllowsSendingStats", qint64(0));
  }
  if (seedSkipSplash && !written.contains("SkipSplashScreen")) {
    written.insert("SkipSplashScreen", true);
  }
  ASSERT_TRUE(PropertyList::writeFile(prefsFile(), written, PlistFormat::Xml));
}

void VeskDriver::addPrefs(const QVariantMap &preferences) {
  QVariantMap merged = prefs();
  // A key in both maps takes the value from `preferences`; the seeded keys are already stored, so
  // writePrefs keeps them.
  merged.insert(preferences);
  writePrefs(merged);
}

QByteArray VeskDriver::log() const {
  // Reads the whole file anew on each call; empty when it does not exist.
  QFile file(logFile());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList VeskDriver::captures() const {
  // File names only, not paths; files not ending in .png are left out.
  return QDir(newCaptures()).entryList({"*.png"}, QDir::Files);
}

QImage VeskDriver::writtenCapture() const {
  QImage written;
  // Loads only while exactly one PNG is there; the reserved empty file, or one still being
  // written, gives a null image and the wait goes on. Null when the wait ends first.
  waitFor([&] {
    const QStringList names = captures();
    if (names.size() == 1) written = QImage(QDir(newCaptures()).filePath(names.front()));
    return !written.isNull();
  });
  return written;
}

int VeskDriver::run(const QString &program, const QStringList &arguments, QByteArray *output,
                    QByteArray *errors) {
  QProcess process;
  // With `errors` both channels are read here; otherwise standard error goes to the test's and
  // only standard output is kept.
  process.setProcessChannelMode(errors != nullptr ? QProcess::SeparateChannels
                                                  : QProcess::ForwardedErrorChannel);
  process.setProcessEnvironment(environment());
  process.start(program, arguments);
  // Only a limit against a hung helper (an AT-SPI wait may take its own 45 seconds).
  if (!process.waitForFinished(scaledMs(90000))) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  if (output != nullptr) *output = process.readAllStandardOutput();
  if (errors != nullptr) *errors = process.readAllStandardError();
  // A crash gives -1; a normal end gives the helper's own exit code.
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int VeskDriver::atspi(const QStringList &arguments, QByteArray *output) {
  // Only a limit against a hung helper (an AT-SPI wait may take its own 45 seconds).
  return atspiHelper.run(environment(), QStringList{QString::number(vesk.processId())} + arguments,
                         output, scaledMs(90000));
}

bool VeskDriver::waitForControl(const QString &name) {
  // Whole seconds by integer division: a scaled 45000 ms gives "45", a scaled 67500 ms gives "67".
  return atspi({"wait", name, QString::number(scaledMs(45000) / 1000)}) == 0;
}

QRect VeskDriver::controlFrame(const QString &name, const QString &role) {
  QByteArray output;
  QStringList arguments{"geometry", name};
  if (!role.isEmpty()) arguments << role;
  if (atspi(arguments, &output) != 0) return {};
  // The helper prints "x y width height": "10 20 300 40" gives QRect(10, 20, 300, 40); any other
  // number of parts gives a null rect.
  const QList<QByteArray> parts = output.trimmed().split(' ');
  return parts.size() == 4
             ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt())
             : QRect();
}

QPoint VeskDriver::controlCentre(const QString &name, const QString &role) {
  const QRect frame = controlFrame(name, role);
  // Halves are integer: a frame at (10, 20) of 301x41 gives (160, 40).
  return frame.isNull() ? QPoint()
                        : QPoint(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2);
}

QRect VeskDriver::steadyControlFrame(const QString &name, const QString &role) {
  // A frame that never settles within steadyValue's limit gives an empty QRect.
  return steadyValue<QRect>([&] { return controlFrame(name, role); }).value_or(QRect());
}

QRect VeskDriver::steadyWindowFrame(const QString &title) {
  return steadyValue<QRect>([&] { return windowFrame(title); }).value_or(QRect());
}

AtspiNode VeskDriver::shownControl(const QString &name, const QString &role) {
  QByteArray listing;
  // Each call runs a fresh "list"; a failed helper gives a default node, not showing.
  if (atspi({"list"}, &listing) != 0) return {};
  return showingControl(listing, name, role);
}

QStringList VeskDriver::shownTexts(const QString &name) {
  QByteArray listing;
  if (atspi({"list"}, &listing) != 0) return {};
  return showingTexts(listing, name);
}

QString VeskDriver::focusedControl() {
  QByteArray listing;
  if (atspi({"list"}, &listing) != 0) return {};
  // The first match in listing order; "frame" nodes are passed over, so a focused window does not
  // stand in for the focused control inside it.
  for (const AtspiNode &node : atspiNodes(listing)) {
    if (node.showing && node.focused && node.role != "frame") return node.name;
  }
  return {};
}

void VeskDriver::pressCaptureKey() {
  // Uses the open connection as it is: openDisplay() or launch() must have run first.
  const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  const KeyCode one = XKeysymToKeycode(display, XK_1);
  // Control, Shift and 1 pressed in that order and let go in reverse, so the program sees the
  // whole chord at once.
  for (KeyCode k : {ctrl, shift, one}) XTestFakeKeyEvent(display, k, True, CurrentTime);
  for (KeyCode k : {one, shift, ctrl}) XTestFakeKeyEvent(display, k, False, CurrentTime);
  // Flushes the fake events to the server before returning.
  XSync(display, False);
}

bool VeskDriver::keyIsGrabbedElsewhere(KeySym sym, unsigned modifiers) {
  const KeyCode key = XKeysymToKeycode(display, sym);
  grabErrors = 0;
  // XSync must come before the old handler is put back, or the grab's error would reach that
  // handler instead of being counted. Any error counts, not only a refused grab.
  auto old = XSetErrorHandler(countGrabErrors);
  XGrabKey(display, key, modifiers, DefaultRootWindow(display), True, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  XSetErrorHandler(old);
  // The grab succeeded, so it is undone at once: holding it would keep the key from the program.
  if (grabErrors == 0) {
    XUngrabKey(display, key, modifiers, DefaultRootWindow(display));
    XSync(display, False);
    return false;
  }
  return true;
}

bool VeskDriver::closeAsWindowManager(const QString &title) {
  // Anchored at both ends so only that exact title matches; the first window id printed is taken.
  const QByteArray found = searchWindows({"--onlyvisible", "--name", "^" + title + "$"});
  bool ok = false;
  const Window window = found.trimmed().split('\n').value(0).toULong(&ok);
  if (!ok || !openDisplay()) return false;
  XEvent event{};
  // A WM_PROTOCOLS client message whose first datum is the WM_DELETE_WINDOW atom, as window
  // managers send under ICCCM.
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With NoEventMask the event goes to the client that made the window.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return true;
}

QString VeskDriver::writeRecordingBrowser(const QString &openedFile) {
  const QString browser = home.filePath("browser.sh");
  QFile script(browser);
  // A failed open is non-fatal, so the path is returned either way.
  EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Each call rewrites the script; it appends its first argument and a line break to `openedFile`,
  // named in single quotes.
  script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(openedFile).toUtf8());
  script.close();
  QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return browser;
}

void VeskDriver::startWindowManager(WindowManager manager) {
  ASSERT_TRUE(openDisplay()) << "no X server at " << displayName.constData();
  const WindowManagerStart start = windowManagerStart(manager, home.path());
  windowManager.setProcessEnvironment(environment());
  windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  windowManager.start(start.program, start.arguments);
  ASSERT_TRUE(windowManager.waitForStarted())
      << start.program.toStdString() << " did not start (scripts/setup-deps)";
  // A manager announces itself on the root window once it runs.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  ASSERT_TRUE(waitFor([&] {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // Reads one item without deleting it; found only when exactly one window comes back. The wait
    // uses waitFor's default limit.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after,
                                          &data) == Success &&
                       count == 1;
    if (data) XFree(data);
    return found;
  })) << "no window manager on " << displayName.constData();
}

QString VeskDriver::windowTitleAt(QPoint point) {
  // A copy, used by the recursive lookup below.
  const QList<qint64> pids = launchedPids;
  // The root's children from the top down (a window manager's frames hold the program's windows).
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // XQueryTree lists the children bottom first, so the loops below walk them from the last index,
  // the topmost.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return {};
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  const auto pidOf = [&](Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 1)
      pid = qint64(*reinterpret_cast<unsigned long *>(data));
    if (data) XFree(data);
    return pid;
  };
  // The window itself, or the client a frame holds.
  const std::function<QString(Window, int)> titleIn = [&](Window window, int depth) -> QString {
    if (pids.contains(pidOf(window))) {
      char *name = nullptr;
      QString title;
      if (XFetchName(display, window, &name) && name) title = QString::fromLocal8Bit(name);
      if (name) XFree(name);
      return title.isEmpty() ? QStringLiteral("(untitled)") : title;
    }
    Window r = 0, p = 0, *inner = nullptr;
    unsigned int innerCount = 0;
    QString found;
    if (depth < 3 && XQueryTree(display, window, &r, &p, &inner, &innerCount)) {
      for (unsigned int i = innerCount; i-- > 0 && found.isEmpty();) found = titleIn(inner[i], depth + 1);
    }
    if (inner) XFree(inner);
    return found;
  };
  QString title;
  // Only viewable children of the root whose rectangle holds the point are looked at.
  for (unsigned int i = count; i-- > 0 && title.isEmpty();) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable ||
        !QRect(attributes.x, attributes.y, attributes.width, attributes.height).contains(point))
      continue;
    title = titleIn(children[i], 0);
    // The topmost root child at the point decides: when none of the program's windows is in it,
    // the result is empty.
    if (title.isEmpty()) break;  // another client's window is on top there
  }
  if (children) XFree(children);
  return title;
}

QByteArray VeskDriver::searchWindows(const QStringList &arguments) {
  // xdotool walks the window tree and ends on an X error (BadWindow) when a window it reached goes
  // meanwhile, such as one of the program's closing: that search saw nothing, so it is asked again.
  QByteArray found;
  waitFor(
      [&] {
        QByteArray errors;
        run("xdotool", QStringList{"search"} + arguments, &found, &errors);
        return !errors.contains("BadWindow");
      },
      scaledMs(10000));
  return found;
}

bool VeskDriver::windowShowing(const QString &title) {
  // Only visible windows whose title matches exactly; true when any id is printed.
  return !searchWindows({"--onlyvisible", "--name", "^" + title + "$"}).trimmed().isEmpty();
}

QRect VeskDriver::windowFrame(const QString &title) {
  // xdotool runs getwindowgeometry on the search's result; with several windows, frameOfGeometry
  // keeps the first frame.
  return frameOfGeometry(
      searchWindows({"--onlyvisible", "--name", "^" + title + "$", "getwindowgeometry"}));
}

QRect VeskDriver::windowFrameOf(const QByteArray &id) {
  QByteArray geometry;
  // Errors go to the test's standard error; a window that is gone prints no Position and gives an
  // empty rect.
  run("xdotool", {"getwindowgeometry", QString::fromLatin1(id)}, &geometry);
  return frameOfGeometry(geometry);
}

void VeskDriver::keepScreenshot(QRect rect, const QString &name) {
  const QString folder = qEnvironmentVariableIsSet("VESK_GALLERY_DIR")
                             ? qEnvironmentVariable("VESK_GALLERY_DIR")
                             : "screenshots";
  QDir().mkpath(folder);
  // For a person to look at, not a check: what shows after a few seconds will do.
  const QImage shown =
      steadyValue<QImage>([&] { return rootPixels(rect); }, 5000).value_or(rootPixels(rect));
  EXPECT_TRUE(shown.save(QDir(folder).filePath(name))) << name.toStdString();
}

void VeskDriver::openSelector() {
  pressCaptureKey();
  // The ASSERT returns from openSelector only; callers check HasFatalFailure() before going on.
  ASSERT_TRUE(waitFor([&] { return selectorShowing(); }))
      << "the hot key never showed the selector";
}

// The selector takes the press, the drag and the release at their events' own places, which the X
// server hands over in order: each step only needs the pointer to be where it says (--sync).
void VeskDriver::drag(QPoint from, QPoint to) {
  // From (200, 150) to (840, 550), the pointer stops at (520, 350) on the way, so the drag holds
  // motion both before and after its middle.
  const QPoint middle = (from + to) / 2;
  xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
  xdotool({"mousedown", "1"});
  xdotool({"mousemove", "--sync", QString::number(middle.x()), QString::number(middle.y())});
  xdotool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
  xdotool({"mouseup", "1"});
}

QRect VeskDriver::uploadWindow() {
  QRect window;
  waitFor(
      [&] {
        window = windowFrame("Upload Status");
        // While the upload window is missing and the "Vesk" window shows, the pointer goes 60
        // pixels left of and below that window's centre, and the wait goes on for up to 60
        // seconds.
        if (window.isEmpty()) {
          const QRect sun = windowFrame("Vesk");
          if (!sun.isEmpty())
            xdotool({"mousemove", QString::number(sun.center().x() - 60),
                     QString::number(sun.center().y() + 60)});
        }
        return !window.isEmpty();
      },
      60000);
  return window;
}

void VeskDriver::click(QPoint at, const QStringList &modifiers) {
  // The ASSERT returns from click only, so nothing is moved or pressed for a null point.
  ASSERT_FALSE(at.isNull()) << "nothing to click";
  xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
  // The modifiers are held around the click and let go in the order given.
  for (const QString &key : modifiers) xdotool({"keydown", key});
  xdotool({"click", "1"});
  for (const QString &key : modifiers) xdotool({"keyup", key});
}

QRect VeskDriver::captureIntoEditor(const QString &editorControl) {
  QRect canvas;
  // The lambda lets the ASSERTs return from it, which their void return needs, while this function
  // returns the canvas seen so far.
  [&] {
    // Covers the selection with margins: 100..1000 across and 100..660 down, around 200..840 and
    // 150..550.
    stripedWindow({100, 100, 900, 560}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});
    openSelector();
    ASSERT_FALSE(HasFatalFailure());
    // QRect::bottomRight() is (839, 549) for 640x400 at (200, 150); one more pixel makes the drag
    // span exactly 640x400.
    drag(kCaptureSelection.topLeft(), kCaptureSelection.bottomRight() + QPoint(1, 1));
    ASSERT_TRUE(clickControl("Capture an Image"));
    ASSERT_EQ(atspi({"wait", editorControl}), 0)
        << "no editor with " << editorControl.toStdString();
    ASSERT_TRUE(waitFor([&] {
      canvas = controlFrame("Capture");
      return canvas.size() == kCaptureSelection.size();
    })) << "the canvas is " << canvas.width() << "x" << canvas.height();
  }();
  return canvas;
}

bool VeskDriver::logged(const QByteArray &line) {
  return waitFor([&] { return log().contains(line); });
}

std::pair<QString, QVariantMap> VeskDriver::setUpSaveButton(const QString &folder) {
  // A first start and stop installs the share buttons' profiles in profilesDir().
  startVesk();
  stopVesk();
  for (const QFileInfo &file : QDir(profilesDir()).entryInfoList({"*.plist"}, QDir::Files)) {
    auto profile = PropertyList::readFile(file.filePath());
    // Unreadable files and profiles of another kind are skipped; the first Save profile in the
    // order QDir lists them is changed.
    if (!profile || profile->toMap().value("serializationKey") != "fpProfile") continue;
    QVariantMap settings = profile->toMap();
    settings.insert("filePath", folder);
    settings.insert("promptForSaveLocation", false);
    EXPECT_TRUE(PropertyList::writeFile(file.filePath(), settings, PlistFormat::Xml));
    return {file.completeBaseName(), settings};
  }
  ADD_FAILURE() << "no Save profile in " << profilesDir().toStdString();
  return {};
}

void VeskDriver::openHistory() {
  ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
  ASSERT_EQ(atspi({"press", "History"}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk History"); })) << "no history window";
  // The steady frame shows the window stopped moving; an empty one is a fatal failure.
  ASSERT_FALSE(steadyWindowFrame("Vesk History").isEmpty()) << "it never settled";  // zoomed out
}

void VeskDriver::deleteFirstHistoryCapture() {
  openHistory();
  ASSERT_FALSE(HasFatalFailure());
  QString name;
  QRect cell;
  ASSERT_TRUE(waitFor([&] {
    QByteArray output;
    atspi({"list"}, &output);
    const QStringList cells = showingControlsOfRole(output, "list item");
    // The first list item in listing order; its name is kept for the selection check below.
    if (!cells.isEmpty()) cell = controlFrame(name = cells.first());
    return !cell.isEmpty();
  })) << "no capture in the history window";
  // A click with the real pointer, so the selection comes from the program's own handling of the
  // mouse.
  click(cell.center());
  ASSERT_TRUE(waitFor([&] { return shownControl(name, "list item").selected; }))
      << "the click did not select " << name.toStdString();
  ASSERT_EQ(atspi({"press", "Delete"}), 0);
  // Waits up to 10 seconds, not scaled, for the sheet's "Delete capture" control.
  ASSERT_EQ(atspi({"wait", "Delete capture", "10"}), 0);
  xdotool({"key", "Return"});  // the sheet's default button: Delete
}

void VeskDriver::startRecording(QRect selection) {
  // A selection at (300, 200) of 400x300 gets a window at (200, 150) of 600x460 beneath it.
  stripedWindow(selection.adjusted(-100, -50, 100, 110), {0x3050d0, 0x30a040, 0xe0c020, 0x808080});
  openSelector();
  ASSERT_FALSE(HasFatalFailure());
  // To one pixel past the bottom-right corner, so the drag spans exactly the selection's size.
  drag(selection.topLeft(), selection.topLeft() + QPoint(selection.width(), selection.height()));
  // EXPECTs, so a missing button is reported and the wait for the recording still runs.
  EXPECT_EQ(atspi({"press", "Capture a Video"}), 0);
  // A first recording asks which sound input to record.
  EXPECT_EQ(atspi({"press", "Continue"}), 0) << "no sound-input chooser";
  // The countdown runs first; Stop does nothing until it has ended.
  ASSERT_TRUE(waitFor([&] { return log().contains("CC started video capture"); }, 30000))
      << log().constData();
}

}  // namespace vesk::test
