// The account window without a service: its checks, its modes, the bubbles, the ways a run ends,
// accessible names, and pictures of it for a person to look at.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBitmap>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStackedWidget>
#include <qpa/qwindowsysteminterface.h>
#include <thread>

#include "core/DefaultsKeys.h"
#include "destinations/hostoraaccount/FieldTooltipManager.h"
#include "destinations/hostoraaccount/HostoraAccount.h"
#include "destinations/hostoraaccount/HostoraAccountValidation.h"
#include "destinations/hostoraaccount/HostoraLoginKeys.h"
#include "platform/MainThread.h"
#include "platform/ScreenGeometry.h"
#include "platform/UserDefaults.h"
#include "support/LabelValues.h"
#include "support/Screenshots.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/destinations/AccountWindowDriving.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/WidgetAccessibility.h"

namespace vesk {
namespace {

using namespace HostoraAccountValidation;
using test::control;
using test::press;
using test::type;
using test::whenReady;

// Each table row pairs an input with the code its checker must return. The row's input is streamed
// on failure, so a failing row names itself. Codes are compared as plain ints, so Valid and the
// error codes must mean the same thing to the checkers and to textForCode below.
TEST(HostoraAccountValidationTest, EveryCheckGivesItsCode) {
  const struct {
    const char *email;
    int code;
  } emails[] = {
      {"", EmailRequired},
      {"a@b.cd", Valid},                      // six characters, the shortest valid address
      {"a@b.c", EmailInvalid},                // five
      {"ann@example.museum", EmailInvalid},   // an ending of six letters
      {"ann@example.info", Valid},
      {"ann+tag@example.com", EmailInvalid},  // a plus sign
      {"ann@work@example.com", EmailInvalid}, // a second "@"
      {"ann@localhost", EmailInvalid},        // no point in the domain
      {"ann.o-k_1@mail.example.co", Valid},
      {"ann@exämple.com", EmailInvalid},
  };
  for (const auto &row : emails) EXPECT_EQ(validateEmailAddress(row.email), row.code) << row.email;

  // By these rows a display name is 2 to 20 characters long ("A" and 21 letters fail), must start
  // with a letter, must not end in a point and has no space. Points, hyphens and underscores
  // inside the name are accepted.
  const struct {
    const char *name;
    int code;
  } names[] = {
      {"", DisplayNameRequired},  {"Al", Valid},
      {"A", DisplayNameInvalid},  {"1abc", DisplayNameInvalid},
      {"abc.", DisplayNameInvalid}, {"ab c", DisplayNameInvalid},
      {"a.b-c_d", Valid},         {"abcdefghijklmnopqrst", Valid},
      {"abcdefghijklmnopqrstu", DisplayNameInvalid},
  };
  for (const auto &row : names) EXPECT_EQ(validateDisplayName(row.name), row.code) << row.name;

  // The password is judged together with the display name. "short" (5 characters) fails on length,
  // while "AnnAnn" (6) gets past length and fails only on matching the name. The refused rows are
  // written in mixed or upper case, while the last row shows that the name match is
  // case-sensitive.
  const struct {
    const char *password;
    const char *name;
    int code;
  } passwords[] = {
      {"", "Ann", PasswordRequired},
      {"short", "Ann", PasswordLength},
      {"abcdefghijklmnopqrstu", "Ann", PasswordLength},  // 21
      {"abcdefghijklmnopqrst", "Ann", Valid},            // 20
      {"AnnAnn", "AnnAnn", PasswordSameAsDisplayName},
      {"PassWord", "Ann", PasswordRefused},
      {"QWERTY", "Ann", PasswordRefused},
      {"Hostora", "Ann", PasswordRefused},
      {"hostora.COM", "Ann", PasswordRefused},
      {"annann", "AnnAnn", Valid},                       // the same name compares exactly
  };
  for (const auto &row : passwords)
    EXPECT_EQ(validatePassword(row.password, row.name), row.code) << row.password;

  // textForCode turns a code into the words a bubble shows. Code 5 is the bad-email text and 10
  // the refused-password text, while 11 gives an empty string instead of a message.
  EXPECT_EQ(textForCode(5), "Please enter a valid email address.");
  EXPECT_EQ(textForCode(10), "Password not accepted. Please try another.");
  EXPECT_TRUE(textForCode(11).isEmpty());
}

// HostoraAccountForm holds the form's state without any widget: the mode, the typed values, one
// code per field, and the map that ends a run. The order of steps matters, because codes set in
// one mode must survive a repeated choice of that mode and vanish on a real switch.
TEST(HostoraAccountFormTest, ModesChecksAndResults) {
  HostoraAccountForm form;
  form.setAccountMode(0);
  EXPECT_EQ(form.finishButtonTitle(), "Create");
  form.setEmailAddressForCreate("not an address");
  form.setDisplayNameForCreate("Ann");
  // "Ann" as the password is three characters, so the length check fires before the same-as-name
  // check, as PasswordLength below shows.
  form.setPasswordForCreate("Ann");
  EXPECT_EQ(form.emailValidation(), EmailInvalid);
  EXPECT_EQ(form.passwordValidation(), PasswordLength);
  // finish() refuses while any field code is set, so a run could not end from this state.
  EXPECT_FALSE(form.finish());

  // Switching forms clears every code; the same form again changes nothing.
  EXPECT_FALSE(form.chooseAccountMode(0));
  EXPECT_EQ(form.emailValidation(), EmailInvalid);
  // chooseAccountMode returns true only when the mode really changes. The switch to log-in also
  // retitles the finish button to Login and zeroes both codes.
  EXPECT_TRUE(form.chooseAccountMode(1));
  EXPECT_EQ(form.finishButtonTitle(), "Login");
  EXPECT_EQ(form.emailValidation(), 0);
  EXPECT_EQ(form.passwordValidation(), 0);

  // The log-in password is never judged here.
  form.setEmailAddressForLogin("ann@example.com");
  form.setPasswordForLogin("x");
  // In log-in mode an address and a one-letter password are enough for finish() to accept.
  EXPECT_TRUE(form.finish());
  // The argument of processWindowResults lands in noInternet. storePasswordInKeychain is true
  // because nothing set it, so true is the form's default. The log-in map carries neither userName
  // nor countryCode.
  const QVariantMap logIn = form.processWindowResults(false);
  EXPECT_EQ(logIn, (QVariantMap{{"accountMode", 1},
                                {"storePasswordInKeychain", true},
                                {"emailAddress", "ann@example.com"},
                                {"pass", "x"},
                                {"noInternet", false}}));

  // Back in create mode with valid values. The country is kept as the raw index chosen (2 here)
  // and is not looked up in any list.
  form.chooseAccountMode(0);
  form.setEmailAddressForCreate("ann@example.com");
  form.setDisplayNameForCreate("Ann");
  form.setPasswordForCreate("longer-secret");
  form.setCountryCodeSelection(2);
  form.setStorePasswordInKeychain(false);
  EXPECT_TRUE(form.finish());
  // Passing true marks the result as noInternet. The keychain choice made just above comes through
  // as false.
  const QVariantMap create = form.processWindowResults(true);
  EXPECT_EQ(create.value("userName"), "Ann");
  EXPECT_EQ(create.value("countryCode"), 2);
  EXPECT_EQ(create.value("storePasswordInKeychain"), false);
  EXPECT_EQ(create.value("noInternet"), true);

  // Mode 7 is neither create (0) nor log-in (1). The button reads Quit, finish() accepts without
  // checking fields, and the result shrinks to accountMode 2 plus the keychain choice kept from
  // before (false). There is no noInternet key, even though true is passed.
  form.setAccountMode(7);
  EXPECT_EQ(form.finishButtonTitle(), "Quit");
  EXPECT_TRUE(form.finish());
  EXPECT_EQ(form.processWindowResults(true),
            (QVariantMap{{"accountMode", 2}, {"storePasswordInKeychain", false}}));
}

// Fixture for tests that build a real HostoraAccount widget. TearDown closes every top-level
// window, so sheets and bubbles left behind by a failed assertion do not carry into the next test.
// home lives exactly as long as each test.
class HostoraAccountWindowTest : public ::testing::Test {
 protected:
  void TearDown() override { QApplication::closeAllWindows(); }

  // Runs the window, acting on it once it shows.
  std::optional<QVariantMap> runActing(HostoraAccount &window,
                                       const std::optional<QVariantMap> &info,
                                       std::function<void(HostoraAccount &)> act,
                                       bool reachable = true) {
    // whenReady holds back act until the window reports itself visible, which it does once
    // runWindowWithInfo shows it. The action therefore runs while the blocking run is in progress.
    // Both lambdas capture window by reference, so the window must outlive the run. The run
    // returns nullopt when it is ended from outside, and otherwise the form's result map.
    whenReady([&window] { return window.isVisible(); }, [&window, act] { act(window); });
    return window.runWindowWithInfo(info, reachable);
  }

  // The window with its showing bubbles painted where they are on the screen.
  static QImage pictureWithBubbles(HostoraAccount &window) {
    // Pending events are handled first, so bubbles that were just shown or moved report their
    // final geometry and content.
    QApplication::processEvents();
    const QRect frame = window.frameGeometry();
    // The picture area starts as the window's frame and grows to include each showing bubble,
    // because bubbles are windows of their own and may stand outside the form. Example: a window
    // ending at x 1000 with a bubble from x 900 to 1200 widens the area to end at 1200.
    QRect area = frame;
    std::vector<BorderlessWindow *> bubbles;
    for (FieldTooltipManager *bubble : {window.emailErrorTooltipManager(),
                                        window.nameErrorTooltipManager(),
                                        window.passwordErrorTooltipManager()})
      if (bubble && bubble->isShowing()) {
        bubbles.push_back(bubble->bubbleWindow());
        area |= bubble->bubbleWindow()->geometry();
      }
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A mid grey backdrop shows wherever the area holds neither the window nor a bubble.
    picture.fill(QColor(90, 90, 90));
    QPainter painter(&picture);
    // Each piece is placed at its screen position minus the area's top-left, so the on-screen
    // layout is kept. Bubbles are drawn after the window, so they lie on top where they overlap
    // it.
    painter.drawPixmap(window.geometry().topLeft() - area.topLeft(), window.grab());
    for (BorderlessWindow *bubble : bubbles)
      painter.drawPixmap(bubble->geometry().topLeft() - area.topLeft(), bubble->grab());
    return picture;
  }

  static void save(const QImage &picture, const char *name) {
    // Whether the screenshot was saved is checked, so a picture that cannot be written fails the
    // test. The given name becomes the picture's name.
    EXPECT_TRUE(test::saveScreenshot(picture, QString::fromLatin1(name)));
  }

  test::TempHome home;
};

// In each mode the controls a screen reader needs must be found by their accessible names. Then
// every visible button, line edit and combo box is swept for a non-empty accessible name, so an
// unnamed control fails here even if it is not listed.
TEST_F(HostoraAccountWindowTest, EveryControlHasAnAccessibleNameInEveryMode) {
  HostoraAccount window(HostoraAccountUse::SignIn);
  // The prefill and the country names are given before show, so the Email field and the Country
  // combo have content when named.
  window.prepareWindowBeforeDisplayWithInfo(QVariantMap{{"emailAddress", "ann@example.com"}});
  window.setCountryCodeNames({"Canada", "France"});
  window.show();
  EXPECT_EQ(window.objectName(), "HostoraAccount");
  const struct {
    int mode;
    QStringList fields;
    QStringList buttons;
  } modes[] = {
      {0, {"Email", "Display Name", "Password"}, {"Create Account", "Sign In", "Create", "Cancel",
                                                  "Why Hostora?", "Remember password in keyring"}},
      {1, {"Email", "Password"}, {"Create Account", "Sign In", "Login", "Cancel", "Why Hostora?",
                                  "Remember password in keyring"}},
  };
  for (const auto &mode : modes) {
    SCOPED_TRACE(mode.mode);
    // Switching modes on the shown window hides the other mode's controls. isVisibleTo below skips
    // those, so only the current mode's widgets are swept.
    window.chooseAccountMode(mode.mode);
    for (const QString &name : mode.fields) EXPECT_TRUE(control<QLineEdit>(&window, name)) << qPrintable(name);
    for (const QString &name : mode.buttons)
      EXPECT_TRUE(control<QAbstractButton>(&window, name)) << qPrintable(name);
    if (mode.mode == 0) {
      EXPECT_TRUE(control<QComboBox>(&window, "Country"));
    }
    if (mode.mode == 1) {
      EXPECT_TRUE(control<QLabel>(&window, "Forgot your password?"));
    }
    for (QWidget *widget : window.findChildren<QWidget *>()) {
      if (!widget->isVisibleTo(&window)) continue;
      if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget) ||
          qobject_cast<QComboBox *>(widget)) {
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << qPrintable(widget->objectName());
      }
    }
    // The accessibility layer is installed inside the loop, so it runs once per mode.
    // labelsHidingTheirText must then report no label at all.
    WidgetAccessibility::install();
    EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
  }
  // The introduction is a separate first-launch window. Its completion callback does nothing,
  // because only its buttons are inspected.
  HostoraAccount intro(HostoraAccountUse::FirstLaunch);
  intro.beginIntroTutorial([] {});
  EXPECT_TRUE(control<QAbstractButton>(&intro, "Skip"));
  EXPECT_FALSE(control<QAbstractButton>(&intro, "Replay"));  // a still picture: nothing to replay
}

TEST_F(HostoraAccountWindowTest, BubblesFollowTheTypingAndGoWithTheForm) {
  // The bubble managers are dereferenced below without null checks. That relies on
  // setupTooltipsForValidation having run before typing.
  HostoraAccount window(HostoraAccountUse::SignIn);
  window.setupTooltipsForValidation();
  window.show();
  // "ann@" fails the email check as it is typed, so the bubble appears without any attempt to
  // finish.
  type(&window, "Email", "ann@");
  FieldTooltipManager &email = *window.emailErrorTooltipManager();
  ASSERT_TRUE(email.isShowing());
  EXPECT_EQ(email.text(), "Please enter a valid email address.");
  // Beside the form, on its right.
  EXPECT_GT(email.bubbleWindow()->geometry().right(), window.geometry().center().x());
  // A leading digit breaks the start-with-a-letter rule, so the name bubble shows the display-name
  // rule text.
  type(&window, "Display Name", "9lives");
  EXPECT_TRUE(window.nameErrorTooltipManager()->isShowing());
  EXPECT_EQ(window.nameErrorTooltipManager()->text(),
            "Display names must be 2-20 alphanumeric characters, start with a letter and cannot "
            "include spaces.");
  // Correcting the email hides only its own bubble. The name bubble stays, because each field
  // keeps its own code.
  type(&window, "Email", "ann@example.com");
  EXPECT_FALSE(email.isShowing());
  EXPECT_TRUE(window.nameErrorTooltipManager()->isShowing());

  // A 21st character cannot be typed into the display name.
  type(&window, "Display Name", "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(control<QLineEdit>(&window, "Display Name")->text(), "abcdefghijklmnopqrst");

  // "abc" is under the length bound, so the password bubble shows. Switching to log-in then hides
  // all three bubbles and zeroes the password code.
  type(&window, "Password", "abc");
  EXPECT_TRUE(window.passwordErrorTooltipManager()->isShowing());
  window.chooseAccountMode(1);
  for (FieldTooltipManager *bubble : {window.emailErrorTooltipManager(),
                                      window.nameErrorTooltipManager(),
                                      window.passwordErrorTooltipManager()})
    EXPECT_FALSE(bubble->isShowing());
  EXPECT_EQ(window.form().passwordValidation(), 0);
}

// A screen reader sets the text through the field's accessible text (no textEdited): the form
// takes it, and the bubble that comes up is read as a tooltip saying why.
TEST_F(HostoraAccountWindowTest, TextFromAScreenReaderIsCheckedAndItsBubbleRead) {
  WidgetAccessibility::install();
  HostoraAccount window(HostoraAccountUse::SignIn);
  window.setupTooltipsForValidation();
  window.show();
  QLineEdit *field = control<QLineEdit>(&window, "Email");
  ASSERT_NE(field, nullptr);
  // replaceText across the whole current text replaces the field's content the way a screen reader
  // does, with no textEdited signal. The bubble still appearing shows that the form follows text
  // changes that arrive by this path.
  QAccessible::queryAccessibleInterface(field)->editableTextInterface()->replaceText(
      0, int(field->text().size()), QStringLiteral("ann@"));
  FieldTooltipManager &email = *window.emailErrorTooltipManager();
  ASSERT_TRUE(email.isShowing());
  EXPECT_NE(window.form().emailValidation(), 0);
  // The bubble window presents itself as a tooltip with the generic name "Tooltip". Its
  // description carries the error, so a reader announces why the field is wrong.
  QAccessibleInterface *bubble = QAccessible::queryAccessibleInterface(email.bubbleWindow());
  EXPECT_EQ(bubble->role(), QAccessible::ToolTip);
  EXPECT_EQ(bubble->text(QAccessible::Name), "Tooltip");
  EXPECT_EQ(bubble->text(QAccessible::Description), "Please enter a valid email address.");
  // Replacing the text with a valid address hides the bubble and returns the code to 0.
  QAccessible::queryAccessibleInterface(field)->editableTextInterface()->replaceText(
      0, int(field->text().size()), QStringLiteral("ann@example.com"));
  EXPECT_FALSE(email.isShowing());
  EXPECT_EQ(window.form().emailValidation(), 0);
}

// stackedTops takes each bubble's wanted top and height plus a gap (2 here) and returns new tops
// that keep neighbours at least the gap apart. Row two traced: the first bubble ends at 60 and the
// second starts at 30, so overlap plus gap is 32, split 16 each. That gives tops -16 and 46,
// leaving 2 between 44 and 46.
TEST(FieldTooltipManagerTest, StackedBubblesMoveOnlyAsFarAsTheyOverlap) {
  const struct {
    std::vector<double> tops, heights, placed;
  } rows[] = {
      {{0, 100}, {50, 50}, {0, 100}},              // apart already: nothing moves
      {{0, 30}, {60, 60}, {-16, 46}},              // two share the overlap and the gap
      {{0, 30, 60}, {60, 60, 60}, {-32, 30, 92}},  // three: the middle one stays
      {{0, 200, 210}, {60, 60, 60}, {0, 174, 236}},
  };
  test::forEachRow(rows, [&](const auto &row) {
    const std::vector<double> placed = FieldTooltipManager::stackedTops(row.tops, row.heights, 2);
    // In the three-bubble row the middle keeps 30. The first moves up to -32 and ends at 28, and
    // the third moves down to 92, two past the middle's end at 90. Row four leaves the first at 0,
    // since 60 plus 2 is below 200, and splits 52 between the others: 174 and 236.
    ASSERT_EQ(placed.size(), row.placed.size());
    for (size_t i = 0; i < placed.size(); ++i) EXPECT_DOUBLE_EQ(placed[i], row.placed[i]) << i;
  });
}

// Bubbles of two or three bad fields stand apart, so every text reads whole, and each still points
// at its own field: its drawn spike reaches the middle of the field's right end.
TEST_F(HostoraAccountWindowTest, BubblesOfTwoOrThreeBadFieldsNeverOverlapAndPointAtTheirFields) {
  // Each row gives the three typed values, how many bubbles must show after finish, and a picture
  // name or null. In row one "Ann" is a valid name, so only the email and password bubbles show.
  // In row two the empty password gets its bubble only through finish().
  const struct {
    const char *email, *name, *password;
    size_t showing;
    const char *picture;
  } rows[] = {
      {"ann@", "Ann", "abc", 2, nullptr},
      {"ann@", "9lives", "", 3, nullptr},
      {"ann@example", "9lives", "abc", 3, "HostoraAccount-Create-ThreeBadFields"},
  };
  test::forEachRow(rows, [&](const auto &row) {
    HostoraAccount window(HostoraAccountUse::SignIn);
    // prepareInCreateMode(true) opens the create form, the only mode showing all three fields.
    // Country names and the prepare call come before show.
    window.prepareInCreateMode(true);
    window.setCountryCodeNames({"Canada", "France", "United States"});
    window.prepareWindowBeforeDisplayWithInfo(std::nullopt);
    window.setupTooltipsForValidation();
    window.show();
    type(&window, "Email", row.email);
    type(&window, "Display Name", row.name);
    type(&window, "Password", row.password);
    // An empty field is only told about when the user tries to finish.
    window.finish();
    // Bubbles are collected in field order (email, name, password), which the order check below
    // relies on.
    std::vector<FieldTooltipManager *> showing;
    for (FieldTooltipManager *bubble : {window.emailErrorTooltipManager(),
                                        window.nameErrorTooltipManager(),
                                        window.passwordErrorTooltipManager()})
      if (bubble->isShowing()) showing.push_back(bubble);
    ASSERT_EQ(showing.size(), row.showing);
    // Events are handled so the bubbles that finish() may have moved are laid out before being
    // measured and grabbed.
    QApplication::processEvents();
    // Each bubble as drawn: its window's opaque pixels, at their place on the screen.
    std::vector<QRegion> drawn;
    for (FieldTooltipManager *bubble : showing) {
      const QRect frame = bubble->bubbleWindow()->geometry();
      // The window holds the whole laid-out bubble, so no text is cut.
      EXPECT_EQ(frame.size(), bubble->frame().size().toSize()) << qPrintable(bubble->text());
      const QImage pixels = bubble->bubbleWindow()->grab().toImage();
      // createAlphaMask with ThresholdAlphaDither keeps the pixels whose alpha passes the
      // threshold. The region is therefore the bubble's drawn shape, body and spike, not its
      // rectangle. Translating by the frame's top-left puts it in screen coordinates that can be
      // compared across bubbles.
      const QRegion painted =
          QRegion(QBitmap::fromImage(pixels.createAlphaMask(Qt::ThresholdAlphaDither)))
              .translated(frame.topLeft());
      drawn.push_back(painted);
      // The spike's tip sits just right of the point it is given, the middle of its field's end.
      const QPoint field = ScreenGeometry::yUpToQt(bubble->pointsAt()).toPoint();
      // The probe is a 6 by 5 rectangle from 5 to 10 pixels right of the point, spanning 2 above
      // to 2 below it. pointsAt is in y-up coordinates, so it was converted to Qt's y-down first.
      EXPECT_TRUE(painted.intersects(QRect(field.x() + 5, field.y() - 2, 6, 5)))
          << qPrintable(bubble->text()) << " does not point at its field";
    }
    // Overlap is judged on the painted regions, so transparent window corners may cross without
    // failing. Each pair is checked once, with j above i.
    for (size_t i = 0; i < showing.size(); ++i) {
      for (size_t j = i + 1; j < showing.size(); ++j)
        EXPECT_FALSE(drawn[i].intersects(drawn[j]))
            << qPrintable(showing[i]->text()) << " / " << qPrintable(showing[j]->text());
      // Still in the order of their fields.
      if (i > 0) {
        // Each painted top must lie below the previous bubble's, so stacking never swaps their
        // order.
        EXPECT_GT(drawn[i].boundingRect().top(), drawn[i - 1].boundingRect().top());
      }
    }
    // Each one's field: the bubble of the email field points at it, the password's at its own.
    const auto fieldOf = [&window](FieldTooltipManager *bubble) -> QWidget * {
      // Any manager that is neither the email's nor the name's is taken as the password's. That
      // holds because showing only ever holds these three.
      if (bubble == window.emailErrorTooltipManager()) return control<QLineEdit>(&window, "Email");
      if (bubble == window.nameErrorTooltipManager()) return control<QLineEdit>(&window, "Display Name");
      return control<QLineEdit>(&window, "Password");
    };
    for (FieldTooltipManager *bubble : showing) {
      const QWidget *field = fieldOf(bubble);
      ASSERT_TRUE(field);
      // The field's screen rectangle is built from its mapped top-left and its size. The
      // pointed-at spot must fall inside this field, not a neighbour, and lie within one pixel of
      // its vertical middle.
      const QRect fieldFrame(field->mapToGlobal(QPoint(0, 0)), field->size());
      const QPoint pointed = ScreenGeometry::yUpToQt(bubble->pointsAt()).toPoint();
      EXPECT_TRUE(fieldFrame.contains(pointed)) << qPrintable(bubble->text());
      EXPECT_NEAR(pointed.y(), fieldFrame.center().y(), 1) << qPrintable(bubble->text());
    }
    // Only the row with a picture name saves one, so the other rows check geometry alone.
    if (row.picture) save(pictureWithBubbles(window), row.picture);
  });
}

TEST_F(HostoraAccountWindowTest, ARunEndsWithTheFormsResultOnlyWhenItIsValid) {
  HostoraAccount window(HostoraAccountUse::SignIn);
  // prepareInCreateMode(false) opens the log-in form, whose finish button reads Login.
  window.prepareInCreateMode(false);
  // The info prefills the address and carries a keychain choice of false, which the result keeps
  // although the checkbox is never touched. The "pass" given in info is overwritten by the typed
  // "secret".
  const auto result = runActing(window, QVariantMap{{"emailAddress", "ann@example.com"},
                                                    {"pass", "typed before"},
                                                    {"storePasswordInKeychain", false}},
                                [](HostoraAccount &w) {
                                  EXPECT_TRUE(control<QAbstractButton>(&w, "Cancel"));
                                  EXPECT_EQ(control<QLineEdit>(&w, "Email")->text(), "ann@example.com");
                                  type(&w, "Email", "broken@");
                                  press(&w, "Login");  // refused: the bubble shows instead
                                  EXPECT_TRUE(w.emailErrorTooltipManager()->isShowing());
                                  type(&w, "Email", "ann@example.com");
                                  type(&w, "Password", "secret");
                                  press(&w, "Login");
                                });
  // A present result means the run ended with the form's map, not from outside.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->value("accountMode"), 1);
  EXPECT_EQ(result->value("pass"), "secret");
  EXPECT_EQ(result->value("storePasswordInKeychain"), false);

  // The same window is run again. Cancel ends this run with a map whose accountMode is 2 rather
  // than with nullopt, so cancelling counts as a result, unlike an abort or a programmatic close.
  const auto cancelled = runActing(window, QVariantMap{}, [](HostoraAccount &w) { press(&w, "Cancel"); });
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->value("accountMode"), 2);
}

// Escape is Cancel: in a sheet it closes the sheet and keeps the window; in the window (typed in a
// field, as a user would) it ends the run as Cancel does.
TEST_F(HostoraAccountWindowTest, EscapeClosesTheSheetThenCancelsTheWindow) {
  HostoraAccount window(HostoraAccountUse::SignIn);
  window.prepareInCreateMode(false);
  EXPECT_EQ(window.objectName(), "HostoraAccount");
  EXPECT_EQ(window.windowTitle(), "Hostora Account");
  bool sheetClosedByEscape = false;
  const auto cancelled = runActing(window, QVariantMap{}, [&](HostoraAccount &w) {
    press(&w, "Why Hostora?");
    // sheetNamed finds the open sheet by its object name. The waitUntil poll allows the sheet to
    // be gone some time after the key event, not at once.
    QDialog *sheet = test::sheetNamed(&w, "whyHostoraPanel");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), "Why Hostora?");
    QTest::keyClick(sheet, Qt::Key_Escape);
    sheetClosedByEscape = test::waitUntil([&] { return !test::sheetNamed(&w, "whyHostoraPanel"); });
    EXPECT_TRUE(w.isVisible());
    QLineEdit *email = control<QLineEdit>(&w, "Email");
    ASSERT_TRUE(email);
    // Escape is clicked into the email field, not the window, so it follows the path a user's key
    // takes. It must end the run with accountMode 2, as Cancel does.
    QTest::keyClick(email, Qt::Key_Escape);
  });
  // The flag is checked after the run, because an ASSERT inside the lambda returns only from the
  // lambda, not from the test.
  EXPECT_TRUE(sheetClosedByEscape);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->value("accountMode"), 2);
}

// On the first start the way out is an account, Skip without Internet, or quitting: Cancel never
// shows, not even when the window comes back after a failed attempt.
TEST_F(HostoraAccountWindowTest, TheFirstStartNeverOffersCancel) {
  HostoraAccount window(HostoraAccountUse::FirstLaunch);
  window.prepareInCreateMode(true);
  // Preparing without info and again with an address, as happens when the window comes back, must
  // both leave cancelButton hidden.
  for (const auto &info : {std::optional<QVariantMap>(),
                           std::optional<QVariantMap>(QVariantMap{{"emailAddress", "a@b.cd"}})}) {
    window.prepareWindowBeforeDisplayWithInfo(info);
    EXPECT_TRUE(window.findChild<QPushButton *>("cancelButton")->isHidden());
  }
  // Skip on the no-Internet sheet is the user's choice to go on without an account.
  const auto skipped = runActing(
      window, std::nullopt,
      [](HostoraAccount &w) {
        QDialog *sheet = test::sheetNamed(&w, "internetUnreachablePanel");
        ASSERT_TRUE(sheet);
        press(sheet, "Skip");
      },
      false);
  // Skip gives a result with accountMode 2 rather than nullopt, so it is the user's own choice.
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->value("accountMode"), 2);

  // Retry asks for another run.
  window.prepareInCreateMode(true);
  // The mode is prepared again before the second run. Retry ends that run with noInternet true,
  // which asks the caller to run the window again.
  const auto retried = runActing(
      window, std::nullopt,
      [](HostoraAccount &w) { press(test::sheetNamed(&w, "internetUnreachablePanel"), "Retry"); },
      false);
  ASSERT_TRUE(retried);
  EXPECT_EQ(retried->value("noInternet"), true);
}

TEST_F(HostoraAccountWindowTest, TheUsersCloseButtonAsksAndTheApplicationsCloseEndsTheRun) {
  HostoraAccount window(HostoraAccountUse::FirstLaunch);
  bool tutorialDone = false;
  window.beginIntroTutorial([&] { tutorialDone = true; });
  // During the introduction the close button skips it.
  QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
      window.windowHandle());
  // The close request above comes through the window system with synchronous delivery, as the
  // title bar's button would send it. The window stays visible and the tutorial is gone. The
  // completion callback may arrive later, hence the waitUntil below.
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.tutorialIsShowing());
  ASSERT_TRUE(test::waitUntil([&] { return tutorialDone; }));
  // The window is shrunk from its tutorial size before being run as a form.
  window.shrinkWindowAfterTutorial();

  const auto result = runActing(window, std::nullopt, [](HostoraAccount &w) {
    // Inside a run the same window-system close does not end the run. It opens the SignUpOrQuit
    // sheet.
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        w.windowHandle());
    EXPECT_TRUE(w.isVisible());
    QDialog *ask = test::sheetNamed(&w, "SignUpOrQuit");
    ASSERT_TRUE(ask);
    // qt_msgbox_label is the object name QMessageBox gives its text label, so the sheet is a
    // message box whose text is read here.
    EXPECT_EQ(qobject_cast<QLabel *>(ask->findChild<QLabel *>("qt_msgbox_label"))->text(),
              "You need to sign up to continue.");
    press(ask, "Sign Up");
    EXPECT_TRUE(w.isVisible());
    // The application closing its windows (to quit) ends the run without a result.
    w.close();
  });
  // w.close() is a programmatic close, unlike the window-system request, and it ends the run with
  // nullopt.
  EXPECT_FALSE(result);
}

TEST_F(HostoraAccountWindowTest, AnAbortFromAnotherThreadEndsTheRunAndLaterOnes) {
  HostoraAccount window(HostoraAccountUse::SignIn);
  std::thread aborter;
  const auto result = runActing(window, std::nullopt, [&](HostoraAccount &w) {
    // The thread hands abortRun to the main thread without waiting, so abortRun itself executes on
    // the main thread while the run is going.
    aborter = std::thread([&w] {
      MainThread::run([&w] { w.abortRun(); }, MainThread::Wait::No);
    });
  });
  // The thread is joined after the run returns, because destroying a joinable std::thread would
  // terminate the program.
  aborter.join();
  EXPECT_FALSE(result);
  // A later run on the same window also yields nothing, so an abort is kept after the run it
  // ended.
  EXPECT_FALSE(window.runWindowWithInfo(std::nullopt, true));
}

TEST_F(HostoraAccountWindowTest, TheUsageDataChoiceIsAskedOnceAndStored) {
  UserDefaults &defaults = UserDefaults::standard();
  {
    // Skipped offline under the sheet that came up at once, the ticked box was never in sight.
    HostoraAccount window(HostoraAccountUse::FirstLaunch);
    // Offline, the first-launch window opens under the unreachable sheet. Skip ends the run before
    // the usage checkbox was in view, so no choice is written to defaults.
    runActing(
        window, std::nullopt,
        [](HostoraAccount &w) { press(test::sheetNamed(&w, "internetUnreachablePanel"), "Skip"); },
        false);
    window.closeWindow();
    EXPECT_FALSE(defaults.persistentObjectForKey(OvlUDUserAllowsSendingStats).isValid());
  }
  {
    HostoraAccount window(HostoraAccountUse::FirstLaunch);
    // Online, the usage checkbox shows and starts ticked. Unticking it, aborting, then closing the
    // window stores 0, so the choice is kept even though the run gave no result.
    runActing(window, std::nullopt, [](HostoraAccount &w) {
      QCheckBox *usage = w.findChild<QCheckBox *>("usageDataApprovalCheckbox");
      EXPECT_FALSE(usage->isHidden());
      EXPECT_TRUE(usage->isChecked());
      usage->setChecked(false);
      w.abortRun();
    });
    window.closeWindow();
    EXPECT_EQ(defaults.persistentObjectForKey(OvlUDUserAllowsSendingStats).toInt(), 0);
  }
  // A SignIn window hides the usage checkbox and its more-info button, so the question is put only
  // on first launch.
  HostoraAccount window(HostoraAccountUse::SignIn);
  window.prepareWindowBeforeDisplayWithInfo(std::nullopt);
  EXPECT_TRUE(window.findChild<QCheckBox *>("usageDataApprovalCheckbox")->isHidden());
  EXPECT_TRUE(window.findChild<QPushButton *>("usageDataMoreInfoButton")->isHidden());
}

// Pictures are saved for a person to look at. Only a failed save fails the test; the images are
// not compared.
TEST_F(HostoraAccountWindowTest, PicturesOfEveryMode) {
  {
    HostoraAccount intro(HostoraAccountUse::FirstLaunch);
    intro.beginIntroTutorial([] {});
    // Events are handled before grabbing, so the introduction is laid out and painted.
    QApplication::processEvents();
    save(intro.grab().toImage(), "HostoraAccount-Introduction");
  }
  {
    HostoraAccount window(HostoraAccountUse::FirstLaunch);
    window.prepareInCreateMode(true);
    window.setCountryCodeNames({"Canada", "France", "United States"});
    window.prepareWindowBeforeDisplayWithInfo(std::nullopt);
    window.setupTooltipsForValidation();
    window.show();
    // "ann@example" has no point in its domain, so the email bubble is up. The "Ann" password is
    // too short as well.
    type(&window, "Email", "ann@example");
    type(&window, "Display Name", "Ann");
    type(&window, "Password", "Ann");
    ASSERT_TRUE(window.emailErrorTooltipManager()->isShowing());
    save(pictureWithBubbles(window), "HostoraAccount-FirstLaunch-Create-Bubbles");
  }
  {
    HostoraAccount window(HostoraAccountUse::SignIn);
    window.prepareInCreateMode(true);
    window.setCountryCodeNames({"Canada", "France", "United States"});
    window.prepareWindowBeforeDisplayWithInfo(QVariantMap{{"emailAddress", "ann@example.com"}});
    window.show();
    save(pictureWithBubbles(window), "HostoraAccount-Create");
    // The same shown window is captured again after switching to log-in, so both pictures share
    // its size and prefill.
    window.chooseAccountMode(1);
    save(pictureWithBubbles(window), "HostoraAccount-SignIn");
  }
}

}  // namespace
}  // namespace vesk
