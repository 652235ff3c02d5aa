#pragma once

#include <memory>

#include "destinations/hostoraaccount/HostoraAccountWindowDriver.h"

namespace vesk {

class HostoraAccount;

// The application's account window for the sign-in flow: makes a HostoraAccount and runs every
// step on the GUI thread while the calling thread waits (directly when the caller is the GUI
// thread). No lock is held while the step runs; abort() frees a waiting caller whose step has
// not begun, so a GUI thread that ends the flow and then joins its worker never waits on itself.
// The window goes with the driver.
class HostoraAccountDriver : public HostoraAccountWindowDriver {
 public:
  HostoraAccountDriver();
  ~HostoraAccountDriver() override;

  void setup(bool createMode, HostoraAccountUse use) override;
  void setCountryNames(const QStringList &names) override;
  void present(const std::optional<QVariantMap> &info) override;
  std::optional<QVariantMap> run(const std::optional<QVariantMap> &info,
                                 bool serviceReachable) override;
  void switchToLogIn(const QString &email) override;
  void showAlert(const QString &message, const QString &informativeText) override;
  void setBusy(bool busy) override;
  void close() override;
  void abort() override;
  void beginIntroTutorial(std::function<void()> done) override;
  void shrinkWindowAfterTutorial() override;

  // GUI thread: the window, while there is one.
  HostoraAccount *window() const;

  // What the driver and its steps on the GUI thread share.
  struct Shared;

 private:
  // Runs `step` with the window on the GUI thread and waits; nothing when there is no window or
  // the driver was aborted.
  void onWindow(const std::function<void(HostoraAccount &)> &step);
  // Runs `step` on the GUI thread and waits until it has run, or until the driver is aborted
  // before it began (it then never runs).
  void onGuiThread(std::function<void()> step);

  std::shared_ptr<Shared> mShared;
};

}  // namespace vesk
