// The controller's road for a history capture shared again as a new item: the new item's record
// holds what its own share made of it and none of the item's links and destination keys, so
// deleting it reaches none of the item's copies.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <algorithm>

#include "ControllerRoadFixture.h"
#include "HostoraButtonRoadFixture.h"
#include "destinations/file/FileShareHandler2.h"
#include "destinations/ftp/FTPShareHandler.h"
#include "support/TableRows.h"
#include "support/Wait.h"

namespace vesk {
namespace {

using test::ControllerRoadTest;
using test::HostoraButtonRoadTest;
using test::waitUntil;

// The item of the history whose record is not one of `known`; null when there is none.
BinItem::Ptr itemNotIn(Bin &bin, const QList<CaptureInfo::Ptr> &known) {
  for (const BinItem::Ptr &item : bin.binItems())
    if (!known.contains(item->captureInfo())) return item;
  return nullptr;
}

// An item whose last share was a Save, or left a Hostora or an FTP share's keys, retitled and
// shared as a new item whose share is refused or goes through: the new record holds only what its
// own share made, and deleting the new item leaves every copy of the item where it is.
TEST_F(ControllerRoadTest, AHistoryCaptureSharedAsANewItemHoldsOnlyWhatItsOwnShareMade) {
  const QString elsewhere = home.file("Elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const QString otherGuid = saveButtonTo(elsewhere);
  // A file stands where this button's folder should be: its share fails.
  const QString notAFolder = home.file("not-a-folder");
  ASSERT_TRUE(QFile(notAFolder).open(QIODevice::WriteOnly));
  const QString brokenGuid = saveButtonTo(notAFolder);

  // What the item's last share left in its record: the Save it was shared with, or what a Hostora
  // or an FTP share would have written there.
  const struct {
    const char *name;
    QString url;
    QVariantMap keys;  // none: the Save's own
  } earlier[] = {
      {"saved", {}, {}},
      {"on Hostora",
       "http://www.hostora.test/clip-h",
       {{"mediaSetId", "set-of-clip-h"}, {"mediaSetOwner", test::kUserName}}},
      {"on FTP",
       "ftp://ftp.test/pub/Clip.png",
       {{FTPShareHandler::kUploadedPath, "/pub/Clip.png"},
        {FTPShareHandler::kFileName, "Clip.png"}}},
  };
  const struct {
    const char *name;
    QString guid;
    const char *button;
    bool online;
    QString savedIn;  // where its own Save put it; empty: no copy of its own
  } again[] = {
      {"refused", brokenGuid, "Save", false, {}},
      {"copied to the clipboard", copyGuid, "Copy", true, {}},
      {"saved elsewhere", otherGuid, "Save", true, elsewhere},
  };
  struct Row {
    std::string name;
    int earlier;
    int again;
  };
  std::vector<Row> rows;
  for (int e = 0; e < int(std::size(earlier)); ++e)
    for (int a = 0; a < int(std::size(again)); ++a)
      rows.push_back({std::string(earlier[e].name) + ", then " + again[a].name, e, a});

  QList<CaptureInfo::Ptr> known;
  int clip = 0;
  test::forEachRow(rows, [&](const Row &row) {
    const auto &before = earlier[row.earlier];
    const auto &now = again[row.again];
    const QString title = QStringLiteral("Clip %1").arg(++clip);
    ImageEditorController *editor = newCaptureInEditor();
    editor->titleField()->setText(title);
    shareAndWait(editor, saveGuid, "Save");
    ASSERT_EQ(toastTitle(), "Capture Saved");
    const BinItem::Ptr oldItem = itemNotIn(bin(), known);
    ASSERT_TRUE(oldItem);
    const CaptureInfo::Ptr old = oldItem->captureInfo();
    known.append(old);
    const QString oldCopy =
        old->profileSpecificInfo().value(FileShareHandler2::kSharedPath).toString();
    ASSERT_TRUE(QFile::exists(oldCopy));
    if (!before.keys.isEmpty()) {
      old->setUrl(before.url);
      old->setProfileSpecificInfo(before.keys);
      ASSERT_TRUE(bin().updateBinInfoAfterShare(old->filePath()));
    }
    const QString oldUrl = old->url();
    const QVariantMap oldKeys = old->profileSpecificInfo();

    // Retitled, so shared as a new item.
    controller->history().openBinImageInEditor(old);
    ASSERT_EQ(controller->editors().clippingEditors().size(), 1u);
    ClippingEditorController *reopened = controller->editors().clippingEditors().back().get();
    reopened->titleField()->setText(title + " again");
    shareAndWait(reopened, now.guid, now.button);
    const BinItem::Ptr newItem = itemNotIn(bin(), known);
    ASSERT_TRUE(newItem);
    known.append(newItem->captureInfo());
    const CaptureInfo::Ptr made = newItem->captureInfo();
    const QVariantMap ownKeys = now.savedIn.isEmpty()
                                    ? QVariantMap()
                                    : QVariantMap{{FileShareHandler2::kSharedPath,
                                                   now.savedIn + "/" + title + " again.png"}};
    EXPECT_EQ(made->isAlreadyShared(), now.online);
    EXPECT_EQ(made->profileSpecificInfo(), ownKeys);
    if (!now.online || now.savedIn.isEmpty()) {
      EXPECT_TRUE(made->url().isEmpty()) << made->url().toStdString();
    }
    const QVariantMap stored =
        BinFileHelper::infoDictionaryFromInfoFilePath(newItem->infoFilePath())
            .value_or(QVariantMap());
    EXPECT_EQ(stored.value("isOnline"), QVariant(now.online));
    EXPECT_EQ(stored.value("profileInfo").toMap(), ownKeys);
    EXPECT_NE(stored.value("sharedURL").toString(), oldUrl);

    // Deleted as the history window deletes: the item's own copies stay where they are.
    const qsizetype alerts = presenter.alerts.size();
    controller->history().deleteSharedItems({newItem});
    ASSERT_TRUE(waitUntil([&] {
      return !bin().existingItemForMedia(made->filePath()) || presenter.alerts.size() > alerts;
    }));
    EXPECT_TRUE(QFile::exists(oldCopy)) << "the item's Save";
    EXPECT_EQ(old->url(), oldUrl);
    EXPECT_EQ(old->profileSpecificInfo(), oldKeys);
    EXPECT_TRUE(old->isAlreadyShared());
    EXPECT_TRUE(bin().existingItemForMedia(old->filePath()));
    EXPECT_TRUE(QFile::exists(old->filePath()));
  });
}

// "Clip H" on Hostora, shared again from the history as "Clip H2": whether the service refuses
// the new media set or takes it, the new item never holds Clip H's link or set, and deleting it
// never deletes Clip H's set.
TEST_F(HostoraButtonRoadTest, AHistoryCaptureSharedAsANewItemNeverHoldsTheItemsMediaSet) {
  ImageEditorController *editor = newCaptureInEditor({300, 180});
  editor->titleField()->setText("Clip H");
  const QString button = hostora.profile->profileName();
  shareAndWait(editor, hostora.guid, button);
  ASSERT_EQ(toastTitle(), "Uploaded to Hostora")
      << presenter.failureToasts.join("\n").toStdString();
  ASSERT_EQ(bin().binItems().size(), 1u);
  const CaptureInfo::Ptr clipH = bin().binItems().front()->captureInfo();
  const QString link = clipH->url();
  const QString set = clipH->profileSpecificInfo().value("mediaSetId").toString();
  ASSERT_FALSE(set.isEmpty());
  const auto holdsSet = [&](const QString &id) {
    const auto sets = t.bed.fake.mediaSets();
    return std::ranges::any_of(sets, [&](const auto &held) { return held.id == id; });
  };

  const struct {
    const char *name;
    bool refused;
  } rows[] = {{"the create refused", true}, {"the create taken", false}};
  QList<CaptureInfo::Ptr> known{clipH};
  test::forEachRow(rows, [&](const auto &row) {
    t.bed.fake.clearFaults();
    if (row.refused) t.bed.fake.injectFault({.method = "Hostora.MediaSet.Create", .times = 100});
    controller->history().openBinImageInEditor(clipH);
    ASSERT_EQ(controller->editors().clippingEditors().size(), 1u);
    ClippingEditorController *reopened = controller->editors().clippingEditors().back().get();
    reopened->titleField()->setText("Clip H2");
    const qsizetype failures = presenter.failureToasts.size();
    shareAndWait(reopened, hostora.guid, button);
    EXPECT_EQ(presenter.failureToasts.size() > failures, row.refused);
    const BinItem::Ptr clipH2 = itemNotIn(bin(), known);
    ASSERT_TRUE(clipH2);
    known.append(clipH2->captureInfo());
    const CaptureInfo::Ptr made = clipH2->captureInfo();
    EXPECT_EQ(made->isAlreadyShared(), !row.refused);
    EXPECT_NE(made->url(), link);
    const QString madeSet = made->profileSpecificInfo().value("mediaSetId").toString();
    EXPECT_NE(madeSet, set);
    if (row.refused) {
      EXPECT_TRUE(made->url().isEmpty()) << made->url().toStdString();
      EXPECT_TRUE(made->profileSpecificInfo().isEmpty());
    } else {
      EXPECT_TRUE(holdsSet(madeSet));
    }

    t.bed.fake.clearFaults();
    const qsizetype alerts = presenter.alerts.size();
    controller->history().deleteSharedItems({clipH2});
    ASSERT_TRUE(waitUntil([&] {
      return !bin().existingItemForMedia(made->filePath()) || presenter.alerts.size() > alerts;
    }));
    EXPECT_TRUE(holdsSet(set)) << "Clip H's set";
    EXPECT_EQ(clipH->url(), link);
    EXPECT_EQ(clipH->profileSpecificInfo().value("mediaSetId").toString(), set);
    if (!row.refused) {
      EXPECT_FALSE(holdsSet(madeSet)) << "Clip H2's own set is deleted with it";
    }
  });
  t.bed.expectEveryRequestSignedAndClean();
}

}  // namespace
}  // namespace vesk
