#pragma once

#include <QString>

namespace vesk {

// What one sign-in window shows. The proxy's is the program's own; a destination that signs in
// through this window gives its layout in its profile class (ProfileClass::loginWindow). Texts are
// looked up in the "Vesk" string table when the window is built.
struct LoginWindowLayout {
  QString name = {};          // the window's object name, "ProxyLogin"
  const char *title = "";     // the title a person reads; empty: the name's (widgets/WindowTitles)
  const char *mainText = "";  // the explanatory top text
  const char *accountLabel = "User name:";
  QString forgotPasswordRedirectTag = {};  // empty: no "Forgot your password?" link
  bool createAccountButton = false;
  bool createFolderBox = false;

  // The HTTP proxy's user name and password; its main text holds one "%1" for the proxy's name.
  static const LoginWindowLayout &proxyLogin() {
    static const LoginWindowLayout layout{
        .name = QStringLiteral("ProxyLogin"),
        .mainText = "The proxy server %1 requires a user name and password.",
    };
    return layout;
  }
};

}  // namespace vesk
