#include "destinations/hostoraaccount/HostoraAccountDriver.h"

#include <QPointer>
#include <stop_token>

#include "destinations/hostoraaccount/HostoraAccount.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "platform/MainThread.h"

namespace vesk {

// What the GUI thread's steps and the waiting thread share. `window` is only touched on the GUI
// thread.
struct HostoraAccountDriver::Shared {
  QPointer<HostoraAccount> window;
  std::stop_source aborted;  // abort(): no step waits from then on
};

HostoraAccountDriver::HostoraAccountDriver() : mShared(std::make_shared<Shared>()) {}

HostoraAccountDriver::~HostoraAccountDriver() {
  // Later, not now: the driver may go while one of the window's own slots is running.
  MainThread::run(
      [shared = mShared] {
        if (shared->window) shared->window->deleteLater();
      },
      MainThread::Wait::No);
}

HostoraAccount *HostoraAccountDriver::window() const { return mShared->window.data(); }

void HostoraAccountDriver::onGuiThread(std::function<void()> step) {
  // `step` may refer to this thread's stack: it runs only while this thread waits for it.
  MainThread::runUnlessStopped(std::move(step), mShared->aborted.get_token());
}

void HostoraAccountDriver::onWindow(const std::function<void(HostoraAccount &)> &step) {
  onGuiThread([shared = mShared, &step] {
    if (shared->window && !shared->aborted.stop_requested()) step(*shared->window);
  });
}

void HostoraAccountDriver::setup(bool createMode, HostoraAccountUse use) {
  onGuiThread([shared = mShared, createMode, use] {
    if (shared->window) shared->window->deleteLater();
    shared->window = new HostoraAccount(use);
    shared->window->prepareInCreateMode(createMode);
  });
}

void HostoraAccountDriver::setCountryNames(const QStringList &names) {
  onWindow([&names](HostoraAccount &window) { window.setCountryCodeNames(names); });
}

void HostoraAccountDriver::present(const std::optional<QVariantMap> &info) {
  onWindow([&info](HostoraAccount &window) { window.showWithInfo(info); });
}

std::optional<QVariantMap> HostoraAccountDriver::run(const std::optional<QVariantMap> &info,
                                                     bool serviceReachable) {
  std::optional<QVariantMap> result;
  onWindow(
      [&](HostoraAccount &window) { result = window.runWindowWithInfo(info, serviceReachable); });
  return result;
}

void HostoraAccountDriver::switchToLogIn(const QString &email) {
  onWindow([&email](HostoraAccount &window) { window.switchToLogIn(email); });
}

void HostoraAccountDriver::showAlert(const QString &message, const QString &informativeText) {
  onWindow([&](HostoraAccount &window) { window.runAlert(message, informativeText); });
}

void HostoraAccountDriver::setBusy(bool busy) {
  // Not waited for: the window's next step is queued behind it.
  MainThread::run(
      [shared = mShared, busy] {
        if (shared->window) shared->window->setBusy(busy);
      },
      MainThread::Wait::No);
}

void HostoraAccountDriver::close() {
  auto closeWindow = [shared = mShared] {
    if (shared->window) shared->window->closeWindow();
  };
  // An aborted flow still takes its window down, without waiting for it.
  if (mShared->aborted.stop_requested()) {
    MainThread::run(closeWindow, MainThread::Wait::No);
  } else {
    onGuiThread(closeWindow);
  }
}

void HostoraAccountDriver::abort() {
  mShared->aborted.request_stop();
  MainThread::run(
      [shared = mShared] {
        if (shared->window) shared->window->abortRun();
      },
      MainThread::Wait::No);
}

void HostoraAccountDriver::beginIntroTutorial(std::function<void()> done) {
  onWindow([&done](HostoraAccount &window) { window.beginIntroTutorial(std::move(done)); });
}

void HostoraAccountDriver::shrinkWindowAfterTutorial() {
  onWindow([](HostoraAccount &window) { window.shrinkWindowAfterTutorial(); });
}

}  // namespace vesk
