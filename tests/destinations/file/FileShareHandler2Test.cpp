#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "support/ShareNotificationRecorder.h"
#include "core/NotificationNames.h"
#include "destinations/file/FileProfile.h"
#include "destinations/file/FileShareHandler2.h"
#include "platform/NotificationCenter.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {
namespace {

using test::ShareNotificationRecorder;

const QStringList kOutcomes = {SHShareCompletedSuccessfully, SHShareFailed,
                               SHDeleteCompletedSuccessfully, SHDeleteFailed};

QByteArray readAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

class FileShareHandler2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(sourcePng()));
    writeFile(sourceMp4(), QByteArray("\0\0\0\x18"
                                      "ftypmp42",
                                      12));
  }

  QString folder() const { return dir.filePath("Shared"); }
  QString sourcePng() const { return dir.filePath("source.png"); }
  QString sourceMp4() const { return dir.filePath("source.mp4"); }
  QStringList folderEntries() const {
    return QDir(folder()).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }

  std::shared_ptr<FileProfile> saveProfile(const QString &path) {
    auto profile = std::make_shared<FileProfile>();
    profile->setFilePath(path);
    return profile;
  }

  CaptureInfo::Ptr capture(const QString &title, const QString &source) {
    auto record = CaptureInfo::create();
    record->setTitle(title);
    record->setFilePath(source);
    record->setSize(QSizeF(640, 480));
    return record;
  }

  // Shares on this thread and returns the one outcome.
  Notification share(ShareHandlerBase &handler, const CaptureInfo::Ptr &record,
                     const Profile::Ptr &profile) {
    ShareNotificationRecorder recorder(kOutcomes);
    handler.beginShare(record, profile);
    EXPECT_EQ(recorder.count(), 1u);
    return recorder.count() ? recorder.notifications()[0] : Notification{};
  }

  Notification remove(ShareHandlerBase &handler, const CaptureInfo::Ptr &record,
                      const Profile::Ptr &profile) {
    ShareNotificationRecorder recorder(kOutcomes);
    handler.runDelete(record, profile);
    EXPECT_EQ(recorder.count(), 1u);
    return recorder.count() ? recorder.notifications()[0] : Notification{};
  }

  QTemporaryDir dir;
  FileShareHandler2 fileHandler;
};

TEST_F(FileShareHandler2Test, TitlesBecomeOneSafeVisibleFileName) {
  const struct {
    QString title;
    QString expected;
  } cases[] = {
      {"Meeting: notes", "Meeting_ notes"},
      {"../../etc/passwd", "_._.._etc_passwd"},
      {"a/b:c", "a_b_c"},
      {QString("tab\there\nnew") + QChar(0x7f), "tab_here_new_"},
      {".", "_"},
      {"..", "_."},
      {".bashrc", "_bashrc"},
      {"a.b.", "a.b."},
      {"Ünïcödé ✓", "Ünïcödé ✓"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(fileHandler.validateAndCorrectFilename(c.title), c.expected) << qPrintable(c.title);
  const QString longTitle = QString(300, QChar(0x00e9));  // two UTF-8 bytes each
  const QString cut = fileHandler.validateAndCorrectFilename(longTitle);
  EXPECT_LE(cut.toUtf8().size(), 200);
  EXPECT_GE(cut.toUtf8().size(), 199);
}

TEST_F(FileShareHandler2Test, SaveCopiesUnderUniqueNamesAndPutsThePathOnTheClipboard) {
  const auto profile = saveProfile(folder());
  QStringList paths;
  for (int i = 0; i < 3; ++i) {
    const auto record = capture("Meeting: notes", sourcePng());
    const Notification outcome = share(fileHandler, record, profile);
    ASSERT_EQ(outcome.name, QString(SHShareCompletedSuccessfully));
    paths.append(record->url());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), record->url());
    EXPECT_EQ(record->profileSpecificInfo(), QVariantMap({{"sharedPath", record->url()}}));
    EXPECT_TRUE(record->isAlreadyShared());
    EXPECT_FALSE(record->isSharedToInternet());
  }
  EXPECT_EQ(paths,
            QStringList({folder() + "/Meeting_ notes.png", folder() + "/Meeting_ notes-1.png",
                         folder() + "/Meeting_ notes-2.png"}));
  for (const QString &path : paths) EXPECT_EQ(readAll(path), readAll(sourcePng()));
  EXPECT_EQ(folderEntries(),
            QStringList({"Meeting_ notes-1.png", "Meeting_ notes-2.png", "Meeting_ notes.png"}));
}

TEST_F(FileShareHandler2Test, AHostileTitleNeverLeavesTheFolder) {
  const auto record = capture("../../escaped", sourcePng());
  ASSERT_EQ(share(fileHandler, record, saveProfile(folder())).name,
            QString(SHShareCompletedSuccessfully));
  EXPECT_EQ(record->url(), folder() + "/_._.._escaped.png");
  EXPECT_FALSE(QFile::exists(dir.filePath("escaped.png")));
  EXPECT_FALSE(QFile::exists(QFileInfo(dir.path()).absolutePath() + "/escaped.png"));
}

// A title that leaves no name, or one that starts with a dot, would give a hidden file that the
// user never finds: the copy gets a visible name instead.
TEST_F(FileShareHandler2Test, EmptyAndDotTitlesGiveVisibleFiles) {
  const struct {
    QString title;
    QString expectedName;
  } cases[] = {
      {"", "source.png"},
      {"   ", "source.png"},
      {".hidden", "_hidden.png"},
      {".", "_.png"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(qPrintable(c.title));
    const auto record = capture(c.title, sourcePng());
    ASSERT_EQ(share(fileHandler, record, saveProfile(folder())).name,
              QString(SHShareCompletedSuccessfully));
    EXPECT_EQ(QFileInfo(record->url()).fileName(), c.expectedName);
    EXPECT_TRUE(QFile::exists(record->url()));
    QFile::remove(record->url());
  }
  // The save panel proposes the visible name too.
  FileShareHandler2::SaveLocationRequest asked;
  FileShareHandler2 prompting([&](const FileShareHandler2::SaveLocationRequest &request) {
    asked = request;
    return std::optional<FileShareHandler2::SaveLocationChoice>();
  });
  auto profile = saveProfile(folder());
  profile->setPromptForSaveLocation(true);
  share(prompting, capture("", sourcePng()), profile);
  EXPECT_EQ(asked.fileTitle, "source");
}

// The placeholders are those of the template only: a title holding "[width]" names the copy as
// it is, so the clipboard names the file that exists.
TEST_F(FileShareHandler2Test, PlaceholdersInsideTheTitleStayAsTheyAre) {
  auto profile = saveProfile(folder());
  profile->setIsEmbed(true);
  profile->setImageEmbedCode("<img src=\"[filename]\" width=\"[width]\">");
  const auto record = capture("a[width]b[height]", sourcePng());
  ASSERT_EQ(share(fileHandler, record, profile).name, QString(SHShareCompletedSuccessfully));
  EXPECT_EQ(record->url(), "<img src=\"a[width]b[height].png\" width=\"640\">");
  EXPECT_TRUE(QFile::exists(folder() + "/a[width]b[height].png"));
}

// A cancel from the upload window while a large capture is copied stops the copy at the next
// chunk, leaves nothing behind and reports the cancel, never a success.
TEST_F(FileShareHandler2Test, ACancelDuringTheCopyStopsItAndRemovesThePartialFile) {
  const QString large = dir.filePath("large.mov");
  writeFile(large, QByteArray(5 << 20, 'v'));
  const auto record = capture("large", large);
  QGuiApplication::clipboard()->setText("before");
  ShareNotificationRecorder progress({SHShareUpdateProgress});
  const auto token = NotificationCenter::defaultCenter().addObserver(
      SHShareUpdateProgress, [&](const Notification &) { fileHandler.cancelShare(); });
  const Notification outcome = share(fileHandler, record, saveProfile(folder()));
  NotificationCenter::defaultCenter().removeObserver(token);
  ASSERT_EQ(outcome.name, QString(SHShareFailed));
  EXPECT_EQ(test::shareErrorOf(outcome).kind, ShareError::Kind::UploadCancelled);
  EXPECT_EQ(progress.count(), 1u);   // the copy stopped after its first chunk
  EXPECT_TRUE(folderEntries().isEmpty()) << qPrintable(folderEntries().join(", "));
  EXPECT_FALSE(record->isAlreadyShared());
  EXPECT_TRUE(record->url().isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

  // Uncancelled, the same copy reports its progress chunk by chunk and completes.
  const Notification done = share(fileHandler, record, saveProfile(folder()));
  ASSERT_EQ(done.name, QString(SHShareCompletedSuccessfully));
  EXPECT_EQ(readAll(record->url()), readAll(large));
  const auto reports = progress.notifications();
  ASSERT_GE(reports.size(), 6u);
  EXPECT_EQ(reports[5].userInfo.value("bytesSent").toLongLong(), 5 << 20);
  EXPECT_FLOAT_EQ(reports[5].userInfo.value("progress").toFloat(), 100.0f);
}

TEST_F(FileShareHandler2Test, SharingAgainReusesTheCopyWhileItExists) {
  const auto profile = saveProfile(folder());
  const auto record = capture("again", sourcePng());
  share(fileHandler, record, profile);
  const QString first = record->url();
  share(fileHandler, record, profile);
  EXPECT_EQ(record->url(), first);
  EXPECT_EQ(folderEntries(), QStringList({"again.png"}));

  ASSERT_TRUE(QFile::remove(first));  // the user deleted the copy
  ASSERT_EQ(share(fileHandler, record, profile).name, QString(SHShareCompletedSuccessfully));
  EXPECT_EQ(record->url(), first);
  EXPECT_EQ(readAll(first), readAll(sourcePng()));
}

TEST_F(FileShareHandler2Test, FolderProblemsFailWithTheirMessages) {
  writeFile(dir.filePath("plain-file"), "x");
  const struct {
    QString folder;
    QString message;
  } cases[] = {
      {dir.filePath("missing"),
       "The specified directory could not be found. The capture is in your History."},
      {dir.filePath("plain-file"),
       "The specified location is not a folder.  Your capture was not shared but is in your "
       "History."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(qPrintable(c.folder));
    const auto record = capture("x", sourcePng());
    const Notification outcome = share(fileHandler, record, saveProfile(c.folder));
    ASSERT_EQ(outcome.name, QString(SHShareFailed));
    const QVariantMap error = test::errorOf(outcome);
    EXPECT_EQ(error.value("errorTitle").toString(), "Error");
    EXPECT_EQ(error.value("errorMessage").toString(), c.message);
    EXPECT_EQ(error.value("filePath").toString(), sourcePng());
    EXPECT_FALSE(record->isAlreadyShared());
    EXPECT_TRUE(record->url().isEmpty());
  }
}

TEST_F(FileShareHandler2Test, AFailedCopyIsAFailureAndLeavesNoFileBehind) {
  const auto record = capture("gone", dir.filePath("deleted-meanwhile.png"));
  QGuiApplication::clipboard()->setText("before");
  const Notification outcome = share(fileHandler, record, saveProfile(folder()));
  ASSERT_EQ(outcome.name, QString(SHShareFailed));
  EXPECT_EQ(test::errorOf(outcome).value("errorTitle").toString(), "Error");
  EXPECT_FALSE(test::errorOf(outcome).value("errorMessage").toString().isEmpty());
  EXPECT_TRUE(record->url().isEmpty());
  EXPECT_TRUE(record->profileSpecificInfo().isEmpty());
  EXPECT_FALSE(record->isAlreadyShared());
  EXPECT_TRUE(folderEntries().isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(FileShareHandler2Test, EmbedCodeFillsTheTemplateOfTheCaptureKind) {
  auto profile = saveProfile(folder());
  profile->setIsEmbed(true);
  profile->setImageEmbedCode(
      "<img src=\"[filename]\" width=\"[width]\" height=\"[height]\" alt=\"[filename]\">");
  profile->setVideoEmbedCode("<video src=\"[filename]\">");
  const auto image = capture("shot", sourcePng());
  share(fileHandler, image, profile);
  EXPECT_EQ(image->url(), "<img src=\"shot.png\" width=\"640\" height=\"480\" alt=\"shot.png\">");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), image->url());
  EXPECT_EQ(image->profileSpecificInfo().value("sharedPath").toString(), folder() + "/shot.png");

  const auto video = capture("movie", sourceMp4());
  share(fileHandler, video, profile);
  EXPECT_EQ(video->url(), "<video src=\"movie.mp4\">");
  EXPECT_EQ(readAll(folder() + "/movie.mp4"), readAll(sourceMp4()));
}

TEST_F(FileShareHandler2Test, ThePromptChoosesTheFolderAndNameAndMayReplace) {
  const QString chosenFolder = dir.filePath("Chosen");
  ASSERT_TRUE(QDir().mkpath(chosenFolder));
  writeFile(chosenFolder + "/picked.png", "old");
  FileShareHandler2::SaveLocationRequest asked;
  FileShareHandler2 handler([&](const FileShareHandler2::SaveLocationRequest &request) {
    asked = request;
    return std::optional(FileShareHandler2::SaveLocationChoice{chosenFolder, "picked.png"});
  });
  auto profile = saveProfile(folder());
  profile->setPromptForSaveLocation(true);
  const auto record = capture("Title: one", sourcePng());
  ASSERT_EQ(share(handler, record, profile).name, QString(SHShareCompletedSuccessfully));
  EXPECT_EQ(asked.fileTitle, "Title_ one");
  EXPECT_EQ(asked.fileExtension, "png");
  EXPECT_EQ(asked.filePath, sourcePng());
  EXPECT_EQ(record->url(), chosenFolder + "/picked.png");
  EXPECT_EQ(readAll(chosenFolder + "/picked.png"), readAll(sourcePng()));
}

TEST_F(FileShareHandler2Test, ThePromptNeverReplacesTheCaptureItself) {
  // The user picks the capture's own file (directly or through a link to its folder) and confirms
  // the replacement: the capture must survive.
  const QString linkedFolder = dir.filePath("Linked");
  ASSERT_TRUE(QFile::link(dir.path(), linkedFolder));
  const QByteArray original = readAll(sourcePng());
  for (const QString &chosenFolder : {dir.path(), linkedFolder}) {
    SCOPED_TRACE(qPrintable(chosenFolder));
    FileShareHandler2 handler([&](const FileShareHandler2::SaveLocationRequest &) {
      return std::optional(FileShareHandler2::SaveLocationChoice{chosenFolder, "source.png"});
    });
    auto profile = saveProfile(folder());
    profile->setPromptForSaveLocation(true);
    const auto record = capture("source", sourcePng());
    const Notification outcome = share(handler, record, profile);
    ASSERT_EQ(outcome.name, QString(SHShareFailed));
    EXPECT_EQ(test::errorOf(outcome).value("errorTitle").toString(), "Error");
    EXPECT_FALSE(record->isAlreadyShared());
    EXPECT_EQ(readAll(sourcePng()), original);
  }
}

TEST_F(FileShareHandler2Test, CancellingThePromptCopiesNothing) {
  FileShareHandler2 handler([](const FileShareHandler2::SaveLocationRequest &) {
    return std::optional<FileShareHandler2::SaveLocationChoice>();
  });
  auto profile = saveProfile(folder());
  profile->setPromptForSaveLocation(true);
  const auto record = capture("x", sourcePng());
  const Notification outcome = share(handler, record, profile);
  ASSERT_EQ(outcome.name, QString(SHShareFailed));
  EXPECT_EQ(test::errorOf(outcome).value("errorTitle").toString(), "Error");
  EXPECT_EQ(test::errorOf(outcome).value("errorMessage").toString(),
            "Your capture was not shared but is in your History.");
  EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(FileShareHandler2Test, AnExistingFileIsNeverOverwritten) {
  // The earlier copy is gone; a file with the title's name exists and is left alone.
  auto record = capture("taken", sourcePng());
  record->setIsAlreadyShared(true);
  record->setProfileSpecificInfo({{"sharedPath", folder() + "/elsewhere.png"}});  // no such file
  writeFile(folder() + "/taken.png", "keep me");
  const Notification outcome = share(fileHandler, record, saveProfile(folder()));
  ASSERT_EQ(outcome.name, QString(SHShareCompletedSuccessfully));
  EXPECT_EQ(record->url(), folder() + "/taken-1.png");
  EXPECT_EQ(readAll(folder() + "/taken.png"), "keep me");
}

TEST_F(FileShareHandler2Test, DeleteRemovesTheCopyOrSaysWhyNot) {
  const auto profile = saveProfile(folder());
  const auto record = capture("to delete", sourcePng());
  share(fileHandler, record, profile);
  ASSERT_TRUE(QFile::exists(record->url()));
  EXPECT_EQ(remove(fileHandler, record, profile).name, QString(SHDeleteCompletedSuccessfully));
  EXPECT_FALSE(QFile::exists(record->url()));
  EXPECT_TRUE(QFile::exists(sourcePng()));
  // Already gone: nothing left to do.
  EXPECT_EQ(remove(fileHandler, record, profile).name, QString(SHDeleteCompletedSuccessfully));

  const auto blocked = capture("blocked", sourcePng());
  ASSERT_TRUE(QDir().mkpath(folder() + "/blocked/inside"));
  blocked->setProfileSpecificInfo({{"sharedPath", folder() + "/blocked"}});
  const Notification failed = remove(fileHandler, blocked, profile);
  ASSERT_EQ(failed.name, QString(SHDeleteFailed));
  EXPECT_EQ(test::errorOf(failed).value("errorTitle").toString(), "Error");
  EXPECT_EQ(test::errorOf(failed).value("errorMessage").toString(),
            "The capture could not be deleted");

  const auto unknown = capture("never shared", sourcePng());
  const Notification noPath = remove(fileHandler, unknown, profile);
  ASSERT_EQ(noPath.name, QString(SHDeleteFailed));
  EXPECT_EQ(test::errorOf(noPath),
            QVariantMap({{"errorTitle", "Error"}, {"filePath", sourcePng()}}));
}

}  // namespace
}  // namespace vesk
