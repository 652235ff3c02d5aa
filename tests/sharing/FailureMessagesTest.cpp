/*
 * Checks the share and delete failure factories, ShareError's dictionary form and
 * BatchDeleteFailureInfo's tallies. Each MessageCase builds an error through a factory, and
 * expectMessage compares its kind, its errorTitle and errorMessage, and whether an errorType key
 * is present. Tally rows run through forEachRow, each against a new tally.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sharing/BatchDeleteFailureInfo.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

using Kind = ShareError::Kind;

// One row per factory: `make` builds the error, and an empty errorType means the dictionary must
// carry only the two texts.
struct MessageCase {
  const char *name;
  std::function<ShareError()> make;
  Kind kind;
  QString title;
  QString message;
  std::optional<int> errorType;
};

// Each failure's kind, and the dictionary the notification carries: the texts, and "errorType"
// only where the failure has one.
void expectMessage(const MessageCase &c) {
  SCOPED_TRACE(c.name);
  const ShareError error = c.make();
  EXPECT_EQ(error.kind, c.kind);
  const QVariantMap dictionary = error.toDictionary();
  EXPECT_EQ(dictionary.value("errorTitle").toString(), c.title);
  EXPECT_EQ(dictionary.value("errorMessage").toString(), c.message);
  if (c.errorType) {
    ASSERT_TRUE(dictionary.contains("errorType"));
    EXPECT_EQ(dictionary.value("errorType").toInt(), *c.errorType);
    // With errorType the dictionary holds exactly three keys, without it two, so no stray key
    // passes unnoticed.
    EXPECT_EQ(dictionary.size(), 3);
  } else {
    EXPECT_FALSE(dictionary.contains("errorType"));
    EXPECT_EQ(dictionary.size(), 2);
  }
}

TEST(ShareFailureMessageFactoryTest, EachMessageHasItsKindTextsAndType) {
  const MessageCase cases[] = {
      {"internetNotFound", &ShareFailureMessageFactory::internetNotFoundMessage, Kind::NoNetwork,
       "Network is unavailable",
       "There was a problem connecting to the Internet.  Your capture was not uploaded but is in "
       "your History.",
       4},
      {"loginCanceled", &ShareFailureMessageFactory::loginCanceledMessage, Kind::LoginCancelled,
       "Login Cancelled", "Vesk saved the capture in your History.", 8},
      {"uploadCanceled", &ShareFailureMessageFactory::uploadCanceledMessage, Kind::UploadCancelled,
       "Upload Cancelled", "Your upload has been canceled.  Your capture is in your History.",
       std::nullopt},
      {"unknownError", &ShareFailureMessageFactory::unknownErrorMessage, Kind::Unknown, "Error",
       "An error occurred while sharing.  Your capture was not shared but is in your History.",
       std::nullopt},
      {"keychainFailure", &ShareFailureMessageFactory::keychainFailureMessage, Kind::Keychain,
       "Keychain Error",
       "Vesk could not get required information from your Keychain.  Your capture is in your "
       "History.",
       std::nullopt},
      {"fromError",
       [] {
         // A system error's description becomes the message and its suggestion is dropped; with no
         // error, the unknown-error text is used.
         return ShareFailureMessageFactory::errorDictionaryFromError(
             ErrorDescription{"Disk is full", "Free space"});
       },
       Kind::SystemError, "Error", "Disk is full", std::nullopt},
      {"fromNoError",
       [] { return ShareFailureMessageFactory::errorDictionaryFromError(std::nullopt); },
       Kind::Unknown, "Error",
       "An error occurred while sharing.  Your capture was not shared but is in your History.",
       std::nullopt},
      {"deleteLoginCancelled", &DeleteFailureMessageFactory::loginCancelledMessage,
       Kind::LoginCancelled, "Login Cancelled", "You need to log in if you want to delete.",
       std::nullopt},
      {"deleteFileNotFound", &DeleteFailureMessageFactory::fileNotFoundMessage, Kind::NotFound,
       "File to delete is missing",
       "The capture could not be deleted, because it could not be found.", std::nullopt},
      {"deleteUnknownError", &DeleteFailureMessageFactory::unknownErrorMessage, Kind::Unknown,
       "Error",
       "Vesk isn't sure what happened, but your capture wasn't deleted from your History or the "
       "Web.",
       std::nullopt},
  };
  for (const MessageCase &c : cases) expectMessage(c);
}

TEST(ShareFailureMessageFactoryTest, AlertErrorGivesDescriptionAndSuggestionOrNothing) {
  // No alert error yields no ShareError at all, while an alert with empty texts still gives both
  // keys as empty strings.
  EXPECT_FALSE(ShareFailureMessageFactory::errorDictionaryFromAlertError(std::nullopt));
  const auto error = ShareFailureMessageFactory::errorDictionaryFromAlertError(
      ErrorDescription{"Could not post", "Try again later."});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, Kind::Alert);
  EXPECT_EQ(error->toDictionary(),
            (QVariantMap{{"errorTitle", "Could not post"}, {"errorMessage", "Try again later."}}));
  const auto empty = ShareFailureMessageFactory::errorDictionaryFromAlertError(ErrorDescription{});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->toDictionary(), (QVariantMap{{"errorTitle", ""}, {"errorMessage", ""}}));
}

TEST(ShareErrorTest, ADestinationsFailureCarriesItsReasonAndDetails) {
  // The details map is merged into the dictionary beside the two texts.
  const ShareError error = ShareError::destination("notAFolder", "Error", "Not a folder.",
                                                   {{"filePath", "/tmp/c.png"}});
  EXPECT_EQ(error.kind, Kind::Destination);
  EXPECT_EQ(error.reason, "notAFolder");
  EXPECT_EQ(error.toDictionary(), (QVariantMap{{"errorTitle", "Error"},
                                               {"errorMessage", "Not a folder."},
                                               {"filePath", "/tmp/c.png"}}));
  // A text left unset is left out of the dictionary.
  EXPECT_EQ(ShareError::destination("x", "Error", QString()).toDictionary(),
            (QVariantMap{{"errorTitle", "Error"}}));
}

// `failed` is the expected failure count and `uniqueTypes` the count of distinct long messages.
struct TallyCase {
  const char *name;
  std::vector<FailureInfoItem> failures;
  int failed;
  int uniqueTypes;
};

TEST(BatchDeleteFailureInfoTest, CountsFailuresAndDistinctLongMessages) {
  // Titles do not count toward uniqueTypes, and an empty and a null long message count as one, so
  // the empty-texts row gives two failures of one type.
  const TallyCase cases[] = {
      {"no failures", {}, 0, 0},
      {"one", {{"a", "Error", "Gone."}}, 1, 1},
      {"same long message, different titles",
       {{"a", "Error", "Gone."}, {"b", "Login Cancelled", "Gone."}},
       2,
       1},
      {"different long messages", {{"a", "Error", "Gone."}, {"b", "Error", "Locked."}}, 2, 2},
      {"empty texts count as one message", {{"a", "", ""}, {"b", "", QString()}}, 2, 1},
      {"equal items stay distinct", {{"a", "E", "M"}, {"a", "E", "M"}, {"a", "E", "M"}}, 3, 1},
  };
  test::forEachRow(cases, [&](const TallyCase &c) {
    // The total is fixed at 5 and does not change with the number of failures added.
    auto tally = BatchDeleteFailureInfo::batchDeleteFailureInfoWithTotalCount(5);
    for (const FailureInfoItem &item : c.failures)
      tally.addFailureItem(item.itemName, item.shortErrorMessage, item.longErrorMessage);
    EXPECT_EQ(tally.numberOfTotalItemsInBatch(), 5);
    EXPECT_EQ(tally.numberOfFailedDeletes(), c.failed);
    EXPECT_EQ(tally.numberOfUniqueFailureTypes(), c.uniqueTypes);
    // failedDeletes keeps every item in the order added, equal items included.
    const auto items = tally.failedDeletes();
    ASSERT_EQ(items.size(), c.failures.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].itemName, c.failures[i].itemName);
      EXPECT_EQ(items[i].shortErrorMessage, c.failures[i].shortErrorMessage);
      EXPECT_EQ(items[i].longErrorMessage, c.failures[i].longErrorMessage);
    }
  });
}

}  // namespace
}  // namespace vesk
