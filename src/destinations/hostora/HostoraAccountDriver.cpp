/*
 * Drives the account window from a thread other than the GUI thread. Each step is posted to the
 * GUI thread through MainThread::run, and all steps except teardown and abort wait for it to
 * finish. The state both sides see lives in a Shared block held by shared_ptr, so a step still
 * queued after the driver is destroyed still finds a live block. Once abort() sets the flag, steps
 * not yet begun are skipped on both threads and the running window is told to abort. setup() must
 * come first, because the other steps do nothing while there is no window.
 */
#include "destinations/hostora/HostoraAccountDriver.h"

#include <QPointer>
#include <atomic>

#include "destinations/hostora/HostoraAccount.h"
#include "destinations/hostora/HostoraLoginHandler.h"
#include "platform/MainThread.h"
#include "sharing/ReachabilityChecker.h"

namespace vesk {

// What the GUI thread's steps and the waiting thread share. `window` is only touched on the GUI
// thread.
struct HostoraAccountDriver::Shared {
  // A QPointer, so a window that Qt has deleted reads as null instead of dangling.
  QPointer<HostoraAccount> window;
  // Atomic because abort() sets it on one thread while onWindow() and setup() read it on the
  // caller's thread and on the GUI thread.
  std::atomic<bool> aborted = false;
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

// Capturing step by reference works only because the call waits: the lambda runs before this frame
// returns. The flag is checked twice, before posting and again on the GUI thread, so an abort that
// lands between the two still skips the step.
void HostoraAccountDriver::onWindow(const std::function<void(HostoraAccount &)> &step) {
  if (mShared->aborted) return;
  MainThread::run(
      [shared = mShared, &step] {
        if (shared->window && !shared->aborted) step(*shared->window);
      },
      MainThread::Wait::Yes);
}

// Replaces any earlier window. The old one is deleted later, and the new one is made and prepared
// in create or log-in mode, all on the GUI thread.
void HostoraAccountDriver::setup(bool createMode, HostoraAccountUse use) {
  if (mShared->aborted) return;
  MainThread::run(
      [shared = mShared, createMode, use] {
        if (shared->window) shared->window->deleteLater();
        shared->window = new HostoraAccount(use);
        shared->window->prepareInCreateMode(createMode);
      },
      MainThread::Wait::Yes);
}

void HostoraAccountDriver::setCountryNames(const QStringList &names) {
  onWindow([&names](HostoraAccount &window) { window.setCountryCodeNames(names); });
}

std::optional<QVariantMap> HostoraAccountDriver::run(const std::optional<QVariantMap> &info) {
  // Asked here, on the caller's thread: the look-up may take a moment.
  const bool reachable = isConnected();
  // Written by the GUI-thread lambda and read after the wait. It stays empty when the driver was
  // aborted or has no window.
  std::optional<QVariantMap> result;
  onWindow([&](HostoraAccount &window) { result = window.runWindowWithInfo(info, reachable); });
  return result;
}

void HostoraAccountDriver::switchToLogIn(const QString &email) {
  onWindow([&email](HostoraAccount &window) { window.switchToLogIn(email); });
}

void HostoraAccountDriver::showAlert(const QString &message, const QString &informativeText) {
  onWindow([&](HostoraAccount &window) { window.runAlert(message, informativeText); });
}

// Unlike the other steps, close ignores the abort flag, so a window can still be closed after
// abort().
void HostoraAccountDriver::close() {
  MainThread::run([shared = mShared] {
    if (shared->window) shared->window->closeWindow();
  }, MainThread::Wait::Yes);
}

// Sets the flag before posting, so steps queued afterwards are dropped. It does not wait for the
// GUI thread, which may be busy in the window's run; abortRun() is what ends that run.
void HostoraAccountDriver::abort() {
  mShared->aborted = true;
  MainThread::run([shared = mShared] {
    if (shared->window) shared->window->abortRun();
  }, MainThread::Wait::No);
}

void HostoraAccountDriver::beginIntroTutorial(std::function<void()> done) {
  // done is moved inside the GUI-thread lambda. This works only because the call waits while this
  // frame, and done with it, still exist.
  onWindow([&done](HostoraAccount &window) { window.beginIntroTutorial(std::move(done)); });
}

void HostoraAccountDriver::shrinkWindowAfterTutorial() {
  onWindow([](HostoraAccount &window) { window.shrinkWindowAfterTutorial(); });
}

}  // namespace vesk
