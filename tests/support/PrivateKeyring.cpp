/*
 * Drives the Secret Service for keyring tests: one function reruns the current test under
 * dbus-run-session through the with-keyring script with both display variables empty, and the
 * other locks the collections the service lists. lockKeyring reads the Collections property
 * through gdbus, picks the collection object paths out of the printed reply and sends them all in
 * one Lock call.
 */
#include "PrivateKeyring.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

#include "ChildProcess.h"

namespace vesk::test {

namespace {

// Runs gdbus on the session bus; its output, or none when it failed.
std::optional<QString> gdbus(const QStringList &arguments) {
  QProcess tool;
  tool.start("gdbus", QStringList{"call", "--session", "--dest", "org.freedesktop.secrets",
                                  "--object-path", "/org/freedesktop/secrets", "--method"} +
                          arguments);
  // A gdbus still running after 30 seconds, a crash or a nonzero exit all give no output.
  if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit ||
      tool.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(tool.readAllStandardOutput());
}

}  // namespace

int runCurrentTestOnPrivateKeyring() {
  QProcessEnvironment noDisplay;
  noDisplay.insert("DISPLAY", "");
  noDisplay.insert("WAYLAND_DISPLAY", "");
  return runCurrentTestInChild({"dbus-run-session", "--", supportScript("with-keyring")},
                               noDisplay);
}

bool lockKeyring() {
  const auto listed = gdbus(
      {"org.freedesktop.DBus.Properties.Get", "org.freedesktop.Secret.Service", "Collections"});
  if (!listed) return false;
  QStringList collections;
  static const QRegularExpression path("'(/org/freedesktop/secrets/collection/[^']+)'");
  for (auto it = path.globalMatch(*listed); it.hasNext();)
    collections << "'" + it.next().captured(1) + "'";
  // With no collection listed there is nothing to lock, and that counts as failure.
  if (collections.isEmpty()) return false;
  return gdbus({"org.freedesktop.Secret.Service.Lock", "[" + collections.join(", ") + "]"})
      .has_value();
}

}  // namespace vesk::test
