/*
 * Makes the Twitter and Facebook compose sheets one interface, so a shared test can drive either.
 * Each destination owns its service's test bed and share handler, and its hosting bed is the one
 * inside that test bed. The Twitter destination writes the profile's keyring item only when one is
 * asked for; the Facebook one leaves both cases to its bed. `refusePosts` sets a fake error, and
 * `refusal` gives the words expected back for it. `sheetDestinations` returns factories rather
 * than objects, so every case builds a fresh bed.
 */
#include "SheetDestinations.h"

#include <QLabel>

#include "FacebookTestBed.h"
#include "TwitterTestBed.h"
#include "destinations/facebook/FacebookPreflightController.h"
#include "destinations/facebook/FacebookProfile.h"
#include "destinations/facebook/FacebookShareHandler.h"
#include "destinations/twitter/TwitterPreflightController.h"
#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterShareHandler.h"

namespace vesk::test {

namespace {

class TwitterDestination : public SheetDestination {
 public:
  const char *name() const override { return "Twitter"; }
  QString sheetName() const override { return QStringLiteral("tweet-sheet"); }
  HostoraDestinationTestBed &hosting() override { return mBed.hosting; }
  Profile::Ptr profile(bool withItem) override {
    // `withItem` doubles as the bed's alice flag, so without an item the profile gets a fresh
    // Hostora address and nothing is written to the keyring.
    auto made = mBed.profile(QStringLiteral("43"), withItem);
    if (withItem) mBed.authorize(*made);
    return made;
  }
  ShareHandlerBase &handler() override { return mHandler; }
  QVariantMap writtenBySheet() const override {
    // The tweet's text ends with the shortened link, which is given again as the bit.ly URL.
    return {{TwitterShareHandler::kTweet, QStringLiteral("Hi http://bit.ly/q1")},
            {TwitterShareHandler::kBitlyUrl, QStringLiteral("http://bit.ly/q1")}};
  }
  // From now on the fake answers status updates with HTTP 502.
  void refusePosts() override { mBed.twitter->setStatusFailure(502); }
  ShareError refusal() const override {
    return ShareError::destination(
        {}, QStringLiteral("Error"),
        QStringLiteral("Vesk cannot connect to Twitter. Try checking your Internet connection."));
  }
  int postsAsked() const override {
    // Counts every request to the status-update path, whether the fake took or refused it.
    return int(mBed.twitter->requestsTo(QStringLiteral("/statuses/update.xml")).size());
  }
  QString confirmButton() const override { return QStringLiteral("Tweet"); }
  QString shownError(SharePreflightProtocol &sheet) const override {
    // The cast holds only when the sheet passed in is a Twitter preflight controller.
    auto &tweet = static_cast<TwitterPreflightController &>(sheet);
    if (!tweet.showsError()) return {};
    // The shown error is the title label and the details label, found by object name and joined by
    // one space.
    return tweet.window()->findChild<QLabel *>(QStringLiteral("TwitterErrorTitle"))->text() + u' ' +
           tweet.window()->findChild<QLabel *>(QStringLiteral("TwitterErrorDetails"))->text();
  }

 private:
  TwitterTestBed mBed;
  TwitterShareHandler mHandler;
};

class FacebookDestination : public SheetDestination {
 public:
  const char *name() const override { return "Facebook"; }
  QString sheetName() const override { return QStringLiteral("facebook-post-sheet"); }
  HostoraDestinationTestBed &hosting() override { return mBed.hosting; }
  Profile::Ptr profile(bool withItem) override { return mBed.profile(withItem); }
  ShareHandlerBase &handler() override { return mHandler; }
  QVariantMap writtenBySheet() const override {
    return {{QStringLiteral("publishMessage"), QStringLiteral("shared an image with Vesk")},
            {QStringLiteral("publishTitle"), QStringLiteral("Harbour")},
            {QStringLiteral("publishDescription"), QString()}};
  }
  // The code 340 set here reappears in the detail text of `refusal`, as "(340)".
  void refusePosts() override { mBed.facebook->setPublishError(340); }
  ShareError refusal() const override {
    return ShareError::destination(
        {}, QStringLiteral("Could not publish to Facebook"),
        QStringLiteral("An unexpected problem occurred while posting to Facebook (340)"));
  }
  int postsAsked() const override {
    int published = 0;
    // Only `Stream.publish` calls are counted among all requests to the fake; each comparison adds
    // 0 or 1.
    for (const auto &request : mBed.facebook->requests())
      published += request.method == QLatin1String("Stream.publish");
    return published;
  }
  QString confirmButton() const override { return QStringLiteral("Share"); }
  QString shownError(SharePreflightProtocol &sheet) const override {
    // The Facebook sheet gives its error as a string directly.
    return static_cast<FacebookPreflightController &>(sheet).uploadError();
  }

 private:
  FacebookTestBed mBed;
  FacebookShareHandler mHandler;
};

}  // namespace

// Twitter is built and run before Facebook.
std::vector<std::function<std::unique_ptr<SheetDestination>()>> sheetDestinations() {
  return {[] { return std::make_unique<TwitterDestination>(); },
          [] { return std::make_unique<FacebookDestination>(); }};
}

}  // namespace vesk::test
