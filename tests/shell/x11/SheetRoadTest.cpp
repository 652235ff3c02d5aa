// The compose sheets of the Twitter and Facebook buttons in the running program, one table over
// both. The sheet's Cancel, pressed over AT-SPI once the capture is on the hosting fake, and
// Escape typed into the sheet remove the upload there and record nothing. A post the service
// refuses takes its hosted copy with it (also when the hosting service deletes it but answers with
// a server error), and its history item names the copy no more; one whose
// hosted copy the hosting service will not delete at that moment shows the service's words and
// leaves a history item that is not shared; its Delete in the history window removes the copy.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <optional>

#include "SheetButtonRoad.h"
#include "history/BinFileHelper.h"
#include "support/Wait.h"

namespace {

using vesk::test::waitFor;

struct SheetButton {
  const char *button;   // the editor's button
  const char *sheet;    // the sheet's window title
  const char *field;    // a field of the sheet
  const char *confirm;  // the sheet's button that hands the share on
  const char *refusal;  // the toast's words for a refused post
};

void PrintTo(const SheetButton &sheet, std::ostream *out) { *out << sheet.button; }

class SheetRoad : public vesk::test::SheetButtonRoad,
                  public ::testing::WithParamInterface<SheetButton> {
 protected:
  bool isTwitter() const { return QLatin1String(GetParam().button) == QLatin1String("Twitter"); }

  void startWithTheButton() {
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    stopVesk();
    if (isTwitter()) {
      setUpTwitterButton();
    } else {
      setUpFacebookButton();
    }
    ASSERT_FALSE(HasFatalFailure());
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
  }

  // The sheet up, its capture on the hosting fake and its share button ready.
  void openTheSheet() {
    ASSERT_EQ(atspi({"press", GetParam().button}), 0);
    ASSERT_EQ(atspi({"wait", GetParam().field}), 0) << log().constData();
    ASSERT_TRUE(waitFor([&] { return hosting.fake.mediaSets().size() == 1; }, 30000))
        << log().constData();
    ASSERT_TRUE(waitFor([&] { return shownControl(GetParam().confirm).enabled; }));
  }

  // The program with the button, its service refusing every post.
  void startWithPostsRefused() {
    startWithTheButton();
    ASSERT_FALSE(HasFatalFailure());
    if (isTwitter()) {
      twitter->setStatusFailure(502);
    } else {
      facebook->setPublishError(340);
    }
  }

  // A capture in the editor, then its sheet up as openTheSheet() leaves it.
  void captureIntoTheSheet() {
    captureIntoEditor(GetParam().button);
    ASSERT_FALSE(HasFatalFailure());
    openTheSheet();
  }

  int postsAsked() const {
    if (isTwitter()) return int(twitter->requestsTo("/statuses/update.xml").size());
    int asked = 0;
    for (const auto &request : facebook->requests()) asked += request.method == "Stream.publish";
    return asked;
  }
};

TEST_P(SheetRoad, CancelAndEscapeOnTheSheetRemoveTheUploadAndRecordNothing) {
  startWithTheButton();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoTheSheet();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Cancel", GetParam().sheet}), 0);
  EXPECT_TRUE(waitFor([&] { return hosting.fake.mediaSets().empty(); }, 30000))
      << log().constData();
  EXPECT_TRUE(waitFor([&] { return !windowShowing(GetParam().sheet); }));

  // Again from the editor, which stays; Escape typed into the sheet does what Cancel does.
  openTheSheet();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(xdotool({"search", "--name", QStringLiteral("^%1$").arg(GetParam().sheet),
                     "windowfocus", "--sync"}),
            0);
  xdotool({"key", "Escape"});
  EXPECT_TRUE(waitFor([&] { return hosting.fake.mediaSets().empty(); }, 30000))
      << log().constData();
  EXPECT_TRUE(waitFor([&] { return !windowShowing(GetParam().sheet); }));

  EXPECT_EQ(hosting.fake.unfinishedUploads(), 0);
  EXPECT_EQ(postsAsked(), 0);
  EXPECT_FALSE(QFileInfo::exists(historyDir() + "/00000001"));
}

TEST_P(SheetRoad, ARefusedPostRemovesItsHostedCopyAndItsItemNamesItNoMore) {
  startWithPostsRefused();
  ASSERT_FALSE(HasFatalFailure());
  const struct {
    const char *name;
    std::optional<vesk::test::FakeFault> deleteAnswer;  // nothing: the delete goes well
  } rows[] = {
      {"deleted", std::nullopt},
      // The service deleted the copy but answered with a server error: it is asked, and the copy
      // is gone.
      {"deleted, answered with a server error",
       vesk::test::FakeFault{.method = "Hostora.MediaSet.Delete",
                             .kind = vesk::test::FakeFault::Kind::StoreThenFail,
                             .status = 500}},
  };
  int number = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    ++number;
    if (row.deleteAnswer) hosting.fake.injectFault(*row.deleteAnswer);
    captureIntoTheSheet();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", GetParam().confirm, GetParam().sheet}), 0);

    ASSERT_EQ(atspi({"wait", GetParam().refusal, "30"}), 0) << log().constData();
    EXPECT_TRUE(waitFor([&] { return hosting.fake.mediaSets().empty(); }, 30000))
        << log().constData();
    // The item on disk, as the next start reads it: a share again from the history must not
    // post the link of a copy that is gone.
    const QString folder = QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
    const QString item = QStringLiteral("%1/%2/%2.info2").arg(historyDir(), folder);
    QVariantMap record;
    EXPECT_TRUE(waitFor([&] {
      const auto info = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(item);
      record = info ? info->value("profileInfo").toMap() : QVariantMap();
      return info && !record.contains("mediaSetId");
    })) << "the item still names the removed copy";
    EXPECT_FALSE(record.contains("url")) << record.value("url").toString().toStdString();
  }
}

TEST_P(SheetRoad, ARefusedPostLeavesAnItemWhoseDeleteRemovesItsHostedCopy) {
  startWithPostsRefused();
  ASSERT_FALSE(HasFatalFailure());
  // The hosting service refuses the delete that follows the refused post.
  hosting.fake.injectFault({.method = "Hostora.MediaSet.Delete", .code = 5});
  captureIntoTheSheet();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", GetParam().confirm, GetParam().sheet}), 0);

  ASSERT_EQ(atspi({"wait", GetParam().refusal, "30"}), 0) << log().constData();
  EXPECT_EQ(postsAsked(), 1);
  EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(historyDir() + "/00000001"); }));
  EXPECT_EQ(hosting.fake.mediaSets().size(), 1u);

  // The item is not shared, but its record names the copy: Delete reaches the hosting service.
  deleteFirstHistoryCapture();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return hosting.fake.mediaSets().empty(); }, 30000))
      << log().constData();
  EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(historyDir() + "/00000001"); }));
}

// A kill while the sheet is open, its capture on the hosting fake: no history item knows the
// copy, and the next start removes it and says so in the log. The capture itself joins the
// history then, not shared.
TEST_P(SheetRoad, AKillWithTheSheetOpenIsSettledByTheNextStart) {
  startWithTheButton();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoTheSheet();
  ASSERT_FALSE(HasFatalFailure());
  killVesk();

  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return hosting.fake.mediaSets().empty(); }, 30000))
      << "the copy stays online, unknown to the history\n"
      << log().constData();
  EXPECT_TRUE(logged("Share in flight (")) << log().constData();
  EXPECT_EQ(postsAsked(), 0);
  const QString kept = historyDir() + "/00000001/00000001.info2";
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(kept); })) << log().constData();
  const auto keptInfo = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(kept);
  ASSERT_TRUE(keptInfo.has_value());
  EXPECT_FALSE(keptInfo->value("isOnline").toBool());
  EXPECT_FALSE(keptInfo->contains("sharedURL"));

  // A sheet that hands its share on leaves the copy to the history: the next start keeps it.
  captureIntoTheSheet();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", GetParam().confirm, GetParam().sheet}), 0);
  ASSERT_TRUE(waitFor([&] { return postsAsked() == 1; }, 30000)) << log().constData();
  const QString item = historyDir() + "/00000002/00000002.info2";
  ASSERT_TRUE(waitFor([&] {
    const auto info = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(item);
    return info && info->value("isOnline").toBool();
  })) << log().constData();
  stopVesk();
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(logged("the history holds the copy")) << log().constData();
  EXPECT_EQ(hosting.fake.mediaSets().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetRoad,
    ::testing::Values(
        SheetButton{"Twitter", "Tweet", "Tweet Text", "Tweet",
                    "Vesk cannot connect to Twitter. Try checking your Internet connection."},
        SheetButton{"Facebook", "Post to Facebook", "Title", "Share",
                    "An unexpected problem occurred while posting to Facebook (340)"}),
    [](const ::testing::TestParamInfo<SheetButton> &info) { return info.param.button; });

}  // namespace
