/*
 * Ties a worker's operation to the user's cancel. begin() gives each operation a fresh stop
 * source, and cancel() stops it and rejects the sign-in window that ask() keeps registered while
 * the window runs modally on the GUI thread. The mutex orders these steps, so a cancel either
 * finds the window or is seen before the window is shown.
 */
#include "destinations/CancellableSignIn.h"

#include <QDialog>

#include "platform/MainThread.h"
#include "sharingsetup/LoginWindowController.h"

namespace vesk {

std::stop_token CancellableSignIn::begin(bool cancelledAlready) {
  std::lock_guard lock(mMutex);
  // Replacing the source means a stop requested for an earlier operation does not stop this one.
  mStop = std::stop_source();
  if (cancelledAlready) mStop.request_stop();
  return mStop.get_token();
}

void CancellableSignIn::cancel() {
  std::lock_guard lock(mMutex);
  mStop.request_stop();
  MainThread::run([window = mWindow] {
    if (window) window->reject();
  });
}

std::optional<CancellableSignIn::Entered> CancellableSignIn::ask(const LoginWindowLayout &layout,
                                                                 const QString &userName,
                                                                 bool useKeyring) {
  std::optional<Entered> entered;
  MainThread::run(
      [&] {
        auto controller = LoginWindowController::initWithLayout(layout);
        if (!controller) return;
        if (!userName.isEmpty()) controller->setEmailAddressValue(userName);
        controller->setUseKeychain(useKeyring);
        {
          std::lock_guard lock(mMutex);
          // Checked under the same lock cancel() takes, so a cancel that lands before this point
          // shows no window at all.
          if (mStop.stop_requested()) return;
          mWindow = controller->window();
        }
        controller->window()->raise();
        controller->window()->activateWindow();
        const int code = controller->runModal();
        {
          std::lock_guard lock(mMutex);
          mWindow.clear();
        }
        if (code != LoginWindowController::OK) return;
        entered = Entered{controller->emailAddress().trimmed(), controller->password(),
                          controller->useKeychain()};
      },
      MainThread::Wait::Yes);
  return entered;
}

}  // namespace vesk
