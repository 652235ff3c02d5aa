// A tweet or wall post that is not made takes the hosted copy its sheet uploaded with it, so the
// capture is not left online while the history shows it as not shared; a copy that cannot be
// removed stays in the record, which a history delete then reaches. One table over both
// destinations, against their fakes and the hosting fake.

#include <gtest/gtest.h>

#include "hosting/HostoraOMatic.h"
#include "sharing/ShareHandlerBase.h"
#include "support/destinations/HostedCopy.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/destinations/SheetDestinations.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

TEST(HostedCopyTest, AFailedPostRemovesItsCopyOrLeavesItToTheHistorysDelete) {
  const QString keyringLost =
      "Vesk could not get required information from your Keychain.  Your capture is in your "
      "History.";
  const test::FakeFault refused{.method = "Hostora.MediaSet.Delete", .code = 5};
  const test::FakeFault deletedButFailed{.method = "Hostora.MediaSet.Delete",
                                         .kind = test::FakeFault::Kind::StoreThenFail,
                                         .status = 500};
  const test::FakeFault serverError{.method = "Hostora.MediaSet.Delete", .status = 500};
  const struct {
    const char *name;
    bool refused;            // the service refuses the post
    bool keyringItem;        // the profile's keyring item (token, secret, Hostora code) is there
    // How the hosting service answers the delete; nothing: it deletes.
    std::optional<test::FakeFault> deleteAnswer;
    bool recordHasCopy;      // the record names the copy (a share again from the history may not)
    QString title, message;  // empty: the service's refusal
    bool copyStays;
  } rows[] = {
      {"post refused", true, true, {}, true, {}, {}, false},
      {"post refused, Hostora refuses the delete", true, true, refused, true, {}, {}, true},
      // The delete may have been carried out: the service is asked whether the copy is still there.
      {"post refused, Hostora deletes but answers a server error", true, true, deletedButFailed,
       true, {}, {}, false},
      {"post refused, Hostora answers a server error and keeps the copy", true, true, serverError,
       true, {}, {}, true},
      {"keyring item gone", false, false, {}, true, "Keychain Error", keyringLost, true},
      {"shared again without its copy", false, true, {}, false, "Capture Not Shared",
       "This capture is no longer on Hostora. Open it from your History and press \"Shots\" in "
       "the editor to share it again.",
       false},
  };
  test::forEachSheetDestination(rows, [&](test::SheetDestination &destination, const auto &row) {
    test::HostoraDestinationTestBed &hosting = destination.hosting();
    test::ShareHandlerHarness harness;
    const Profile::Ptr profile = destination.profile(row.keyringItem);
    QVariantMap record = destination.writtenBySheet();
    if (row.recordHasCopy) {
      const QString mediaSetId = test::uploadMediaSet(hosting);
      ASSERT_FALSE(mediaSetId.isEmpty());
      record.insert(HostoraOMatic::kUploadInfoMediaSetId, mediaSetId);
      record.insert(HostoraOMatic::kUploadInfoURL, "http://hostora.test/m/" + mediaSetId);
    }
    auto capture = hosting.pngCapture();
    capture->setShareLocation("Shots");
    capture->setProfileSpecificInfo(record);
    if (row.refused) destination.refusePosts();
    if (row.deleteAnswer) hosting.bed.fake.injectFault(*row.deleteAnswer);

    const test::ShareOutcome outcome = harness.share(destination.handler(), capture, profile);
    ASSERT_FALSE(outcome.succeeded);
    const ShareError expected = row.title.isEmpty()
                                    ? destination.refusal()
                                    : ShareError::destination({}, row.title, row.message);
    EXPECT_EQ(outcome.error.value("errorTitle").toString(), expected.title);
    EXPECT_EQ(outcome.error.value("errorMessage").toString(), expected.message);
    EXPECT_EQ(destination.postsAsked(), row.refused ? 1 : 0);
    EXPECT_FALSE(capture->isAlreadyShared());

    // What the service still holds is what the record names, and only that.
    EXPECT_EQ(hosting.bed.fake.mediaSets().size(), row.copyStays ? 1u : 0u);
    if (!row.recordHasCopy) return;
    EXPECT_EQ(capture->profileSpecificInfo().contains(HostoraOMatic::kUploadInfoMediaSetId),
              row.copyStays);
    EXPECT_EQ(profile->holdsCopyOnline(*capture), row.copyStays);
    EXPECT_EQ(capture->profileSpecificInfo().value("publishTitle"), record.value("publishTitle"));
    if (!row.copyStays || !row.keyringItem) return;
    // The history's delete of that item reaches the destination, which removes the copy.
    EXPECT_TRUE(harness.remove(destination.handler(), capture, profile).succeeded);
    EXPECT_TRUE(hosting.bed.fake.mediaSets().empty());
  });
}

}  // namespace
}  // namespace vesk
