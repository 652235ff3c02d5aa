// The application controller's road for recordings without a display: the video preview opened on
// a recording as the capture control reports it, truncated, cancelled or without a movie.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "ControllerRoadFixture.h"
#include "editors/preview/VideoEditorController.h"
#include "support/TableRows.h"
#include "support/history/HistoryFiles.h"

namespace vesk {
namespace {

using test::ControllerRoadTest;

// How the capture control reports a recording that ended.
CaptureResult recordingEnded(const QRectF &rect, const QString &path, bool truncated, bool kept) {
  // The parameters take truncated before kept, while the designated initializers name kept before
  // truncated, so a call such as (rect, path, false, true) means not truncated and kept; the last
  // argument is what the cases at the end of this file pass as the recording's success.
  return {.kind = CaptureResult::Kind::Video, .rect = rect, .file = path, .kept = kept, .truncated = truncated};
}

// A recording as the capture control leaves it in "New Captures".
QString recordedMovie(Bin &bin, QSize size = {160, 120}) {
  // The path is handed out by the bin, so the movie lands where a finished recording is left;
  // EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
  // void.
  auto path = bin.tempVideoFilepath("mp4");
  EXPECT_TRUE(path.has_value());
  // With no path the helper returns an empty string, and the caller's own checks then fail.
  if (!path) return {};
  // Anything already at the path is removed first, so the file afterwards holds only the movie
  // written below.
  QFile::remove(*path);
  EXPECT_TRUE(test::HistoryFiles::writeMovie(*path, size));
  return *path;
}

TEST_F(ControllerRoadTest, AGoodRecordingOpensThePreviewAndReachesTheHistoryByTheSameRoad) {
  const QString path = recordedMovie(bin());
  controller->capture().captureFinished(recordingEnded(QRectF(40, 60, 160, 120), path, false, true));
  ASSERT_EQ(controller->editors().clippingEditors().size(), 1u);
  // The editors list holds base-class controllers, so the cast comes back null when any other kind
  // of editor opened.
  auto *preview = dynamic_cast<VideoEditorController *>(controller->editors().clippingEditors().back().get());
  ASSERT_NE(preview, nullptr) << "a movie opens in the video preview";
  EXPECT_EQ(preview->filepath(), path);
  EXPECT_EQ(preview->captureInfo()->size(), QSizeF(160, 120));
  EXPECT_EQ(preview->recordingLimitSheet(), nullptr) << "not truncated";
  EXPECT_TRUE(controller->editorsAreOpen());

  preview->titleField()->setText("Movie");
  shareAndWait(preview, saveGuid, "Save");
  EXPECT_EQ(toastTitle(), "Capture Saved");
  EXPECT_FALSE(controller->editorsAreOpen());
  // The history keeps the movie as item 1's "mov" file, although the recording was written with an
  // mp4 extension.
  EXPECT_TRUE(QFile::exists(item(1, "mov")));
  EXPECT_TRUE(QFile::exists(item(1, "tmb")));
  EXPECT_FALSE(QFile::exists(path)) << "moved into the history";
  // The title typed into the preview becomes the saved file's name: "Movie" gives Movie.mov in the
  // Save folder.
  EXPECT_EQ(saved(), QStringList{"Movie.mov"});
  EXPECT_EQ(info(1).value("isOnline"), QVariant(true));

  // Reopened from the history, it is the preview again, on the item's own file.
  controller->history().openBinVideoInEditor(bin().binItems().front()->captureInfo());
  ASSERT_EQ(controller->editors().clippingEditors().size(), 1u);
  auto *again = dynamic_cast<VideoEditorController *>(controller->editors().clippingEditors().back().get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->filepath(), item(1, "mov"));
  // Cancelling a history movie closes the preview but keeps the file, unlike cancelling a new
  // recording in the test below.
  again->cancelShareClicked();
  EXPECT_FALSE(controller->editorsAreOpen());
  EXPECT_TRUE(QFile::exists(item(1, "mov"))) << "a history movie stays with its item";
}

// A history recording that becomes a new item (retitled, or shared with another button than its
// own) takes the item's movie into its new file: the new item and what the share saved hold it.
TEST_F(ControllerRoadTest, AHistoryRecordingSharedAsANewItemHoldsItsMovie) {
  const QString path = recordedMovie(bin());
  // The bytes are read before the first share, so every later file can be compared with the
  // recording itself.
  const QByteArray movie = test::HistoryFiles::readAll(path);
  ASSERT_FALSE(movie.isEmpty());
  controller->capture().captureFinished(recordingEnded(QRectF(40, 60, 160, 120), path, false, true));
  ASSERT_EQ(controller->editors().clippingEditors().size(), 1u);
  ClippingEditorController *preview = controller->editors().clippingEditors().back().get();
  preview->titleField()->setText("Movie");
  shareAndWait(preview, saveGuid, "Save");
  ASSERT_EQ(toastTitle(), "Capture Saved");
  ASSERT_EQ(bin().binItems().size(), 1u);
  const CaptureInfo::Ptr first = bin().binItems().front()->captureInfo();

  // A second folder with its own Save button gives a button other than the one the item was first
  // shared with.
  const QString elsewhere = home.file("Elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const QString otherGuid = saveButtonTo(elsewhere);

  // Each row opens the first item again and shares it as a new item: the first row becomes item 2
  // and the second row item 3, since items are numbered in the order they are added.
  const struct {
    const char *what;
    QString title;  // typed into the reopened preview
    QString guid;   // of the button pressed
    QString savedAs;
    int item;       // the new item's number
  } cases[] = {
      {"retitled, saved again with its own button", "Movie again", saveGuid,
       out + "/Movie again.mov", 2},
      {"shared with another button", "Movie", otherGuid, elsewhere + "/Movie.mov", 3},
  };
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(c.what);
    // Every row reopens the first item, not the newest one, so both rows start from the same
    // record and movie.
    controller->history().openBinVideoInEditor(first);
    ASSERT_EQ(controller->editors().clippingEditors().size(), 1u);
    ClippingEditorController *again = controller->editors().clippingEditors().back().get();
    again->titleField()->setText(c.title);
    shareAndWait(again, c.guid, "Save");
    // Failure toasts are joined into the message so that a failed share shows its reason.
    EXPECT_EQ(toastTitle(), "Capture Saved") << presenter.failureToasts.join("; ").toStdString();
    EXPECT_EQ(test::HistoryFiles::readAll(item(c.item, "mov")), movie) << "the new item's movie";
    EXPECT_EQ(test::HistoryFiles::readAll(c.savedAs), movie) << "the saved file";
    // The first item must keep its own movie, which means the bytes were copied into the new item
    // and not moved out of item 1.
    EXPECT_EQ(test::HistoryFiles::readAll(item(1, "mov")), movie) << "the first item's movie";
  });
}

// A history recording whose movie has gone is a missing capture whichever button is pressed: the
// preview ends saying so, and nothing is saved or added.
TEST_F(ControllerRoadTest, AHistoryRecordingWhoseMovieHasGoneIsMissingWithEveryButton) {
  const QString path = recordedMovie(bin());
  // A copy kept outside the history lets each row put the item's movie back before it is removed
  // again.
  const QString kept = home.file("kept-movie");
  ASSERT_TRUE(QFile::copy(path, kept));
  controller->capture().captureFinished(recordingEnded(QRectF(40, 60, 160, 120), path, false, true));
  ASSERT_EQ(controller->editors().clippingEditors().size(), 1u);
  shareAndWait(controller->editors().clippingEditors().back().get(), saveGuid, "Save");
  ASSERT_EQ(toastTitle(), "Capture Saved");
  const CaptureInfo::Ptr record = bin().binItems().front()->captureInfo();
  const QString elsewhere = home.file("Elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const QString otherGuid = saveButtonTo(elsewhere);

  const struct {
    const char *name;
    QString guid;
  } buttons[] = {{"its own button", saveGuid}, {"another button", otherGuid}};
  test::forEachRow(buttons, [&](const auto &button) {
    QFile::remove(record->filePath());
    ASSERT_TRUE(QFile::copy(kept, record->filePath()));
    controller->history().openBinVideoInEditor(record);
    ASSERT_EQ(controller->editors().clippingEditors().size(), 1u);
    ClippingEditorController *preview = controller->editors().clippingEditors().back().get();
    // The movie is removed between opening and sharing, so the missing file is found at share time
    // whichever button is pressed.
    ASSERT_TRUE(QFile::remove(record->filePath()));
    shareAndWait(preview, button.guid, "Save");
    EXPECT_EQ(toastTitle(), "Missing Capture");
    EXPECT_FALSE(controller->editorsAreOpen());
    EXPECT_EQ(bin().binItems().size(), 1u);
    // Still one saved file: the copy from the first share, with nothing added by either row.
    EXPECT_EQ(saved().size(), 1);
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::Files).isEmpty());
  });
}

TEST_F(ControllerRoadTest, ATruncatedRecordingSaysSoInThePreview) {
  controller->capture().captureFinished(recordingEnded(QRectF(0, 0, 160, 120), recordedMovie(bin()), true, true));
  ASSERT_EQ(controller->editors().clippingEditors().size(), 1u);
  auto *preview = dynamic_cast<VideoEditorController *>(controller->editors().clippingEditors().back().get());
  ASSERT_NE(preview, nullptr);
  // The limit sheet appears after the preview opens, so the test waits for it instead of checking
  // at once.
  EXPECT_TRUE(waitUntil([&] { return preview->recordingLimitSheet() != nullptr; }));
}

TEST_F(ControllerRoadTest, CancellingThePreviewOfARecordingDeletesTheMovie) {
  const QString path = recordedMovie(bin());
  controller->capture().captureFinished(recordingEnded(QRectF(0, 0, 160, 120), path, false, true));
  ASSERT_EQ(controller->editors().clippingEditors().size(), 1u);
  // A new recording that is cancelled must take its movie with it and add no history item.
  controller->editors().clippingEditors().back()->cancelShareClicked();
  EXPECT_FALSE(controller->editorsAreOpen());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(bin().binItems().empty());
}

TEST_F(ControllerRoadTest, ARecordingThatEndedWithoutAMovieOpensNothing) {
  // writeMovie false removes the movie before the capture control reports; success becomes the
  // kept argument of recordingEnded.
  const struct {
    const char *what;
    bool writeMovie;
    bool success;
    bool alerted;
  } cases[] = {
      {"cancelled or redone", true, false, false},
      {"failed, the recording said why", false, false, false},
      {"reported good but left no movie", false, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    presenter.alerts.clear();
    const QString path = recordedMovie(bin());
    // Without the movie, a report of success is the only case expected to raise an alert: one
    // alert for the third row, none for the others.
    if (!c.writeMovie) QFile::remove(path);
    controller->capture().captureFinished(recordingEnded(QRectF(0, 0, 160, 120), path, false, c.success));
    EXPECT_FALSE(controller->editorsAreOpen());
    // In every row the recording's path is gone afterwards, including the rows where a movie was
    // written and then not kept.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(presenter.alerts.size(), c.alerted ? 1 : 0) << presenter.alerts.join("; ").toStdString();
  }
  // After all three rows, no file is left in the captures root.
  EXPECT_TRUE(QDir(bin().capturesRootPath()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace vesk
