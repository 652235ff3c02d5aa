// The tweet sheet, offscreen, against the hosting and Twitter fakes: the fresh count, the link in
// place of the marker, typing, Tweet and Return, the overlay of either side's error with Retry,
// the missing Hostora account and Cancel; screenshots of its states.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "NamedChild.h"
#include "destinations/twitter/TweetText.h"
#include "destinations/twitter/TwitterPreflightController.h"
#include "destinations/twitter/TwitterTextView.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/destinations/TwitterTestBed.h"

namespace vesk {
namespace {

using test::named;

// open() builds the sheet for a profile, records every sheet-end code, answers each Hostora
// sign-in request by counting it and returning no account, shows the window, then starts the
// upload.
class TwitterPreflightControllerTest : public ::testing::Test {
 protected:
  std::unique_ptr<TwitterPreflightController> open(const std::shared_ptr<TwitterProfile> &profile,
                                                   const CaptureInfo::Ptr &capture) {
    auto made = std::make_unique<TwitterPreflightController>(profile);
    // Tweet ends with code 0 and Cancel with code 1 in the tests below.
    made->setSheetDidEnd([this](int code) { ended.push_back(code); });
    made->setHostoraSignIn([this](const QString &) -> std::optional<QVariantMap> {
      ++signInsAsked;
      return std::nullopt;
    });
    made->window()->show();
    made->setCaptureInfoAndUpload(capture);
    return made;
  }
  QString charactersLeft(TwitterPreflightController &sheet) {
    // The label is found by its accessible name, as in NamedChild.h.
    return named<QLabel>(sheet.window(), "Characters Left")->text();
  }
  QString text(TwitterPreflightController &sheet) { return sheet.textView()->toPlainText(); }

  test::TwitterTestBed bed;
  std::vector<int> ended;
  int signInsAsked = 0;
};

TEST_F(TwitterPreflightControllerTest, TheLinkTakesTheMarkersPlaceAndTweetStoresTheText) {
  auto profile = bed.profile();
  bed.authorize(*profile);
  // Slow enough to see the marker fill.
  bed.hosting.bed.fake.server().setBodyPace({.bytesPerTick = 16384, .tickMs = 5});
  auto capture = bed.hosting.pngCapture("tweet.png", QSize(900, 700));
  auto sheet = open(profile, capture);
  EXPECT_EQ(charactersLeft(*sheet), "116");
  // Before the link arrives the text is the prompt, a blank and the marker, and Tweet stays
  // disabled.
  EXPECT_EQ(text(*sheet), QStringLiteral("[Type your tweet here] ") + TweetText::kMarker);
  EXPECT_FALSE(named<QPushButton>(sheet->window(), "Tweet")->isEnabled());
  // Return before the upload completes does nothing.
  QTest::keyClick(sheet->textView(), Qt::Key_Return);
  EXPECT_TRUE(ended.empty());
  ASSERT_TRUE(test::waitUntil([&] {
    // Completion also ends the wait, in case the upload finishes before any progress is seen.
    return sheet->textView()->cell()->uploadProgress() > 0.2f || sheet->uploadCompleted();
  }));
  test::saveScreenshot(*sheet->window(), "tweet-sheet-uploading");

  // Waiting for either outcome keeps a failed upload from running out the timeout; the error case
  // is then rejected.
  ASSERT_TRUE(test::waitUntil([&] { return sheet->uploadCompleted() || sheet->showsError(); }));
  ASSERT_FALSE(sheet->showsError());
  EXPECT_EQ(text(*sheet), "[Type your tweet here] http://bit.ly/q1");
  EXPECT_EQ(charactersLeft(*sheet), "101");
  test::saveScreenshot(*sheet->window(), "tweet-sheet-done");

  QTest::keyClicks(sheet->textView(), "Hi");
  // Typing replaces the prompt but keeps the link after it.
  EXPECT_EQ(text(*sheet), "Hi http://bit.ly/q1");
  named<QPushButton>(sheet->window(), "Tweet")->click();
  // Tweet ends the sheet and leaves the text, short link, media set id and long URL in the
  // capture's profile-specific info; the fake holds exactly one media set.
  EXPECT_EQ(ended, std::vector<int>{0});
  const QVariantMap info = capture->profileSpecificInfo();
  EXPECT_EQ(info.value("tweet"), "Hi http://bit.ly/q1");
  EXPECT_EQ(info.value("bitlyUrl"), "http://bit.ly/q1");
  EXPECT_FALSE(info.value("mediaSetId").toString().isEmpty());
  EXPECT_TRUE(info.value("url").toString().startsWith("http"));
  EXPECT_EQ(bed.hosting.bed.fake.mediaSets().size(), 1u);
}

TEST_F(TwitterPreflightControllerTest, ReturnPostsOnlyWithinTheLimit) {
  auto profile = bed.profile();
  bed.authorize(*profile);
  auto sheet = open(profile, bed.hosting.pngCapture());
  ASSERT_TRUE(test::waitUntil([&] { return sheet->uploadCompleted(); }));
  QTest::keyClicks(sheet->textView(), QString(130, QLatin1Char('x')));
  EXPECT_EQ(charactersLeft(*sheet), "-7");  // 130 + a blank + the 16 of the link
  QTest::keyClick(sheet->textView(), Qt::Key_Return);
  // Return over the limit neither ends the sheet nor inserts a line break.
  EXPECT_TRUE(ended.empty());
  EXPECT_FALSE(text(*sheet).contains('\n'));
  // "Hi" with no link is within the limit, so Return now ends the sheet with 0.
  sheet->textView()->setPlainText("Hi");
  QTest::keyClick(sheet->textView(), Qt::Key_Return);
  EXPECT_EQ(ended, std::vector<int>{0});
}

TEST_F(TwitterPreflightControllerTest, TheCountIsInUtf16Units) {
  const struct {
    QString text;
    int remaining;
    bool underLimit;
  } rows[] = {{"  \n\t ", 140, false},
              {QString(141, 'a'), -1, false},
              {QString(140, 'a') + "  \n", 0, true},
              {QString::fromUtf8("😀"), 138, true}};
  for (const auto &row : rows) {
    EXPECT_EQ(TweetText::charactersRemaining(row.text), row.remaining);
    EXPECT_EQ(TweetText::charactersUnderLimit(row.remaining), row.underLimit);
  }
}

TEST_F(TwitterPreflightControllerTest, ACredentialErrorShowsTheOverlayAndRetryChecksAgain) {
  auto profile = bed.profile();
  bed.authorize(*profile);
  // The fake now accepts only OTHER/SECRET, so the profile's AT/AS is refused at the credential
  // check.
  bed.twitter->setAccessToken("OTHER", "SECRET");  // the stored token is refused
  auto sheet = open(profile, bed.hosting.pngCapture());
  ASSERT_TRUE(test::waitUntil([&] { return sheet->showsError(); }));
  auto *title = sheet->window()->findChild<QLabel *>("TwitterErrorTitle");
  EXPECT_EQ(title->text(), "Vesk is not authorized to connect to Twitter.");
  // The upload continues behind the overlay.
  ASSERT_TRUE(test::waitUntil([&] { return sheet->uploadCompleted(); }));
  test::saveScreenshot(*sheet->window(), "tweet-sheet-overlay");
  // The shade darkens the sheet around the alert.
  const QImage shot = sheet->window()->grab().toImage();
  // A pixel three pixels in from the bottom-left corner lies outside the alert, so its grey level
  // shows the shade.
  EXPECT_LT(qGray(shot.pixel(3, shot.height() - 3)), 160);

  bed.twitter->setAccessToken("AT", "AS");
  // The count is taken before Retry, so the wait below looks for a new credential check.
  const auto checks = bed.twitter->requestsTo("/account/verify_credentials.xml").size();
  named<QPushButton>(sheet->window(), "Retry")->click();
  // Retry hides the overlay at once; after the new check and 200 ms of events it is still hidden,
  // because the fake accepts AT/AS again.
  EXPECT_FALSE(sheet->showsError());
  ASSERT_TRUE(test::waitUntil(
      [&] { return bed.twitter->requestsTo("/account/verify_credentials.xml").size() > checks; }));
  test::runEventsFor(200);
  EXPECT_FALSE(sheet->showsError());
}

TEST_F(TwitterPreflightControllerTest, WithoutAHostoraAccountTheSheetSaysSo) {
  auto profile = bed.profile("43", false);
  // The profile has a token but no Hostora sign-in, so the sheet asks for one through the
  // fixture's callback, which declines.
  ASSERT_TRUE(profile->persistAccessTokenToKeychain(TwitterAccessToken("AT", "AS", "43", {})));
  auto sheet = open(profile, bed.hosting.pngCapture());
  ASSERT_TRUE(test::waitUntil([&] { return sheet->showsError(); }));
  EXPECT_EQ(signInsAsked, 1);
  EXPECT_EQ(sheet->window()->findChild<QLabel *>("TwitterErrorTitle")->text(), "Error");
  EXPECT_EQ(sheet->window()->findChild<QLabel *>("TwitterErrorDetails")->text(),
            "Vesk requires a Hostora account to tweet.");
  // No media set is created, so the upload never starts without an account.
  EXPECT_TRUE(bed.hosting.bed.fake.mediaSets().empty());
}

TEST_F(TwitterPreflightControllerTest, CancelStopsTheUpload) {
  auto profile = bed.profile();
  bed.authorize(*profile);
  // At 8192 bytes every 5 ms the 20 MiB file takes about 12.8 s (20971520 / 1638400 bytes per
  // second), so Cancel lands mid-upload.
  bed.hosting.bed.fake.server().setBodyPace({.bytesPerTick = 8192, .tickMs = 5});
  auto capture = bed.hosting.pngCapture("big.png");
  // QFile::copy does not overwrite an existing file, so the capture's file is removed first.
  QFile::remove(capture->filePath());
  QFile::copy(test::writePatternFile(*bed.hosting.dir, "big", 20 * 1024 * 1024),
              capture->filePath());
  auto sheet = open(profile, capture);
  ASSERT_TRUE(test::waitUntil([&] { return sheet->textView()->cell()->uploadProgress() > 0.1f; }));
  named<QPushButton>(sheet->window(), "Cancel")->click();
  // The set the upload had made is deleted before the sheet ends.
  ASSERT_TRUE(test::waitUntil([&] { return !ended.empty(); }));
  EXPECT_EQ(ended, std::vector<int>{1});
  // The sheet is destroyed before the capture is checked.
  sheet.reset();
  EXPECT_TRUE(capture->profileSpecificInfo().value("mediaSetId").toString().isEmpty());
  // Any set left on the fake has no default media, so none keeps the cancelled upload.
  for (const auto &set : bed.hosting.bed.fake.mediaSets())
    EXPECT_TRUE(set.defaultMediaId.isEmpty());
}

}  // namespace
}  // namespace vesk
