/*
 * Tests ProxyLoginWindowPrompt, the modal "ProxyLogin" window behind promptForProxyLogin. Before
 * each blocking prompt call, a helper is set up that fills in the window's fields, saves a
 * screenshot and presses a named button.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/ProxyLoginWindowPrompt.h"
#include "support/ModalDialogs.h"
#include "support/Screenshots.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

// Answers the "ProxyLogin" window once it is up: fills the fields and presses a button.
void answerProxyLogin(const QString &user, const QString &password, const char *button,
                      QString *shownText) {
  // Must be set up before promptForProxyLogin, because that call blocks until the window closes.
  // The window's widgets are found by their object names: emailAddress, password, and the button
  // that is passed in.
  test::answerNextModal(
      [=](QWidget *window) {
        const auto labels = window->findChildren<QLabel *>();
        // The ASSERT returns only from this lambda, not from the test.
        ASSERT_FALSE(labels.isEmpty());
        *shownText = labels.first()->text();
        EXPECT_TRUE(test::saveScreenshot(*window, "ProxyLoginPrompt"));
        window->findChild<QLineEdit *>("emailAddress")->setText(user);
        window->findChild<QLineEdit *>("password")->setText(password);
        window->findChild<QPushButton *>(button)->click();
      },
      "ProxyLogin");
}

TEST(ProxyLoginWindowPrompt, OkGivesTheEnteredLoginAndCancelGivesNone) {
  test::TempHome home;
  ProxyLoginWindowPrompt prompt;
  QString shown;
  // The space in the password checks that it is handed back unchanged.
  answerProxyLogin("ann", "pa ss", "authenticate", &shown);
  const auto entered = prompt.promptForProxyLogin("proxy.example:3128", false);
  ASSERT_TRUE(entered.has_value());
  EXPECT_EQ(entered->username, "ann");
  EXPECT_EQ(entered->password, "pa ss");
  // The window's first label must name the proxy it asks for.
  EXPECT_TRUE(shown.contains("proxy.example:3128")) << shown.toStdString();

  answerProxyLogin("bob", "pw", "cancel", &shown);
  EXPECT_FALSE(prompt.promptForProxyLogin("proxy.example:3128", false).has_value());
}

}  // namespace
}  // namespace vesk
