// A compose sheet whose profile keeps no Hostora code the service takes signs in with the
// account's password kept in the keyring, as the hosting button's share does: the user is asked
// for no password, and the tweet or wall post is shared. One table over both sheets, made by their
// profiles as the editor makes them, against the hosting fake and their services' fakes.

#include <gtest/gtest.h>

#include <QPushButton>

#include "destinations/web/ComposeSheetController.h"
#include "sharing/ShareHandlerBase.h"
#include "support/Wait.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/destinations/SheetDestinations.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

// The enabled button of that accessible name that shows, or nothing.
QPushButton *enabledButton(QWidget *sheet, const QString &name) {
  for (QPushButton *button : sheet->findChildren<QPushButton *>())
    if (button->accessibleName() == name && button->isVisible() && button->isEnabled())
      return button;
  return nullptr;
}

TEST(SheetSignInTest, TheKeyringsPasswordSignsInWithoutAskingForIt) {
  const QString codeCheck = QStringLiteral("Hostora.Auth.CheckCode");
  const struct {
    const char *name;
    test::FakeFault refusal;  // the service's answer to the stored code's first check
  } rows[] = {
      {"the stored code is unknown", {.method = codeCheck, .code = 12}},
      {"the stored code has expired",
       {.method = codeCheck, .kind = test::FakeFault::Kind::Replace,
        .message = "<status>expired</status>"}},
  };
  test::forEachSheetDestination(rows, [&](test::SheetDestination &destination, const auto &row) {
    test::HostoraDestinationTestBed &hosting = destination.hosting();
    hosting.savePassword(test::kEmail, test::kPassword);
    const Profile::Ptr profile = destination.profile();
    hosting.bed.fake.injectFault(row.refusal);
    auto capture = hosting.pngCapture("sheet.png");

    std::unique_ptr<SharePreflightProtocol> sheet = profile->preflightController();
    ASSERT_TRUE(sheet);
    auto *compose = dynamic_cast<ComposeSheetController *>(sheet.get());
    ASSERT_TRUE(compose);
    int asked = 0;
    compose->setHostoraSignIn([&](const QString &) -> std::optional<QVariantMap> {
      ++asked;
      return std::nullopt;
    });
    std::vector<int> ended;
    sheet->setSheetDidEnd([&](int code) { ended.push_back(code); });
    QWidget *window = sheet->window();
    window->show();
    sheet->setCaptureInfoAndUpload(capture);

    ASSERT_TRUE(test::waitUntil([&] {
      return enabledButton(window, destination.confirmButton()) != nullptr ||
             !destination.shownError(*sheet).isEmpty();
    }));
    EXPECT_EQ(destination.shownError(*sheet), QString());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(hosting.bed.fake.requestsFor("Hostora.Auth.GetCode").size(), 1u);
    QPushButton *confirm = enabledButton(window, destination.confirmButton());
    ASSERT_TRUE(confirm);
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<int>{SharePreflightProtocol::kConfirmed});

    // The share road takes the hosted copy over and posts.
    test::ShareHandlerHarness harness;
    const test::ShareOutcome outcome = harness.share(destination.handler(), capture, profile);
    EXPECT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());
    EXPECT_EQ(destination.postsAsked(), 1);
    EXPECT_EQ(asked, 0);
    sheet.reset();
    hosting.bed.fake.clearFaults();
  });
}

}  // namespace
}  // namespace vesk
