#include "shell/PlatformGates.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>

#include "core/Localization.h"
#include "core/Version.h"

namespace vesk {

namespace {
constexpr const char *kMinimumQt = "6.4";
}  // namespace

PlatformVersions runningPlatformVersions() { return {QString::fromLatin1(qVersion())}; }

std::optional<GateAlert> platformGateAlert(const PlatformVersions &versions) {
  if (NSStringVersion::isLaterVersionThan(kMinimumQt, versions.qt)) {
    return GateAlert{" ", localizedString("Vesk requires Qt 6.4 or higher.\nPlease update your system.", "Vesk")};
  }
  return std::nullopt;
}

bool passPlatformGates() {
  const auto alert = platformGateAlert(runningPlatformVersions());
  if (!alert) {
    return true;
  }
  QMessageBox box(QMessageBox::Critical, alert->title, alert->message, QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText(localizedString("OK", "Vesk"));
  box.setWindowTitle(alert->title);
  box.exec();
  return false;
}

}  // namespace vesk
