#include "shell/VeskMain.h"

#include <cstdio>

#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "shell/OrvaneController.h"
#include "shell/ProxyLoginWindowPrompt.h"
#include "shell/VeskApplication.h"
#include "shell/X11HotKeys.h"

namespace vesk {

int runVesk(int argc, char **argv) {
  VeskApplication app(argc, argv);

  SingleInstance instance;
  const auto role = instance.start();
  if (!role) {
    std::fprintf(stderr, "vesk: %s\n", qPrintable(role.error()));
  } else if (*role == SingleInstance::Role::Secondary) {
    return 0;   // the running Vesk has been asked to come to the front
  }

  UserDefaults &defaults = UserDefaults::standard();
  if (!OrvaneController::initialize(defaults)) {
    return 1;
  }

  X11HotKeys hotKeys;
  ProxyLoginWindowPrompt proxyPrompt;
  OrvaneController controller({defaults, hotKeys, proxyPrompt,
                               [] { return QApplication::activeModalWidget() != nullptr; },
                               [] { QApplication::quit(); }});
  QObject::connect(&instance, &SingleInstance::reopenRequested, &controller,
                   [&controller] { controller.applicationShouldHandleReopen(); });
  controller.applicationDidFinishLaunching();
  return app.exec();
}

}  // namespace vesk
