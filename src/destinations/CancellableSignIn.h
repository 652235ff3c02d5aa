#pragma once

#include <QPointer>
#include <QString>
#include <mutex>
#include <optional>
#include <stop_token>

class QDialog;

namespace vesk {

struct LoginWindowLayout;

// What a destination whose share or delete runs on a worker needs to end it at the user's cancel,
// whatever step it is in: the operation's stop token (its exchanges end within a second) and the
// sign-in window it may be waiting for (closed, as its Cancel would). begin() and ask() run on the
// worker, cancel() on any thread.
class CancellableSignIn {
 public:
  struct Entered {
    QString userName;  // trimmed
    QString password;
    bool useKeyring = false;
  };

  // A new stop token for the operation starting on the calling worker; stopped at once when
  // `cancelledAlready` (a cancel that came before the operation's first exchange).
  std::stop_token begin(bool cancelledAlready);
  // Stops the running operation's exchanges and closes its sign-in window.
  void cancel();

  // Shows the sign-in window of `layout` on the GUI thread, the user name and the keyring box
  // filled in, while the worker waits; nothing when the user cancelled or the operation was.
  std::optional<Entered> ask(const LoginWindowLayout &layout, const QString &userName,
                             bool useKeyring);

 private:
  std::mutex mMutex;
  std::stop_source mStop;     // guarded
  QPointer<QDialog> mWindow;  // guarded; the window itself is touched on the GUI thread only
};

}  // namespace vesk
