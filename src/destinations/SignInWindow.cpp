/*
 * Shows the sign-in window for a worker and ties it to the share's stop token. A stop callback
 * rejects the window registered in the shared state, while askUser runs the dialog on the GUI
 * thread and the worker waits.
 */
#include "destinations/SignInWindow.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <mutex>

#include "platform/MainThread.h"
#include "sharingsetup/LoginWindowController.h"

namespace vesk::SignInWindow {

std::optional<Entered> ask(const LoginWindowLayout &layout, const QString &userName,
                           bool useKeyring, std::stop_token stop) {
  struct Shown {
    std::mutex mutex;
    QPointer<QDialog> window;  // guarded; the window itself is touched on the GUI thread only
  };
  const auto shown = std::make_shared<Shown>();
  // Runs on the thread that stops the token (or here, when it is stopped already).
  const std::stop_callback close(stop, [shown] {
    std::lock_guard lock(shown->mutex);
    MainThread::run([window = shown->window] {
      if (window) window->reject();
    });
  });
  std::optional<Entered> entered;
  MainThread::askUser(
      [&] {
        auto controller = LoginWindowController::initWithLayout(layout);
        if (!controller) return;
        if (!userName.isEmpty()) controller->setEmailAddressValue(userName);
        controller->setUseKeychain(useKeyring);
        {
          std::lock_guard lock(shown->mutex);
          // Checked under the lock the stop callback takes: a stop before this point shows no
          // window, and a stop after it finds the window to reject.
          if (stop.stop_requested()) return;
          shown->window = controller->window();
        }
        controller->window()->raise();
        controller->window()->activateWindow();
        const int code = controller->runModal();
        {
          std::lock_guard lock(shown->mutex);
          shown->window.clear();
        }
        if (code != LoginWindowController::OK) return;
        entered = Entered{controller->emailAddress().trimmed(), controller->password(),
                          controller->useKeychain()};
      },
      stop);
  return entered;
}

}  // namespace vesk::SignInWindow
