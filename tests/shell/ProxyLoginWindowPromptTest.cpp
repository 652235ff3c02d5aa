#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "shell/ProxyLoginWindowPrompt.h"

namespace vesk {
namespace {

// Answers the "ProxyLogin" window once it is up: fills the fields and presses a button.
void answerProxyLogin(const QString &user, const QString &password, const char *button,
                      QString *shownText) {
  QTimer::singleShot(0, [=] {
    auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!window || window->objectName() != "ProxyLogin") {
      answerProxyLogin(user, password, button, shownText);   // not shown yet: look again
      return;
    }
    *shownText = window->findChildren<QLabel *>().first()->text();
    // Kept (build folder, tests/screenshots) for a person to look at.
    QDir().mkpath("screenshots");
    window->grab().save("screenshots/ProxyLoginPrompt.png");
    window->findChild<QLineEdit *>("emailAddress")->setText(user);
    window->findChild<QLineEdit *>("password")->setText(password);
    window->findChild<QPushButton *>(button)->click();
  });
}

TEST(ProxyLoginWindowPrompt, OkGivesTheEnteredLoginAndCancelGivesNone) {
  ProxyLoginWindowPrompt prompt;
  QString shown;
  answerProxyLogin("ann", "pa ss", "authenticate", &shown);
  const auto entered = prompt.promptForProxyLogin("proxy.example:3128", false);
  ASSERT_TRUE(entered.has_value());
  EXPECT_EQ(entered->username, "ann");
  EXPECT_EQ(entered->password, "pa ss");
  EXPECT_TRUE(shown.contains("proxy.example:3128")) << shown.toStdString();

  answerProxyLogin("bob", "pw", "cancel", &shown);
  EXPECT_FALSE(prompt.promptForProxyLogin("proxy.example:3128", false).has_value());
}

}  // namespace
}  // namespace vesk
