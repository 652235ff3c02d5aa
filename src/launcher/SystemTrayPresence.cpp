/*
 * Follows whether an X11 system tray owns the tray selection of the default screen and emits
 * availabilityChanged when this changes. available() reports the watched ownership, or Qt's own
 * check when no watch could be set up.
 */
#include "launcher/SystemTrayPresence.h"

#include <QSystemTrayIcon>

#include "log/HVLog.h"
#include "platform/X11Access.h"
#include "platform/X11SelectionWatch.h"

namespace vesk {

SystemTrayPresence::SystemTrayPresence(QObject *parent) : QObject(parent) {
  const auto screen = X11Access::defaultScreen();
  // Without a default screen no watch is made, and available() falls back to Qt's check.
  if (!screen) return;
  // The tray of the screen Qt shows the icon on, as the toolkit looks for it.
  const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(*screen);
  auto watch = X11SelectionWatch::create(selection, [this](bool owned) {
    HVLogWithPrefix(LogCategory::UI, owned ? "A system tray came" : "The system tray went");
    Q_EMIT availabilityChanged(owned);
  });
  if (watch) {
    mWatch = *std::move(watch);
  } else {
    // If the watch cannot be created, the error is logged and mWatch stays empty.
    HVLogWithPrefix(LogCategory::Error, "The system tray cannot be followed: %s",
                    qPrintable(watch.error()));
  }
}

SystemTrayPresence::~SystemTrayPresence() = default;

bool SystemTrayPresence::available() const {
  return mWatch ? mWatch->owned() : QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace vesk
