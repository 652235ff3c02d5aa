#pragma once

#include <QString>
#include <optional>
#include <stop_token>

namespace vesk {

struct LoginWindowLayout;

// The sign-in window a share or delete on its worker waits for (YouTube, Evernote).
namespace SignInWindow {

struct Entered {
  QString userName;  // trimmed
  QString password;
  bool useKeyring = false;
};

// Shows the sign-in window of `layout` on the GUI thread, the user name and the keyring box filled
// in, while the calling worker waits. `stop` (the share's stop token) closes it as its Cancel
// would, and shows none once stopped, nor once the program's ending has begun. Nothing when the
// user cancelled or the operation was.
std::optional<Entered> ask(const LoginWindowLayout &layout, const QString &userName,
                           bool useKeyring, std::stop_token stop);

}  // namespace SignInWindow
}  // namespace vesk
