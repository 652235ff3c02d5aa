#include "destinations/hostoraaccount/HostoraAccountDriver.h"

#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "destinations/hostoraaccount/HostoraAccount.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "platform/MainThread.h"

namespace vesk {

// What the GUI thread's steps and the waiting thread share. `window` is only touched on the GUI
// thread.
struct HostoraAccountDriver::Shared {
  QPointer<HostoraAccount> window;
  std::atomic<bool> aborted = false;
  std::mutex mutex;                 // guards every Call's state
  std::condition_variable changed;  // a call's state changed, or the driver was aborted
};

namespace {

// One step handed to the GUI thread. Queued until the GUI thread takes it or the waiter gives it
// up (abort): whichever comes first decides, under the driver's mutex.
struct Call {
  enum class State { Queued, Running, Done, Dropped };
  State state = State::Queued;
};

// Held by the queued call: a call that Qt drops unrun (the application went away) still frees
// its waiter.
class DropWhenGone {
 public:
  DropWhenGone(std::shared_ptr<HostoraAccountDriver::Shared> shared, std::shared_ptr<Call> call)
      : mShared(std::move(shared)), mCall(std::move(call)) {}
  DropWhenGone(const DropWhenGone &) = delete;
  DropWhenGone &operator=(const DropWhenGone &) = delete;
  ~DropWhenGone() {
    {
      std::lock_guard lock(mShared->mutex);
      if (mCall->state == Call::State::Queued) mCall->state = Call::State::Dropped;
    }
    mShared->changed.notify_all();
  }

 private:
  std::shared_ptr<HostoraAccountDriver::Shared> mShared;
  std::shared_ptr<Call> mCall;
};

}  // namespace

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
  if (mShared->aborted) return;
  if (MainThread::isMainThread()) {
    step();
    return;
  }
  auto call = std::make_shared<Call>();
  // `step` may refer to this thread's stack: it runs only while this thread waits for it.
  MainThread::run(
      [shared = mShared, call, &step, guard = std::make_shared<DropWhenGone>(mShared, call)] {
        bool dropped = false;
        {
          std::lock_guard lock(shared->mutex);
          dropped = call->state != Call::State::Queued || shared->aborted;
          call->state = dropped ? Call::State::Dropped : Call::State::Running;
        }
        shared->changed.notify_all();
        if (dropped) return;
        step();
        {
          std::lock_guard lock(shared->mutex);
          call->state = Call::State::Done;
        }
        shared->changed.notify_all();
      },
      MainThread::Wait::No);
  std::unique_lock lock(mShared->mutex);
  mShared->changed.wait(lock, [&] {
    if (call->state == Call::State::Queued && mShared->aborted) call->state = Call::State::Dropped;
    return call->state == Call::State::Done || call->state == Call::State::Dropped;
  });
}

void HostoraAccountDriver::onWindow(const std::function<void(HostoraAccount &)> &step) {
  onGuiThread([shared = mShared, &step] {
    if (shared->window && !shared->aborted) step(*shared->window);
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
  if (mShared->aborted) {
    MainThread::run(closeWindow, MainThread::Wait::No);
  } else {
    onGuiThread(closeWindow);
  }
}

void HostoraAccountDriver::abort() {
  {
    std::lock_guard lock(mShared->mutex);
    mShared->aborted = true;
  }
  mShared->changed.notify_all();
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
