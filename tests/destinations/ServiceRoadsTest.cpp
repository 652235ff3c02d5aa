// The roads a share takes at its service, one table over every destination that puts a capture
// online (OnlineDestination): an answer lost after the body (also beside a copy of the same title
// that the history holds), a Stop after the body, a trickled answer cancelled, a sign-in the
// service dropped, a delete it refuses when stopped, a Stop while the service reads a large body
// slowly, a Stop while a call before the upload gets no answer. Each ends with nothing online that
// the history does not know and with the words the user reads; what the service would not delete
// the next start removes. A service whose certificate is not trusted is told the same way by every
// one.
#include <gtest/gtest.h>

#include <QFile>

#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/ShareHandlerBase.h"
#include "sharing/ShareJournal.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/destinations/OnlineDestinations.h"
#include "support/destinations/OnlineShareTest.h"
#include "support/net/LoopbackHttpServer.h"

namespace vesk {
namespace {

using test::OnlineDestination;
using test::ServiceRoad;
using test::ShareOutcome;
using test::SpoiledAnswer;

// A stall or a trickle far longer than any test: only a Stop ends it.
constexpr int kLongStallMs = 120'000;
constexpr int kTrickleMs = 400;
// Into a service that reads slowly, the Stop comes once this much of the upload is in.
constexpr qint64 kUploadUnderWay = 256 * 1024;

class ServiceRoadsTest : public test::OnlineShareTest {
 protected:
  static void forgetJournal() {
    for (const auto &entry : ShareJournal::entries()) (void)ShareJournal::remove(entry.id);
  }
};

TEST_F(ServiceRoadsTest, EveryRoadEndsWithNothingOnlineThatTheHistoryDoesNotKnow) {
  const struct {
    const char *name;
    ServiceRoad road;
  } roads[] = {
      {"answer lost after the body", ServiceRoad::AnswerLostAfterTheBody},
      {"answer lost beside a held copy", ServiceRoad::AnswerLostBesideAHeldCopy},
      {"Stop after the body", ServiceRoad::StopAfterTheBody},
      {"trickled answer cancelled", ServiceRoad::TrickledAnswerCancelled},
      {"sign-in dropped", ServiceRoad::SignInDropped},
      {"delete refused at the Stop", ServiceRoad::DeleteRefusedAtTheStop},
      {"Stop while the service reads the body", ServiceRoad::StopWhileTheServiceReadsTheBody},
      {"Stop while a call stalls", ServiceRoad::StopWhileACallStalls},
  };
  const ShareError cancelled = ShareFailureMessageFactory::uploadCanceledMessage();
  const QString copyRemains = QStringLiteral(
      "Your upload has been canceled, but a copy had already reached the service and could not "
      "be removed. Vesk will try again in a few minutes, and each time it starts, until the copy "
      "is removed. Your capture is in your History.");
  for (const auto &makeDestination : test::onlineDestinations()) {
    test::forEachRow(roads, [&](const auto &row) {
      const std::unique_ptr<OnlineDestination> destination = makeDestination();
      if (!destination->takes(row.road)) return;
      SCOPED_TRACE(destination->name());
      test::installPreferences(destination->preferences());
      forgetJournal();
      const Profile::Ptr profile = destination->profile();
      const std::unique_ptr<ShareHandlerBase> handler = destination->handler();
      const CaptureInfo::Ptr record = capture(*destination, QStringLiteral("Harbour at noon"));

      switch (row.road) {
        case ServiceRoad::AnswerLostAfterTheBody: {
          // The service has the capture: the share finds it and ends as if the answer had come.
          destination->spoilUploadAnswers(SpoiledAnswer::Dropped, 0);
          const ShareOutcome outcome = harness.share(*handler, record, profile);
          ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.shareError.title) << " "
                                         << qPrintable(outcome.shareError.message);
          EXPECT_EQ(destination->copies(), 1);
          EXPECT_FALSE(record->profileSpecificInfo().isEmpty());
          EXPECT_TRUE(record->isAlreadyShared());
          break;
        }
        case ServiceRoad::AnswerLostBesideAHeldCopy: {
          // A capture of the same title, shared a moment before, is in the history: the look-up
          // passes over its copy and finds this share's.
          ASSERT_TRUE(harness.share(*handler, record, profile).succeeded);
          const QVariantMap held = record->profileSpecificInfo();
          handler->setCopiesHeldByHistory([held](const QVariantMap &identity) {
            for (auto it = identity.cbegin(); it != identity.cend(); ++it)
              if (held.value(it.key()) != it.value()) return false;
            return true;
          });
          destination->spoilUploadAnswers(SpoiledAnswer::Dropped, 0);
          const CaptureInfo::Ptr next = capture(*destination, QStringLiteral("Harbour at noon"));
          const ShareOutcome outcome = harness.share(*handler, next, profile);
          ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.shareError.title) << " "
                                         << qPrintable(outcome.shareError.message);
          EXPECT_EQ(destination->copies(), 2);
          EXPECT_TRUE(next->isAlreadyShared());
          EXPECT_FALSE(next->profileSpecificInfo().isEmpty());
          EXPECT_NE(next->profileSpecificInfo(), held);
          break;
        }
        case ServiceRoad::StopAfterTheBody:
        case ServiceRoad::TrickledAnswerCancelled:
        case ServiceRoad::DeleteRefusedAtTheStop: {
          const bool trickled = row.road == ServiceRoad::TrickledAnswerCancelled;
          destination->spoilUploadAnswers(
              trickled ? SpoiledAnswer::Trickled : SpoiledAnswer::Stalled,
              trickled ? kTrickleMs : kLongStallMs);
          if (row.road == ServiceRoad::DeleteRefusedAtTheStop) destination->refuseDeletes();
          test::ShareHandlerHarness::Stop stop;
          const ShareOutcome outcome = harness.shareStoppedWhen(
              *handler, record, profile, [&] { return destination->uploadArrived(); }, stop);
          ASSERT_TRUE(stop.asked) << "the upload never reached the service";
          EXPECT_EQ(stop.refusal, std::nullopt);
          EXPECT_FALSE(outcome.succeeded);
          EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::UploadCancelled);
          EXPECT_LT(stop.msToOutcome, test::scaledMs(5000)) << "the Stop waited for the service";
          EXPECT_TRUE(record->profileSpecificInfo().isEmpty());
          if (row.road != ServiceRoad::DeleteRefusedAtTheStop) {
            EXPECT_EQ(outcome.error, cancelled.toDictionary());
            EXPECT_EQ(destination->copies(), 0);
            EXPECT_TRUE(ShareJournal::entries().empty());
            break;
          }
          // The copy stays, named in the journal, and the user is told when it goes.
          EXPECT_EQ(outcome.shareError.title, cancelled.title);
          EXPECT_EQ(outcome.shareError.message, copyRemains);
          EXPECT_EQ(destination->copies(), 1);
          const auto entries = ShareJournal::entries();
          ASSERT_EQ(entries.size(), 1u);
          destination->clearFaults();
          const std::unique_ptr<ShareHandlerBase> nextStart = destination->handler();
          const auto settled = nextStart->settleShareInFlight(
              entries.front(), profile, [](const QVariantMap &) { return false; }, {}, false);
          EXPECT_TRUE(settled.settled) << qPrintable(settled.note);
          EXPECT_EQ(destination->copies(), 0);
          break;
        }
        case ServiceRoad::StopWhileTheServiceReadsTheBody: {
          // Megabytes that do not fit the service's buffers wait in the socket: the Stop ends the
          // connection, and nothing more of the body reaches the service.
          test::LoopbackHttpServer &server = *destination->uploadServer();
          const CaptureInfo::Ptr large = test::ShareHandlerHarness::capture(
              QStringLiteral("Harbour at dusk"), harness.largeSource(destination->sharesMovies()));
          server.setBodyPace(test::LoopbackHttpServer::kSlowReader);
          const qint64 before = server.bodyBytesRead();
          test::ShareHandlerHarness::Stop stop;
          const ShareOutcome outcome = harness.shareStoppedWhen(
              *handler, large, profile,
              [&] { return server.bodyBytesRead() - before > kUploadUnderWay; }, stop);
          ASSERT_TRUE(stop.asked) << "the upload never began";
          // The upload runs on the connection of the calls before it, and the share still sees
          // that the service never had the whole body: the Stop is a plain cancel, and nothing is
          // left to look up.
          EXPECT_EQ(outcome.error, cancelled.toDictionary());
          EXPECT_TRUE(test::waitUntil([&] { return server.bodiesCutShort() > 0; }))
              << "the service is still getting the body";
          EXPECT_EQ(destination->copies(), 0);
          server.setBodyPace({});
          break;
        }
        case ServiceRoad::StopWhileACallStalls: {
          // The service took a call before the upload and says nothing more: the Stop ends the
          // call itself, not a wait for the service, and the next share is not stopped by it.
          auto &web = dynamic_cast<test::OnlineWebDestination &>(*destination);
          web.stallACallBeforeTheUpload(kLongStallMs);
          test::ShareHandlerHarness::Stop stop;
          const ShareOutcome outcome = harness.shareStoppedWhen(
              *handler, record, profile, [&] { return web.stalledCallHeld(); }, stop);
          ASSERT_TRUE(stop.asked) << "the service never got the call";
          EXPECT_EQ(stop.refusal, std::nullopt);
          EXPECT_EQ(outcome.error, cancelled.toDictionary());
          EXPECT_LT(stop.msToOutcome, test::scaledMs(5000)) << "the Stop waited for the service";
          EXPECT_EQ(destination->copies(), 0);
          destination->clearFaults();
          const CaptureInfo::Ptr next = capture(*destination, QStringLiteral("Second"));
          const ShareOutcome after = harness.share(*handler, next, profile);
          EXPECT_TRUE(after.succeeded) << qPrintable(after.shareError.message);
          EXPECT_EQ(destination->copies(), 1);
          break;
        }
        case ServiceRoad::SignInDropped: {
          // An earlier share signed in; the service dropped that sign-in since. The next share
          // signs in again at once, without the user, and goes through.
          ASSERT_TRUE(harness.share(*handler, record, profile).succeeded);
          destination->dropSignIn();
          const CaptureInfo::Ptr next = capture(*destination, QStringLiteral("Second"));
          const ShareOutcome outcome = harness.share(*handler, next, profile);
          ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.shareError.message);
          EXPECT_EQ(destination->copies(), 2);
          break;
        }
      }
      EXPECT_TRUE(ShareJournal::entries().empty() ||
                  row.road == ServiceRoad::DeleteRefusedAtTheStop);
      destination->clearFaults();
    });
  }
}

// A service whose certificate the program does not trust (a self-signed one, or one from an
// authority it does not know) fails the share with the same words at every web destination,
// saying so, and leaves nothing online.
TEST_F(ServiceRoadsTest, AnUntrustedCertificateIsToldInOneMessageByEveryWebDestination) {
  const ShareError untrusted = ShareFailureMessageFactory::untrustedServerMessage();
  QStringList told;
  for (const auto &makeDestination : test::onlineDestinations()) {
    const std::unique_ptr<OnlineDestination> destination = makeDestination();
    const QString trust = destination->trustedAuthorityKey();
    if (trust.isEmpty()) continue;  // spoken to without TLS
    SCOPED_TRACE(destination->name());
    QVariantMap preferences = destination->preferences();
    preferences.insert(trust, QString());  // the system's authorities, none of which signed it
    test::installPreferences(preferences);
    forgetJournal();
    const Profile::Ptr profile = destination->profile();
    const std::unique_ptr<ShareHandlerBase> handler = destination->handler();
    const ShareOutcome outcome =
        harness.share(*handler, capture(*destination, QStringLiteral("Harbour at noon")), profile);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::Untrusted);
    EXPECT_EQ(outcome.error, untrusted.toDictionary())
        << qPrintable(outcome.shareError.title) << ": " << qPrintable(outcome.shareError.message);
    EXPECT_EQ(destination->copies(), 0);
    told << QString::fromLatin1(destination->name());
  }
  EXPECT_EQ(told, (QStringList{"Flickr", "Photobucket", "Evernote", "YouTube", "Hostora"}));
}

}  // namespace
}  // namespace vesk
