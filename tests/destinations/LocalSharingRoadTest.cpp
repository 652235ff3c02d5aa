/*
 * Runs the Save and Copy destinations end to end through ShareManager2. SetUp registers the
 * built-in destinations, builds a ProfileManager and a share manager whose alert callback records
 * messages, and writes a PNG and an MP4 into a temporary home. The test registers one file profile
 * and one copy profile, shares captures through the manager, waits for recorded notifications, and
 * checks saved names, clipboard contents and the capture records. It then deletes every share in
 * one batch after turning one saved file into a non-empty folder. Finally it checks the order of
 * the notifications and a BatchDeleteFailureInfo tally built from them.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include "core/NotificationNames.h"
#include "destinations/BuiltinDestinations.h"
#include "destinations/copy/CopyProfile.h"
#include "destinations/file/FileProfile.h"
#include "sharing/BatchDeleteFailureInfo.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareManager2.h"
#include "support/TempHome.h"
#include "support/sharing/ShareNotificationRecorder.h"

namespace vesk {
namespace {

using test::ShareNotificationRecorder;

QByteArray readAll(const QString &path) {
  QFile file(path);
  // Gives an empty array when the file can't be opened.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The whole road of the two local destinations, without a display: profiles registered in the
// store, shares through the share manager on its threads, the clipboard, the records, the
// notifications, and one delete batch with its tally.
class LocalSharingRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registerBuiltinDestinations(loader, registry));
    profiles = std::make_unique<ProfileManager>(loader);
    // The alert callback keeps only the message; the test later expects no alerts at all.
    manager = std::make_unique<ShareManager2>(
        *profiles, registry,
        [this](const QString &message, const QString &) { alerts.append(message); });
    outFolder = home.file("Desktop/Captures");
    ASSERT_TRUE(QDir().mkpath(outFolder));
    captures = home.file("captures");
    ASSERT_TRUE(QDir().mkpath(captures));
    // pngImage keeps the image in memory, so the Copy share's clipboard image can be compared with
    // it pixel for pixel.
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 200));
    pngImage = image;
    ASSERT_TRUE(image.save(captures + "/capture.png"));
    QFile movie(captures + "/capture.mp4");
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    // The length 24 is given explicitly because the literal contains zero bytes; without it, the
    // array would stop at the first zero.
    movie.write(
        QByteArray("\0\0\0\x18"
                   "ftypmp42\0\0\0\0mp42isom",
                   24));
  }

  // Builds a capture record for a file in captures. The title "Road: test" is where the saved
  // names "Road_ test..." below come from. The guid must already be registered, because its
  // profile is dereferenced to store its dictionary form.
  CaptureInfo::Ptr record(const QString &file, const QString &guid, QSizeF size) {
    auto capture = CaptureInfo::create();
    capture->setFilePath(captures + "/" + file);
    capture->setTitle("Road: test");
    capture->setSize(size);
    capture->setProfileGUID(guid);
    capture->setProfileDictionary(
        ProfileManager::dictionaryFromProfile(*profiles->profileForGUID(guid)));
    return capture;
  }

  // Shares through the manager and returns the notifications of that share, waiting for its
  // outcome while the GUI thread serves the share thread's clipboard work.
  QStringList shareAndWait(const CaptureInfo::Ptr &capture, ShareNotificationRecorder &recorder) {
    // before marks where this share's notes start in the shared recorder, so notes from earlier
    // shares are cut off from the result.
    const std::size_t before = recorder.count();
    manager->share(capture);
    // Polls until a success or failure note names this very capture; notes about other captures
    // don't end the wait.
    EXPECT_TRUE(test::waitUntil([&] {
      for (const Notification &note : recorder.notifications())
        if ((note.name == SHShareCompletedSuccessfully || note.name == SHShareFailed) &&
            test::captureOf(note) == capture)
          return true;
      return false;
    }));
    return recorder.names().mid(static_cast<qsizetype>(before));
  }

  test::TempHome home;
  ProfileLoader loader;
  std::unique_ptr<ProfileManager> profiles;
  ShareHandlerRegistry registry;
  std::unique_ptr<ShareManager2> manager;
  QStringList alerts;
  QString outFolder;
  QString captures;
  QImage pngImage;
};

TEST_F(LocalSharingRoadTest, SaveAndCopyShareThenOneBatchDeletesThem) {
  auto save = std::make_shared<FileProfile>();
  // The path starts with "~", so it refers to the temporary home's Desktop/Captures, which SetUp
  // created as outFolder.
  save->setFilePath("~/Desktop/Captures");
  // Without a save prompt, the share runs with no dialog, which the test has no display for.
  save->setPromptForSaveLocation(false);
  const QString saveGuid = profiles->registerShareProfile(save);
  const QString copyGuid = profiles->registerShareProfile(CopyProfile::defaultProfile());
  ASSERT_TRUE(ProfileManager::isGUID(saveGuid));
  ASSERT_TRUE(ProfileManager::isGUID(copyGuid));
  ASSERT_NE(saveGuid, copyGuid);

  // The recorder keeps only notes with these names, so the expected lists below hold nothing else.
  ShareNotificationRecorder recorder({SHShareUpdateProgress, SHShareCompletedSuccessfully,
                                      SHShareFailed, SHDeleteCompletedSuccessfully, SHDeleteFailed,
                                      SMBatchDeleteBegan, SMBatchDeleteEnded});
  // The copy's progress (one chunk for these small files), the end of the share, the outcome.
  const QStringList saved = {SHShareUpdateProgress, SHShareUpdateProgress,
                             SHShareCompletedSuccessfully};

  // Save: the PNG three times (the name is taken after the first), then the MP4.
  QList<CaptureInfo::Ptr> savedRecords;
  // The second and third PNG shares find the name taken and get "-1" and "-2"; the MP4 has its own
  // extension, so it takes the plain name.
  const QStringList expectedNames = {"Road_ test.png", "Road_ test-1.png", "Road_ test-2.png",
                                     "Road_ test.mp4"};
  for (const QString &name : expectedNames) {
    SCOPED_TRACE(qPrintable(name));
    const bool movie = name.endsWith(".mp4");
    auto capture = record(movie ? "capture.mp4" : "capture.png", saveGuid,
                          movie ? QSizeF(1280, 720) : QSizeF(320, 200));
    EXPECT_EQ(shareAndWait(capture, recorder), saved);
    const QString path = outFolder + "/" + name;
    // The saved path is both the capture's url and the clipboard text.
    EXPECT_EQ(capture->url(), path);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    EXPECT_EQ(readAll(path), readAll(capture->filePath()));
    EXPECT_TRUE(capture->isAlreadyShared());
    EXPECT_FALSE(capture->isSharedToInternet());
    EXPECT_EQ(capture->profileSpecificInfo(), QVariantMap({{"sharedPath", path}}));
    savedRecords.append(capture);
  }
  const auto notes = recorder.notifications();
  // notes[0] and notes[1] are the first PNG share's two progress notes. The first reports the
  // whole file, bytesSent equal to totalSize at 100 percent; the second reports 100 percent with
  // both sizes zero.
  const QVariantMap copying = notes[0].userInfo;
  const qint64 pngBytes = QFileInfo(captures + "/capture.png").size();
  EXPECT_FLOAT_EQ(copying.value("progress").toFloat(), 100.0f);
  EXPECT_EQ(copying.value("bytesSent").toLongLong(), pngBytes);
  EXPECT_EQ(copying.value("totalSize").toLongLong(), pngBytes);
  const QVariantMap done = notes[1].userInfo;
  EXPECT_FLOAT_EQ(done.value("progress").toFloat(), 100.0f);
  EXPECT_EQ(done.value("bytesSent").toLongLong(), 0);
  EXPECT_EQ(done.value("totalSize").toLongLong(), 0);
  EXPECT_EQ(test::profileOf(notes[2]), profiles->profileForGUID(saveGuid));

  // Copy: the PNG itself goes onto the clipboard; there is no link.
  auto copied = record("capture.png", copyGuid, QSizeF(320, 200));
  // Copy sends no progress notes, only the completion note.
  EXPECT_EQ(shareAndWait(copied, recorder), QStringList({SHShareCompletedSuccessfully}));
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), pngImage);
  EXPECT_TRUE(copied->url().isEmpty());
  EXPECT_TRUE(copied->isAlreadyShared());
  EXPECT_FALSE(copied->isSharedToInternet());
  EXPECT_TRUE(alerts.isEmpty());

  // One batch deletes every copy; the user turned one copy's name into a folder meanwhile, so
  // that delete fails and the tally says so.
  const QString blocked = savedRecords[1]->url();
  // Removing the second saved file and putting a folder with an entry at its path makes that one
  // delete fail.
  ASSERT_TRUE(QFile::remove(blocked));
  ASSERT_TRUE(QDir().mkpath(blocked + "/not empty"));
  QList<CaptureInfo::Ptr> batch = savedRecords;
  batch.append(copied);
  const std::size_t beforeDelete = recorder.count();
  manager->deleteCaptures(batch);
  // Waits for one note per capture plus the batch's begin and end notes: 5 + 2 = 7 after
  // beforeDelete.
  ASSERT_TRUE(recorder.waitForCount(beforeDelete + batch.size() + 2));

  const auto all = recorder.notifications();
  const std::vector<Notification> deletes(all.begin() + static_cast<long>(beforeDelete), all.end());
  ASSERT_EQ(deletes.front().name, QString(SMBatchDeleteBegan));
  ASSERT_EQ(deletes.back().name, QString(SMBatchDeleteEnded));
  // The begin note carries the whole batch, five captures.
  EXPECT_EQ(deletes.front().userInfo.value(ShareManager2::kCapturesSet).toList().size(),
            batch.size());

  // The tally the share monitor keeps for the batch alert.
  auto tally = BatchDeleteFailureInfo::batchDeleteFailureInfoWithTotalCount(static_cast<int>(
      deletes.front().userInfo.value(ShareManager2::kCapturesSet).toList().size()));
  QList<CaptureInfo::Ptr> deleted;
  // Skips the first and last notes, which are the batch's begin and end; the notes in between
  // arrive in batch order.
  for (std::size_t i = 1; i + 1 < deletes.size(); ++i) {
    const Notification &note = deletes[i];
    EXPECT_EQ(test::captureOf(note), batch[static_cast<qsizetype>(i - 1)]);
    if (note.name == SHDeleteFailed) {
      const QVariantMap error = test::errorOf(note);
      tally.addFailureItem(test::captureOf(note)->title(), error.value("errorTitle").toString(),
                           error.value("errorMessage").toString());
    } else {
      ASSERT_EQ(note.name, QString(SHDeleteCompletedSuccessfully));
      deleted.append(test::captureOf(note));
    }
  }
  // Five items, one failure, one kind of failure; only the blocked path fails.
  EXPECT_EQ(tally.numberOfTotalItemsInBatch(), 5);
  EXPECT_EQ(tally.numberOfFailedDeletes(), 1);
  EXPECT_EQ(tally.numberOfUniqueFailureTypes(), 1);
  ASSERT_EQ(tally.failedDeletes().size(), 1u);
  EXPECT_EQ(tally.failedDeletes()[0].longErrorMessage, "The capture could not be deleted");
  EXPECT_EQ(deleted,
            QList<CaptureInfo::Ptr>({savedRecords[0], savedRecords[2], savedRecords[3], copied}));

  // No files are left in outFolder, the folder at the blocked path stays, and the source captures
  // were never touched.
  EXPECT_EQ(QDir(outFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
  EXPECT_TRUE(QFileInfo(blocked).isDir());
  EXPECT_TRUE(QFile::exists(captures + "/capture.png"));
  EXPECT_TRUE(QFile::exists(captures + "/capture.mp4"));
}

}  // namespace
}  // namespace vesk
