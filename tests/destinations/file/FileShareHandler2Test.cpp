/*
 * Runs the file destination's share handler through the share harness against a temporary folder:
 * a share copies the capture's file into the profile's folder, or into a location returned by an
 * injected save prompt, records the copy's path on the capture and puts either that path or a
 * filled embed template on the clipboard. The tests cover how titles become file names, numbering
 * of taken names, a cancel part way through the copy, reuse of an earlier copy, folder and copy
 * failures, the prompt's choices, and delete. SetUp creates the "Shared" folder that most tests
 * save into; one test runs in a child process because the program's ending lasts for the process.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "destinations/file/FileProfile.h"
#include "destinations/file/FileShareHandler2.h"
#include "support/ProgramEnding.h"
#include "support/TableRows.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

using test::ShareOutcome;

class FileShareHandler2Test : public ::testing::Test {
 protected:
  // An assertion in SetUp stops the test if the folder cannot be made.
  void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder())); }

  QString folder() const { return harness.path("Shared"); }
  QString sourcePng() const { return harness.sourcePng(); }
  QString sourceMp4() const { return harness.sourceMp4(); }
  // Lists hidden and system entries too, sorted by name, so a partial copy or a dot file would
  // show up.
  QStringList folderEntries() const {
    return QDir(folder()).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }

  // Only the folder is set, so the prompt and the embed mode are off, as in a default profile.
  std::shared_ptr<FileProfile> saveProfile(const QString &path) {
    auto profile = std::make_shared<FileProfile>();
    profile->setFilePath(path);
    return profile;
  }

  static CaptureInfo::Ptr capture(const QString &title, const QString &source) {
    return test::ShareHandlerHarness::capture(title, source);
  }
  ShareOutcome share(ShareHandlerBase &handler, const CaptureInfo::Ptr &record,
                     const Profile::Ptr &profile) {
    return harness.share(handler, record, profile);
  }
  ShareOutcome remove(ShareHandlerBase &handler, const CaptureInfo::Ptr &record,
                      const Profile::Ptr &profile) {
    return harness.remove(handler, record, profile);
  }
  static QByteArray readAll(const QString &path) { return test::ShareHandlerHarness::readAll(path); }
  static void writeFile(const QString &path, const QByteArray &data) {
    ASSERT_TRUE(test::ShareHandlerHarness::writeFile(path, data)) << qPrintable(path);
  }

  test::ShareHandlerHarness harness;
  FileShareHandler2 fileHandler;
};

// Slashes, colons and control characters such as tab, newline and DEL each become "_", and a
// leading dot becomes "_"; other dots, trailing dots and non-ASCII letters stay. Traced:
// "../../etc/passwd" turns its first dot and both slashes into "_", giving "_._.._etc_passwd".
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
  // 300 é are 600 UTF-8 bytes; the name is cut to at most 200 bytes, and the lower bound of 199
  // allows a cut that ends on a whole character.
  const QString longTitle = QString(300, QChar(0x00e9));  // two UTF-8 bytes each
  const QString cut = fileHandler.validateAndCorrectFilename(longTitle);
  EXPECT_LE(cut.toUtf8().size(), 200);
  EXPECT_GE(cut.toUtf8().size(), 199);
}

// Three captures with the same title: the first takes the plain name and the next ones get "-1"
// and "-2" before the extension.
TEST_F(FileShareHandler2Test, SaveCopiesUnderUniqueNamesAndPutsThePathOnTheClipboard) {
  const auto profile = saveProfile(folder());
  QStringList paths;
  for (int i = 0; i < 3; ++i) {
    const auto record = capture("Meeting: notes", sourcePng());
    const ShareOutcome outcome = share(fileHandler, record, profile);
    ASSERT_TRUE(outcome.succeeded);
    paths.append(record->url());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), record->url());
    // The profile-specific info holds only the path of the copy.
    EXPECT_EQ(record->profileSpecificInfo(), QVariantMap({{"sharedPath", record->url()}}));
    EXPECT_TRUE(record->isAlreadyShared());
    // A local copy counts as shared, but not as shared to the Internet.
    EXPECT_FALSE(record->isSharedToInternet());
  }
  EXPECT_EQ(paths,
            QStringList({folder() + "/Meeting_ notes.png", folder() + "/Meeting_ notes-1.png",
                         folder() + "/Meeting_ notes-2.png"}));
  for (const QString &path : paths) EXPECT_EQ(readAll(path), readAll(sourcePng()));
  // Sorted by name, so "-1" and "-2" come before the plain name.
  EXPECT_EQ(folderEntries(),
            QStringList({"Meeting_ notes-1.png", "Meeting_ notes-2.png", "Meeting_ notes.png"}));
}

TEST_F(FileShareHandler2Test, AHostileTitleNeverLeavesTheFolder) {
  // The title is cleaned to "_._.._escaped", so the copy stays in the folder and neither the
  // harness folder nor its parent gets an "escaped.png".
  const auto record = capture("../../escaped", sourcePng());
  ASSERT_TRUE(share(fileHandler, record, saveProfile(folder())).succeeded);
  EXPECT_EQ(record->url(), folder() + "/_._.._escaped.png");
  EXPECT_FALSE(QFile::exists(harness.path("escaped.png")));
  EXPECT_FALSE(QFile::exists(QFileInfo(harness.folder()).absolutePath() + "/escaped.png"));
}

// A title that leaves no name, or one that starts with a dot, would give a hidden file that the
// user never finds: the copy gets a visible name instead.
TEST_F(FileShareHandler2Test, EmptyAndDotTitlesGiveVisibleFiles) {
  // Empty or blank titles fall back to the source file's base name, "source"; titles that start
  // with a dot get "_" in place of the dot.
  const struct {
    QString title;
    QString expectedName;
  } cases[] = {
      {"", "source.png"},
      {"   ", "source.png"},
      {".hidden", "_hidden.png"},
      {".", "_.png"},
  };
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(qPrintable(c.title));
    const auto record = capture(c.title, sourcePng());
    ASSERT_TRUE(share(fileHandler, record, saveProfile(folder())).succeeded);
    EXPECT_EQ(QFileInfo(record->url()).fileName(), c.expectedName);
    EXPECT_TRUE(QFile::exists(record->url()));
    // Removed so that the next row's "source.png" does not get a numbered name.
    QFile::remove(record->url());
  });
  // The save panel proposes the visible name too.
  FileShareHandler2::SaveLocationRequest asked;
  // The prompt records the request and returns no choice; only the proposed title is checked.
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
  ASSERT_TRUE(share(fileHandler, record, profile).succeeded);
  // Only the template's own placeholders are replaced: [filename] becomes the copy's name with the
  // title's brackets intact, and [width] becomes 640, the source PNG's width.
  EXPECT_EQ(record->url(), "<img src=\"a[width]b[height].png\" width=\"640\">");
  EXPECT_TRUE(QFile::exists(folder() + "/a[width]b[height].png"));
}

// A cancel from the upload window while a large capture is copied stops the copy at the next
// chunk, leaves nothing behind and reports the cancel, never a success.
TEST_F(FileShareHandler2Test, ACancelDuringTheCopyStopsItAndRemovesThePartialFile) {
  const QString large = harness.path("large.mov");
  // 5 << 20 is 5 MiB, 5242880 bytes.
  writeFile(large, QByteArray(5 << 20, 'v'));
  const auto record = capture("large", large);
  QGuiApplication::clipboard()->setText("before");
  const ShareOutcome outcome =
      harness.shareCancelledAt(fileHandler, record, saveProfile(folder()));
  ASSERT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::UploadCancelled);
  // One progress report, then the cancel.
  EXPECT_EQ(outcome.progress.size(), 1u);  // the copy stopped after its first chunk
  EXPECT_TRUE(folderEntries().isEmpty()) << qPrintable(folderEntries().join(", "));
  EXPECT_FALSE(record->isAlreadyShared());
  EXPECT_TRUE(record->url().isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

  // Uncancelled, the same copy reports its progress chunk by chunk and completes.
  const ShareOutcome done = share(fileHandler, record, saveProfile(folder()));
  ASSERT_TRUE(done.succeeded);
  EXPECT_EQ(readAll(record->url()), readAll(large));
  ASSERT_GE(done.progress.size(), 5u);
  // The fifth report already carries all 5 << 20 bytes and 100 percent.
  EXPECT_EQ(done.bytesSent[4], 5 << 20);
  EXPECT_FLOAT_EQ(done.progress[4], 100.0f);
}

// While the earlier copy exists, sharing the same record again reuses its path and makes no new
// file; once it is deleted, the copy is made again under the same name instead of "-1".
TEST_F(FileShareHandler2Test, SharingAgainReusesTheCopyWhileItExists) {
  const auto profile = saveProfile(folder());
  const auto record = capture("again", sourcePng());
  share(fileHandler, record, profile);
  const QString first = record->url();
  share(fileHandler, record, profile);
  EXPECT_EQ(record->url(), first);
  EXPECT_EQ(folderEntries(), QStringList({"again.png"}));

  ASSERT_TRUE(QFile::remove(first));  // the user deleted the copy
  ASSERT_TRUE(share(fileHandler, record, profile).succeeded);
  EXPECT_EQ(record->url(), first);
  EXPECT_EQ(readAll(first), readAll(sourcePng()));
}

// A missing folder and a plain file given as the folder fail with different messages; either error
// also carries the source file's path.
TEST_F(FileShareHandler2Test, FolderProblemsFailWithTheirMessages) {
  writeFile(harness.path("plain-file"), "x");
  const struct {
    QString folder;
    QString message;
  } cases[] = {
      {harness.path("missing"),
       "The specified directory could not be found. The capture is in your History."},
      {harness.path("plain-file"),
       "The specified location is not a folder.  Your capture was not shared but is in your "
       "History."},
  };
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(qPrintable(c.folder));
    const auto record = capture("x", sourcePng());
    const ShareOutcome outcome = share(fileHandler, record, saveProfile(c.folder));
    ASSERT_FALSE(outcome.succeeded);
    const QVariantMap error = outcome.error;
    EXPECT_EQ(error.value("errorTitle").toString(), "Error");
    EXPECT_EQ(error.value("errorMessage").toString(), c.message);
    EXPECT_EQ(error.value("filePath").toString(), sourcePng());
    EXPECT_FALSE(record->isAlreadyShared());
    EXPECT_TRUE(record->url().isEmpty());
  });
}

// The source file does not exist, so the copy fails: nothing is recorded on the capture, no
// partial file remains and the clipboard is untouched.
TEST_F(FileShareHandler2Test, AFailedCopyIsAFailureAndLeavesNoFileBehind) {
  const auto record = capture("gone", harness.path("deleted-meanwhile.png"));
  QGuiApplication::clipboard()->setText("before");
  const ShareOutcome outcome = share(fileHandler, record, saveProfile(folder()));
  ASSERT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.error.value("errorTitle").toString(), "Error");
  EXPECT_FALSE(outcome.error.value("errorMessage").toString().isEmpty());
  EXPECT_TRUE(record->url().isEmpty());
  EXPECT_TRUE(record->profileSpecificInfo().isEmpty());
  EXPECT_FALSE(record->isAlreadyShared());
  EXPECT_TRUE(folderEntries().isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

// The template follows the capture's kind: the image template for the PNG, filled with its 640 by
// 480 size, and the video template for the MP4. The clipboard gets the filled template while
// sharedPath keeps the real path.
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

// The prompt is offered the cleaned title, the extension and the source path; the file the user
// picks is replaced, unlike in the share without a prompt, where an existing file is never
// overwritten.
TEST_F(FileShareHandler2Test, ThePromptChoosesTheFolderAndNameAndMayReplace) {
  const QString chosenFolder = harness.path("Chosen");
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
  ASSERT_TRUE(share(handler, record, profile).succeeded);
  EXPECT_EQ(asked.fileTitle, "Title_ one");
  EXPECT_EQ(asked.fileExtension, "png");
  EXPECT_EQ(asked.filePath, sourcePng());
  EXPECT_EQ(record->url(), chosenFolder + "/picked.png");
  EXPECT_EQ(readAll(chosenFolder + "/picked.png"), readAll(sourcePng()));
}

TEST_F(FileShareHandler2Test, ThePromptNeverReplacesTheCaptureItself) {
  // The user picks the capture's own file (directly or through a link to its folder) and confirms
  // the replacement: the capture must survive.
  const QString linkedFolder = harness.path("Linked");
  // A symbolic link to the capture's folder, so the chosen path differs as text but reaches the
  // same file.
  ASSERT_TRUE(QFile::link(harness.folder(), linkedFolder));
  const QByteArray original = readAll(sourcePng());
  // Runs once with the folder itself and once through the link.
  test::forEachRow({harness.folder(), linkedFolder}, [&](const QString &chosenFolder) {
    FileShareHandler2 handler([&](const FileShareHandler2::SaveLocationRequest &) {
      return std::optional(FileShareHandler2::SaveLocationChoice{chosenFolder, "source.png"});
    });
    auto profile = saveProfile(folder());
    profile->setPromptForSaveLocation(true);
    const auto record = capture("source", sourcePng());
    const ShareOutcome outcome = share(handler, record, profile);
    ASSERT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.value("errorTitle").toString(), "Error");
    EXPECT_FALSE(record->isAlreadyShared());
    EXPECT_EQ(readAll(sourcePng()), original);
  });
}

TEST_F(FileShareHandler2Test, CancellingThePromptCopiesNothing) {
  FileShareHandler2 handler([](const FileShareHandler2::SaveLocationRequest &) {
    return std::optional<FileShareHandler2::SaveLocationChoice>();
  });
  auto profile = saveProfile(folder());
  profile->setPromptForSaveLocation(true);
  const auto record = capture("x", sourcePng());
  const ShareOutcome outcome = share(handler, record, profile);
  ASSERT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.error.value("errorTitle").toString(), "Error");
  EXPECT_EQ(outcome.error.value("errorMessage").toString(),
            "Your capture was not shared but is in your History.");
  EXPECT_TRUE(folderEntries().isEmpty());
}

// Once the program's ending has begun nobody answers the save panel: a share that would ask where
// to save shows none and ends as with its Cancel, copying nothing. In a child of its own: the
// ending lasts for the process.
TEST_F(FileShareHandler2Test, OnceTheProgramIsEndingNoSavePanelShows) {
  if (test::endingTestRanInChild()) return;
  // Records windows closed while the ending is under way.
  const test::EndingBegun windows;
  harness.onShareThread = true;
  auto profile = saveProfile(folder());
  profile->setPromptForSaveLocation(true);
  const ShareOutcome outcome = share(fileHandler, capture("x", sourcePng()), profile);
  // No window was closed, since no save panel was shown.
  EXPECT_EQ(windows.closed(), QStringList());
  ASSERT_FALSE(outcome.succeeded);
  // The reason is the same as for a Cancel in the save panel.
  EXPECT_EQ(outcome.shareError.reason, "savePanelCancelled");
  EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(FileShareHandler2Test, AnExistingFileIsNeverOverwritten) {
  // The earlier copy is gone; a file with the title's name exists and is left alone.
  auto record = capture("taken", sourcePng());
  record->setIsAlreadyShared(true);
  // The recorded copy does not exist, so it cannot be reused and a new copy is made; "taken.png"
  // already exists, so the new copy becomes "taken-1.png".
  record->setProfileSpecificInfo({{"sharedPath", folder() + "/elsewhere.png"}});  // no such file
  writeFile(folder() + "/taken.png", "keep me");
  const ShareOutcome outcome = share(fileHandler, record, saveProfile(folder()));
  ASSERT_TRUE(outcome.succeeded);
  EXPECT_EQ(record->url(), folder() + "/taken-1.png");
  EXPECT_EQ(readAll(folder() + "/taken.png"), "keep me");
}

// Delete removes the copy and never the source; deleting again once the copy is gone still
// succeeds.
TEST_F(FileShareHandler2Test, DeleteRemovesTheCopyOrSaysWhyNot) {
  const auto profile = saveProfile(folder());
  const auto record = capture("to delete", sourcePng());
  share(fileHandler, record, profile);
  ASSERT_TRUE(QFile::exists(record->url()));
  EXPECT_TRUE(remove(fileHandler, record, profile).succeeded);
  EXPECT_FALSE(QFile::exists(record->url()));
  EXPECT_TRUE(QFile::exists(sourcePng()));
  // Already gone: nothing left to do.
  EXPECT_TRUE(remove(fileHandler, record, profile).succeeded);

  const auto blocked = capture("blocked", sourcePng());
  ASSERT_TRUE(QDir().mkpath(folder() + "/blocked/inside"));
  // The recorded path is a folder with something inside, so the delete fails with its message.
  blocked->setProfileSpecificInfo({{"sharedPath", folder() + "/blocked"}});
  const ShareOutcome failed = remove(fileHandler, blocked, profile);
  ASSERT_FALSE(failed.succeeded);
  EXPECT_EQ(failed.error.value("errorTitle").toString(), "Error");
  EXPECT_EQ(failed.error.value("errorMessage").toString(),
            "The capture could not be deleted");

  const auto unknown = capture("never shared", sourcePng());
  const ShareOutcome noPath = remove(fileHandler, unknown, profile);
  ASSERT_FALSE(noPath.succeeded);
  // Without a recorded path the error has only a title and the source's path, and no message.
  EXPECT_EQ(noPath.error,
            QVariantMap({{"errorTitle", "Error"}, {"filePath", sourcePng()}}));
}

}  // namespace
}  // namespace vesk
