/*
 * Tests LoginWindowController, which builds a sign-in dialog from a LoginWindowLayout. The tests
 * check which optional widgets each layout produces and that the controller's setters and getters
 * stay bound to the widgets in both directions. They also cover the proxy prompt shown as plain
 * text, the blank-password check in authenticate, and the code each button makes runModal return.
 * The create-folder box resize and the forgot-password link routed through RedirectManager are
 * checked too. Widgets are found by object name, so those names belong to the contract as well.
 */
#include "sharingsetup/LoginWindowController.h"
#include "platform/DesktopOpener.h"
#include "sharing/RedirectManager.h"
#include "support/Screenshots.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "widgets/HyperlinkTextField.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// A destination's sign-in window with every optional part.
const LoginWindowLayout kFullLayout{
    .name = QStringLiteral("SampleLogin"),
    .mainText = "Sign in to your sample account.",
    .accountLabel = "E-mail address:",
    .forgotPasswordRedirectTag = QStringLiteral("samplepass"),
    .createAccountButton = true,
    .createFolderBox = true,
};
// Only a name and main text are given, so none of the optional parts should be built.
const LoginWindowLayout kPlainLayout{.name = QStringLiteral("PlainLogin"),
                                     .mainText = "Enter the password of your account."};

// The windows read settings (the redirect endpoint of their links): every test has a home of its
// own so nothing reaches the user's files.
class LoginWindowControllerTest : public ::testing::Test {
 protected:
  // The non-fatal check names the failing layout, and each caller still asserts on the result
  // before using it.
  static std::unique_ptr<LoginWindowController> load(const LoginWindowLayout &layout) {
    auto controller = LoginWindowController::initWithLayout(layout);
    EXPECT_TRUE(controller) << qPrintable(layout.name);
    return controller;
  }

  test::TempHome home;
};

TEST_F(LoginWindowControllerTest, LayoutWithoutANameGivesNoWindow) {
  // A default layout has an empty name, and initWithLayout answers it with null.
  EXPECT_EQ(LoginWindowController::initWithLayout({}), nullptr);
}

// The windows are also saved as PNG (see support/Screenshots.h) for a person to look at.
TEST_F(LoginWindowControllerTest, EveryVariantIsNamedAfterItsInterfaceFile) {
  // Each row pairs a layout with the object name its dialog must carry and with whether each
  // optional widget exists. proxyLogin builds none of them, just like the plain layout.
  const struct {
    const LoginWindowLayout &layout;
    const char *nib;
    bool createAccount, forgotLink, createFolderBox;
  } cases[] = {{LoginWindowLayout::proxyLogin(), "ProxyLogin", false, false, false},
               {kFullLayout, "SampleLogin", true, true, true},
               {kPlainLayout, "PlainLogin", false, false, false}};
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(c.nib);
    auto controller = load(c.layout);
    ASSERT_TRUE(controller);
    QDialog *window = controller->window();
    EXPECT_EQ(window->objectName(), c.nib);
    EXPECT_EQ(window->objectName(), c.nib);
    EXPECT_EQ(window->findChild<QPushButton *>("createTrialAccount") != nullptr, c.createAccount);
    EXPECT_EQ(window->findChild<HyperlinkTextField *>("forgotYourPasswordLink") != nullptr,
              c.forgotLink);
    EXPECT_EQ(window->findChild<QWidget *>("createFolderBox") != nullptr, c.createFolderBox);
    // Every variant masks what is typed into the password field.
    EXPECT_EQ(window->findChild<QLineEdit *>("password")->echoMode(), QLineEdit::Password);
    // The create-folder box starts out showing, even when the layout has no create-folder widget.
    EXPECT_TRUE(controller->isBoxShowing());
    // A blank password is refused by default; see BlankPasswordIsRefusedUnlessAllowed.
    EXPECT_FALSE(controller->allowBlankPassword());
    window->show();
    EXPECT_TRUE(test::saveScreenshot(*window, QString("LoginWindow-%1").arg(c.nib)));
  });
}

// What the caller sets is what the user sees in the fields, and what the user types is what the
// caller reads.
TEST_F(LoginWindowControllerTest, FieldsRoundTrip) {
  // The first half checks that setters reach the widgets, and the second that edits made in the
  // widgets reach the getters.
  auto controller = load(kFullLayout);
  QDialog *window = controller->window();
  auto *address = window->findChild<QLineEdit *>("emailAddress");
  auto *password = window->findChild<QLineEdit *>("password");
  auto *keychain = window->findChild<QCheckBox *>("useKeychainButton");
  ASSERT_TRUE(address && password && keychain);

  controller->setEmailAddressValue("proxyuser");
  // A password with a non-ASCII character checks that the value passes through without losing
  // characters.
  controller->setPasswordValue(QString::fromUtf8("p\xC3\xA4ss"));
  controller->setUseKeychain(true);
  controller->setEmailAddressEnabled(false);
  EXPECT_EQ(address->text(), "proxyuser");
  EXPECT_EQ(password->text(), QString::fromUtf8("p\xC3\xA4ss"));
  EXPECT_TRUE(keychain->isChecked());
  EXPECT_FALSE(address->isEnabled());

  address->setText("typed@example.com");
  password->setText("typed secret");
  keychain->setChecked(false);
  EXPECT_EQ(controller->emailAddress(), "typed@example.com");
  EXPECT_EQ(controller->password(), "typed secret");
  EXPECT_FALSE(controller->useKeychain());
}

TEST_F(LoginWindowControllerTest, ProxyTextShowsTheProxyNameAsPlainText) {
  auto controller = load(LoginWindowLayout::proxyLogin());
  // proxyLogin's main text is a format whose %1 takes the proxy name.
  const QString format = controller->mainTextStringValue();
  ASSERT_TRUE(format.contains("%1"));
  // Markup passed in as the proxy name must show literally, not be rendered.
  controller->setMainTextStringValue(format.arg("<b>proxy.example.com</b>"));
  EXPECT_TRUE(controller->mainTextStringValue().contains("<b>proxy.example.com</b>"));
  bool plain = false;
  // Finds the label showing the main text and requires its format to be Qt::PlainText.
  for (QLabel *label : controller->window()->findChildren<QLabel *>()) {
    if (label->text() == controller->mainTextStringValue())
      plain = label->textFormat() == Qt::PlainText;
  }
  EXPECT_TRUE(plain);
}

TEST_F(LoginWindowControllerTest, BlankPasswordIsRefusedUnlessAllowed) {
  auto controller = load(kFullLayout);
  controller->window()->show();
  // Nothing has been typed into the password field, so authenticate raises an AuthenticationError
  // alert and the dialog stays open.
  controller->authenticate();
  auto *alert = controller->window()->findChild<QMessageBox *>("AuthenticationError");
  ASSERT_TRUE(alert);
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(alert->windowTitle(), "Authentication Error");
  EXPECT_EQ(alert->text(), "Password cannot be blank.");
  EXPECT_TRUE(controller->window()->isVisible());
  alert->close();

  // Once blank passwords are allowed, the same call closes the dialog with the OK result.
  controller->setAllowBlankPassword(true);
  controller->authenticate();
  EXPECT_FALSE(controller->window()->isVisible());
  EXPECT_EQ(controller->window()->result(), LoginWindowController::OK);
}

TEST_F(LoginWindowControllerTest, ModalRunEndsWithTheButtonsCode) {
  const struct {
    const char *button;
    // authenticate ends with 1, cancel with 0 and createTrialAccount with 2.
    int code;
  } cases[] = {{"authenticate", 1}, {"cancel", 0}, {"createTrialAccount", 2}};
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(c.button);
    auto controller = load(kFullLayout);
    // A password is set so that authenticate passes the blank check instead of raising the alert.
    controller->setPasswordValue("secret");
    QPushButton *button = controller->window()->findChild<QPushButton *>(c.button);
    ASSERT_TRUE(button);
    // The click is queued with a zero timer so that it fires inside the event loop runModal
    // starts. A direct click here would come before that loop runs.
    QTimer::singleShot(0, button, &QPushButton::click);
    EXPECT_EQ(controller->runModal(), c.code);
    EXPECT_FALSE(controller->window()->isVisible());
  });
}

// Hiding the box shrinks the window while its bottom edge stays put. A second hide changes
// nothing, and showing the box restores the full height.
TEST_F(LoginWindowControllerTest, HidingTheCreateFolderBoxTwiceShrinksOnce) {
  auto controller = load(kFullLayout);
  controller->window()->show();
  const int fullHeight = controller->window()->height();
  const int bottom = controller->window()->geometry().bottom();
  controller->setShowCreateFolder(false);
  const int shrunk = controller->window()->height();
  EXPECT_LT(shrunk, fullHeight);
  EXPECT_EQ(controller->window()->geometry().bottom(), bottom);
  controller->setShowCreateFolder(false);
  EXPECT_EQ(controller->window()->height(), shrunk);
  EXPECT_FALSE(controller->isBoxShowing());
  controller->setShowCreateFolder(true);
  EXPECT_EQ(controller->window()->height(), fullHeight);
  EXPECT_TRUE(controller->isBoxShowing());
}

TEST_F(LoginWindowControllerTest, ForgotPasswordLinkOpensItsRedirectTag) {
  QList<QUrl> opened;
  DesktopOpener::setStandIn([&](const QUrl &url) {
    opened << url;
    return true;
  });
  auto controller = load(kFullLayout);
  auto *link = controller->window()->findChild<HyperlinkTextField *>("forgotYourPasswordLink");
  ASSERT_TRUE(link);
  // The signal is emitted the way a click on the link would emit it.
  Q_EMIT link->clicked(link);
  DesktopOpener::setStandIn({});
  ASSERT_EQ(opened.size(), 1);
  // The link opens the redirect URL for the layout's forgotPasswordRedirectTag.
  EXPECT_EQ(opened[0], RedirectManager::URLForRedirectTag("samplepass"));
}

}  // namespace
}  // namespace vesk
