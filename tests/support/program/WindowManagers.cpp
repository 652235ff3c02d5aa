#include "WindowManagers.h"

#include <QDir>
#include <QFile>

namespace vesk::test {
namespace {

void writeFile(const QString &path, const QByteArray &text) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
}

// Fluxbox's resources in the test's home: one workspace, and its toolbar at the bottom edge
// holding only the icon bar, its taskbar. No key bindings (its defaults grab Alt+Tab, Super+digits
// and more, which the program's keys must reach), no menu, no per-program settings, and no
// wallpaper: with none of the setters fbsetbg knows installed, fluxbox's start would run it and it
// would open a message window over the desktop. In ~/.fluxbox, since fluxbox fills a home without
// that folder with its defaults, over the file -rc names too.
QString writeFluxboxSettings(const QString &home) {
  const QString folder = QDir(home).filePath(".fluxbox");
  QDir().mkpath(folder);
  const auto path = [&](const char *name) { return QDir(folder).filePath(name); };
  writeFile(path("keys"), "");
  writeFile(path("apps"), "");
  writeFile(path("menu"), "[begin] (Fluxbox)\n[end]\n");
  writeFile(path("overlay"), "background: unset\n");
  writeFile(path("init"), QStringLiteral("session.configVersion: 13\n"
                                         "session.keyFile: %1\n"
                                         "session.appsFile: %2\n"
                                         "session.menuFile: %3\n"
                                         "session.styleOverlay: %4\n"
                                         "session.screen0.workspaces: 1\n"
                                         "session.screen0.toolbar.visible: true\n"
                                         "session.screen0.toolbar.placement: BottomCenter\n"
                                         "session.screen0.toolbar.widthPercent: 100\n"
                                         "session.screen0.toolbar.tools: iconbar\n")
                              .arg(path("keys"), path("apps"), path("menu"), path("overlay"))
                              .toUtf8());
  return path("init");
}

}  // namespace

std::string windowManagerName(WindowManager manager) {
  switch (manager) {
    case WindowManager::Openbox:
      return "Openbox";
    case WindowManager::Fluxbox:
      return "Fluxbox";
    case WindowManager::Xfwm4:
      return "Xfwm4";
  }
  return "Unknown";
}

WindowManagerStart windowManagerStart(WindowManager manager, const QString &home) {
  switch (manager) {
    case WindowManager::Openbox:
      return {"openbox", {"--sm-disable"}};
    case WindowManager::Fluxbox:
      return {"fluxbox", {"-rc", writeFluxboxSettings(home)}};
    case WindowManager::Xfwm4:
      // Without its compositor (an X server without one is what the other managers give); its
      // settings come from xfconfd, which the test session's D-Bus starts with the defaults.
      return {"xfwm4", {"--compositor=off", "--sm-client-disable"}};
  }
  return {};
}

}  // namespace vesk::test
