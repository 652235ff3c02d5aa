#pragma once

#include <QObject>
#include <memory>

namespace vesk {

class X11SelectionWatch;

// Whether a system tray runs on the desktop, followed as trays come and go (a panel that starts
// after Vesk, one that restarts or quits): a tray owns the selection "_NET_SYSTEM_TRAY_S<screen>"
// of the system tray protocol, whose owner is watched. Where it cannot be watched (no X server),
// the toolkit is asked each time. GUI thread.
class SystemTrayPresence : public QObject {
  Q_OBJECT
 public:
  explicit SystemTrayPresence(QObject *parent = nullptr);
  ~SystemTrayPresence() override;

  bool available() const;

 Q_SIGNALS:
  // A tray came (true) or went (false).
  void availabilityChanged(bool available);

 private:
  std::unique_ptr<X11SelectionWatch> mWatch;
};

}  // namespace vesk
