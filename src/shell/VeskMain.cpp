#include "shell/VeskMain.h"

#include <QTimer>
#include <cstdio>

#include "capture/CaptureControl.h"
#include "log/HVLog.h"
#include "platform/DiskFlusher.h"
#include "platform/FileSizeLimitSignal.h"
#include "platform/MainThread.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/UserDefaults.h"
#include "platform/X11ConnectionLoss.h"
#include "platform/X11DisplayAtStart.h"
#include "usagedata/UsageDataPermission.h"
#include "usagedata/UsageDataSender.h"
#include "shell/AfterStartup.h"
#include "shell/FontConfigWarmUp.h"
#include "shell/OrvaneController.h"
#include "shell/PlatformGates.h"
#include "shell/PreferencesProblemAlert.h"
#include "shell/ProxyLoginWindowPrompt.h"
#include "shell/VeskApplication.h"
#include "shell/VeskUpdater.h"
#include "shell/X11HotKeys.h"
#include "shell/marketing/VeskToastMarketing.h"
#include "shell/update/UpdateRelaunch.h"

namespace vesk {

namespace {

// The exit status of a start that finds another copy running but not answering.
constexpr int kExitOtherCopyDoesNotAnswer = 2;
// How long a start waits for a running copy to answer before it gives up.
constexpr int kSingleInstanceWaitMs = 5000;

}  // namespace

int runVesk(int argc, char **argv) {
  // Before anything is written: a file-size limit then fails a write instead of ending Vesk.
  FileSizeLimitSignal::install();
  // Beside the toolkit's connection to the display, which takes longer.
  FontConfigWarmUp fonts;
  // Without a display to reach, the start says so and ends here.
  X11DisplayAtStart noDisplay;
  VeskApplication app(argc, argv);
  noDisplay.end();
  // The X server going away (a logout, a crash) ends the program through one road, whichever
  // thread meets it first; what the program finishes then is set below.
  X11ConnectionLoss::install();

  // Installed first, so a logout during start-up ends the start at once (nothing reads the signal
  // pipe before the event loop runs, and a start may wait on a slow disk); once the loop runs, a
  // signal ends Vesk through its normal shut-down.
  TerminationSignals termination;
  if (auto installed = termination.install(); !installed) {
    std::fprintf(stderr, "vesk: %s\n", qPrintable(installed.error()));
  }
  termination.setEndsAtOnce(true);
  QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [](int signalNumber) {
    HVLogWithPrefix(LogCategory::Normal, "Terminate by signal %d", signalNumber);
    QApplication::quit();
  });

  // Before the single-instance guard: a freshly installed version starts once that guard is gone.
  UpdateRelaunch relaunch;
  SingleInstance instance;
  const auto role = instance.start(kSingleInstanceWaitMs);
  if (!role) {
    if (role.error().kind == SingleInstance::StartError::Kind::OtherCopyDoesNotAnswer) {
      // Never a second copy on the same settings: the running one may only be slow or stopped.
      std::fprintf(stderr,
                   "vesk: Vesk is already running but did not answer within %d seconds (%s). Wait for it "
                   "or quit it, then start Vesk again.\n",
                   kSingleInstanceWaitMs / 1000, qPrintable(role.error().text));
      return kExitOtherCopyDoesNotAnswer;
    }
    // Nobody else runs: go on, without being reachable by a later start.
    std::fprintf(stderr, "vesk: %s\n", qPrintable(role.error().text));
  } else if (*role == SingleInstance::Role::Secondary) {
    return 0;   // the running Vesk has been asked to come to the front
  }

  UserDefaults &defaults = UserDefaults::standard();
  PreferencesProblemAlert preferencesAlert(defaults);
  if (!OrvaneController::initialize(defaults)) {
    return 1;
  }
  X11ConnectionLoss::setFinishing([&defaults] { defaults.synchronize(); });

  VeskUpdater updater({defaults, [] { QApplication::quit(); }, &relaunch});
  X11HotKeys hotKeys;
  ProxyLoginWindowPrompt proxyPrompt;
  // Usage records go out on the sender's own thread, which ends with this scope.
  UsageDataSender usageSender(UsageDataSender::Settings::fromUserDefaults(defaults));
  UsageDataPermission usageData(defaults, usageSender);
  int status = 0;
  {
    OrvaneController controller({defaults, hotKeys, proxyPrompt,
                                 [] { return QApplication::activeModalWidget() != nullptr; },
                                 [] { QApplication::quit(); },
                                 [&updater] { return updater.needsUpdate(); }, {}, nullptr, &updater,
                                 &usageData});
    QObject::connect(&instance, &SingleInstance::reopenRequested, &controller,
                     [&controller] { controller.applicationShouldHandleReopen(); });
    controller.applicationDidFinishLaunching();
    // Losing the X server ends the program without unwinding to the shut-down below: a recording
    // is kept as a quit keeps it, and the titles of captures open in editors, then the settings
    // are written.
    X11ConnectionLoss::setFinishing([&controller, &defaults] {
      if (CaptureControl *control = controller.capture().captureControl())
        control->recording().keepAtQuit();
      controller.editors().keepTitlesOfNewCaptures();
      defaults.synchronize();
    });
    MovieLibraryGate movieLibraries([] { QApplication::quit(); });
    // The marketing package's download waits until the start is over: only a share's toast, long
    // after, shows what it brings.
    QTimer::singleShot(kAfterStartupDelay, &controller,
                       [&defaults] { VeskToastMarketing::startDownload(defaults); });
    // A signal from here on waits in the pipe for the loop below.
    termination.setEndsAtOnce(false);
    status = app.exec();
    // From here on nobody answers a window: a step that would ask the user, still queued or
    // handed over later by a worker the ending joins, is not run (MainThread::askUser).
    MainThread::beginEnding();
    X11ConnectionLoss::setFinishing([&defaults] { defaults.synchronize(); });
  }
  VeskToastMarketing::stopDownload();
  updater.installUpdateOnQuit();
  defaults.synchronize();
  // Settings written on the GUI thread reach the disk on the flusher's thread: the program ends
  // only once they have.
  DiskFlusher::shared().waitUntilFlushed();
  return status;
}

}  // namespace vesk
