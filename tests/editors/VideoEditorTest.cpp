// The video preview: poster until Play, frames advancing through both movie formats, sound
// reaching PulseAudio, the editor frame with only the share buttons that take the movie's kind,
// the Save button handing the movie over, and the recording-limit sheet with its links.
#include "EditorFixture.h"

#include "editors/preview/MovieDecoder.h"
#include "editors/preview/MoviePlayer.h"
#include "editors/preview/RecordingLimitSheet.h"
#include "editors/preview/VideoEditorController.h"
#include "editors/preview/VideoPlayerView.h"
#include "editors/share/ShareControlController.h"
#include "platform/DesktopOpener.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "widgets/VeskButton.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QUrlQuery>
#include <functional>

namespace vesk {
namespace {

// A 2-second movie of a test picture with a 440 Hz tone, made by the ffmpeg tool.
QString makeMovie(const QString &path, const QString &format) {
  // At 10 frames per second for 2 seconds the movie has 20 pictures, which the decoder test
  // counts.
  QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10",
                   "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "2"};
  // The mp4 row uses H.264 with AAC and the other row uses flashsv with MP3 at 44100 Hz, so both
  // decoder paths get exercised.
  if (format == "mp4") args << "-c:v" << "libx264" << "-pix_fmt" << "yuv420p" << "-c:a" << "aac";
  else args << "-c:v" << "flashsv" << "-c:a" << "libmp3lame" << "-ar" << "44100";
  args << path;
  // Gives an empty string when ffmpeg fails, and callers test for that.
  return QProcess::execute("ffmpeg", args) == 0 ? path : QString();
}

// A zero exit from pactl info means a sound server answered, and the playback test skips without
// one.
bool soundServer() { return QProcess::execute("pactl", {"info"}) == 0; }

// With VESK_SCREENSHOT_DIR set, the editor window and its share row as they stand on screen.
void shoot(VideoEditorController &editor, const QString &name) {
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  // Without the variable nothing is grabbed, so ordinary runs write no files.
  if (folder.isEmpty()) return;
  QWidget *window = editor.window();
  QWidget *row = editor.shareControl()->window();
  // The area covers both windows plus a 10-pixel margin on every side, and each grab is drawn at
  // its offset from that area's corner.
  const QRect area = window->geometry().united(row->geometry()).adjusted(-10, -10, 10, 10);
  QImage shot(area.size(), QImage::Format_RGB32);
  shot.fill(QColor(58, 110, 165));
  QPainter painter(&shot);
  painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
  painter.drawPixmap(row->geometry().topLeft() - area.topLeft(), row->grab());
  // Painting is ended before the image is saved.
  painter.end();
  shot.save(QDir(folder).filePath(name));
}

class VideoPreview : public test::EditorFixture {
 protected:
  std::unique_ptr<VideoEditorController> video;
  void TearDown() override {
    // The controller is built with a pointer to the fixture's delegate, so it is destroyed before
    // the fixture tears down.
    video.reset();
    EditorFixture::TearDown();
  }
  CaptureInfo::Ptr movieCapture(const QString &format) {
    const QString path = makeMovie(home.file("movie." + format), format);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void.
    EXPECT_FALSE(path.isEmpty()) << "ffmpeg could not make the test movie";
    auto capture = CaptureInfo::create();
    capture->setFilePath(path);
    capture->setSize(QSizeF(320, 240));
    QImage poster(320, 240, QImage::Format_RGB32);
    // A magenta poster cannot be mistaken for a frame of the test picture, so later checks use it
    // to tell poster from movie.
    poster.fill(Qt::magenta);
    capture->setThumbNail(poster);
    return capture;
  }
};

TEST_F(VideoPreview, DecoderReadsPicturesAndSoundOfBothFormats) {
  test::forEachRow({"mp4", "swf"}, [&](const QString format) {
    const QString path = makeMovie(home.file("decode." + format), format);
    ASSERT_FALSE(path.isEmpty());
    auto pictures = MovieDecoder::open(path, MovieDecoder::Stream::Video);
    ASSERT_TRUE(pictures) << pictures.error().text.toStdString();
    int frames = 0;
    double last = -1;
    // Reading stops either when next gives a false value or when the value it gives is empty.
    while (auto piece = pictures->next()) {
      if (!*piece) break;
      EXPECT_EQ((*piece)->picture.size(), QSize(320, 240));
      // Timestamps must rise strictly from one frame to the next; last starts at -1 so the first
      // frame at 0 passes.
      EXPECT_GT((*piece)->seconds, last);
      last = (*piece)->seconds;
      ++frames;
    }
    EXPECT_EQ(frames, 20);
    auto sound = MovieDecoder::open(path, MovieDecoder::Stream::Audio);
    ASSERT_TRUE(sound) << sound.error().text.toStdString();
    qsizetype bytes = 0;
    while (auto piece = sound->next()) {
      if (!*piece) break;
      bytes += (*piece)->sound.size();
    }
    // Each sample of 16-bit stereo is 4 bytes, so 2 seconds at 44100 Hz is about 352800 bytes; 0.1
    // s of slack is allowed.
    EXPECT_NEAR(double(bytes) / (44100 * 4), 2.0, 0.1) << "two seconds of 16-bit stereo";
  });
  const auto missing = MovieDecoder::open(home.file("missing.mp4"), MovieDecoder::Stream::Video);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, EditorError::Kind::Unreadable);
  // The fixture's capture is an image, so asking it for audio must fail with NoStream rather than
  // Unreadable.
  const auto silent = MovieDecoder::open(capturePath, MovieDecoder::Stream::Audio);
  ASSERT_FALSE(silent) << "a PNG has no sound";
  EXPECT_EQ(silent.error().kind, EditorError::Kind::NoStream) << silent.error().text.toStdString();
}

TEST_F(VideoPreview, PosterUntilPlayThenFramesAdvanceAndSoundReachesPulseAudio) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  test::forEachRow({"mp4", "swf"}, [&](const QString format) {
    video = VideoEditorController::initWithCapture(movieCapture(format), QPointF(60, 60),
                                                   VideoEditorController::Truncated::No, &delegate);
    ASSERT_TRUE(vesk::test::waitUntil([&] { return video->window()->isVisible(); }));
    VideoPlayerView &view = *video->playerView();
    EXPECT_EQ(video->window()->objectName(), "VideoEditor");
    EXPECT_EQ(video->editorView(), &view);
    EXPECT_TRUE(view.showsPoster());
    EXPECT_EQ(view.currentPicture().pixelColor(5, 5), QColor(Qt::magenta));
    EXPECT_EQ(view.playButton()->accessibleName(), "Play");
    EXPECT_TRUE(view.playButton()->isVisible());
    if (format == "mp4") shoot(*video, "VideoEditor-poster.png");
    // At 10 frames per second, 300 ms would show about three frames if playback had started early.
    vesk::test::pauseFor(300);  // time enough for frames, of which none may come before Play
    EXPECT_EQ(view.player().framesShown(), 0) << "nothing plays before Play";

    QSignalSpy finished(&view.player(), &MoviePlayer::finished);
    view.playButton()->click();
    EXPECT_FALSE(view.playButton()->isVisible());
    // The sound stream is looked for as long as the movie plays: a slow build may open it after
    // the first pictures.
    bool heard = false;
    // Once the sink input called Movie preview has been seen, pactl is not run again; the until
    // condition is still polled each time.
    const auto listenFor = [&](const std::function<bool()> &until, int ms) {
      return vesk::test::waitUntil(
          [&] {
            if (!heard) {
              QProcess pactl;
              pactl.start("pactl", {"list", "sink-inputs"});
              pactl.waitForFinished(2000);
              heard = pactl.readAllStandardOutput().contains("Movie preview");
            }
            return until();
          },
          ms);
    };
    // Five frames within 5 seconds shows playback has begun.
    ASSERT_TRUE(listenFor([&] { return view.player().framesShown() >= 5; }, 5000));
    EXPECT_FALSE(view.showsPoster());
    if (format == "mp4") shoot(*video, "VideoEditor-playing.png");
    EXPECT_NE(view.currentPicture().pixelColor(5, 5), QColor(Qt::magenta));
    // The finished signal needs up to 6 seconds for a 2-second movie.
    ASSERT_TRUE(listenFor([&] { return finished.count() > 0; }, 6000));
    EXPECT_TRUE(heard) << "the movie's sound stream reached the sound server";
    // Between 18 and 20 frames allows a few to be dropped but not extra ones.
    EXPECT_GE(view.player().framesShown(), 18) << "pictures of the whole movie";
    EXPECT_LE(view.player().framesShown(), 20);
    EXPECT_TRUE(view.playButton()->isVisible()) << "Play comes back at the end";
    // Each row destroys its controller so the next format starts with a fresh one.
    video.reset();
  });
}

TEST_F(VideoPreview, ThePictureOpensInThePreviewWindowNeverAsAWindowOfItsOwn) {
  const test::WindowsShown shown;
  video = VideoEditorController::initWithCapture(movieCapture("mp4"), QPointF(60, 60),
                                                 VideoEditorController::Truncated::No, &delegate);
  ASSERT_TRUE(vesk::test::waitUntil([&] { return video->window()->isVisible(); }));
  EXPECT_TRUE(video->playerView()->isVisible());
  EXPECT_EQ(video->playerView()->window(), video->window());
  // The player view must sit inside the editor window and must never have been shown as a
  // top-level window of its own.
  EXPECT_FALSE(shown.contains(video->playerView()));
}

TEST_F(VideoPreview, ClickOnThePlayingPictureStopsItAndClosingStopsTheWorkers) {
  video = VideoEditorController::initWithCapture(movieCapture("mp4"), QPointF(60, 60),
                                                 VideoEditorController::Truncated::No, &delegate);
  VideoPlayerView &view = *video->playerView();
  view.play();
  ASSERT_TRUE(vesk::test::waitUntil([&] { return view.player().framesShown() >= 2; }, 4000));
  // A click on the picture while it plays stops playback.
  QTest::mouseClick(&view, Qt::LeftButton);
  EXPECT_FALSE(view.player().isPlaying());
  const int shown = view.player().framesShown();
  // Nothing new may be counted over 300 ms once playback has stopped.
  vesk::test::pauseFor(300);  // time enough for frames, of which none may come once stopped
  EXPECT_EQ(view.player().framesShown(), shown);
  view.play();
  // The controller is destroyed during playback, and its workers end with it.
  video.reset();   // while playing: the workers end with the editor
}

TEST_F(VideoPreview, OnlyButtonsForTheMoviesKindAndSaveHandsTheMovieOver) {
  auto capture = movieCapture("mp4");
  video = VideoEditorController::initWithCapture(capture, QPointF(60, 60), VideoEditorController::Truncated::No,
                                                 &delegate);
  EXPECT_EQ(video->kindsEditorSupports(), FileTypes::MPEG4);
  EXPECT_EQ(video->fileType(), "mp4");
  QStringList names;
  VeskButton *save = nullptr;
  // Hidden buttons are skipped, so only the share actions offered for this movie's kind are
  // gathered.
  for (VeskButton *button : video->shareControl()->dynamicButtonView()->findChildren<VeskButton *>()) {
    if (button->isHidden()) continue;
    names << button->accessibleName();
    if (button->accessibleName() == "Save") save = button;
  }
  EXPECT_FALSE(names.contains("Copy")) << "copying takes pictures only";
  ASSERT_NE(save, nullptr) << names.join(", ").toStdString();
  save->click();
  ASSERT_TRUE(vesk::test::waitUntil([&] { return !delegate.shares.empty(); }, 3000));
  ASSERT_EQ(delegate.shares.size(), 1u);
  // Save reaches the delegate as one share under the save profile and carries the same movie file,
  // which still exists afterwards.
  EXPECT_EQ(delegate.shares[0].profileGUID, saveGuid);
  EXPECT_EQ(delegate.shares[0].capture->filePath(), capture->filePath());
  EXPECT_TRUE(QFileInfo::exists(capture->filePath()));
}

// Escape or Ctrl+W in the preview of a new recording asks first, since its Cancel deletes the
// movie; the answer that says so hands it back to the controller as not shared.
TEST_F(VideoPreview, EscapeOrCtrlWAsksBeforeThePreviewDeletesItsRecording) {
  // One row per way of closing the window, each with its key and modifiers.
  const struct {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } closes[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier}, {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};
  test::forEachRow(closes, [&](const auto &close) {
    // The delegate is shared across rows, so its list is cleared before each one.
    delegate.done.clear();
    auto capture = movieCapture("mp4");
    video = VideoEditorController::initWithCapture(capture, QPointF(60, 60), VideoEditorController::Truncated::No,
                                                   &delegate);
    ASSERT_TRUE(vesk::test::waitUntilExposed(*video->window()));
    video->window()->activateWindow();
    // The key is only sent once the editor window is active, so it reaches that window and not
    // some other one.
    ASSERT_TRUE(vesk::test::waitUntil([&] { return QApplication::activeWindow() == video->window(); }, 2000));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : video->window(), close.key,
                    close.modifiers);
    QMessageBox *question = nullptr;
    ASSERT_TRUE(vesk::test::waitUntil([&] {
      question = video->window()->findChild<QMessageBox *>("DiscardQuestion");
      return question && question->isVisible();
    }, 3000)) << "no question";
    EXPECT_EQ(question->windowTitle(), "Delete Recording");
    // Until the question is answered, nothing has been handed back.
    EXPECT_TRUE(delegate.done.isEmpty());
    // Only the destructive answer is clicked, and the controller then returns the path as done
    // without sharing it.
    for (QAbstractButton *button : question->buttons())
      if (question->buttonRole(button) == QMessageBox::DestructiveRole) button->click();
    ASSERT_TRUE(vesk::test::waitUntil([&] { return !delegate.done.isEmpty(); }, 3000));
    EXPECT_EQ(delegate.done, QStringList{capture->filePath()});
    EXPECT_TRUE(delegate.shares.empty());
    video.reset();
  });
}

TEST_F(VideoPreview, TruncatedRecordingShowsTheLimitSheetOnceWithItsLinks) {
  std::vector<QUrl> opened;
  DesktopOpener::setStandIn([&](const QUrl &url) {
    opened.push_back(url);
    return true;
  });
  video = VideoEditorController::initWithCapture(movieCapture("swf"), QPointF(60, 60),
                                                 VideoEditorController::Truncated::Yes, &delegate);
  EXPECT_EQ(video->kindsEditorSupports(), FileTypes::SWF);
  // Over the preview once it shows.
  ASSERT_TRUE(vesk::test::waitUntil([&] { return video->recordingLimitSheet() != nullptr; }));
  RecordingLimitSheet *sheet = video->recordingLimitSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  ASSERT_EQ(sheet->links().size(), 3);
  QStringList tags;
  for (QLabel *link : sheet->links()) {
    opened.clear();
    // Every link is triggered with the same href, yet each one must open exactly one URL whose
    // target query item identifies that link.
    Q_EMIT link->linkActivated("#");
    ASSERT_EQ(opened.size(), 1u);
    tags << QUrlQuery(opened[0]).queryItemValue("target");
  }
  EXPECT_EQ(tags, (QStringList{"m_vidPreview_limitReached_tips", "m_vidPreview_limitReached_framix",
                               "m_vidPreview_limitReached_movara"}));
  opened.clear();
  // Text that is not one of the sheet's links returns false and opens nothing.
  EXPECT_FALSE(sheet->hyperlinkTextFieldWasClicked("not a link of the sheet"));
  EXPECT_TRUE(opened.empty());
  sheet->accept();
  // Once accepted, asking for the sheet again shows nothing.
  video->showRecordLimitSheet();
  EXPECT_FALSE(video->recordingLimitSheet() && video->recordingLimitSheet()->isVisible()) << "shown once";
  DesktopOpener::setStandIn(nullptr);
}

TEST_F(VideoPreview, PosterIsTheHistorysThumbnailBesideTheMovie) {
  const QString movie = makeMovie(home.file("history.swf"), "swf");
  ASSERT_FALSE(movie.isEmpty());
  QImage record(10, 10, QImage::Format_RGB32);
  record.fill(Qt::blue);
  // With no thumbnail file next to the movie, the poster is the history record's image.
  EXPECT_EQ(VideoEditorController::posterForMovie(movie, record).pixelColor(1, 1), QColor(Qt::blue));
  // With neither a thumbnail file nor an image, the poster is the movie's first frame at 320 by
  // 240.
  EXPECT_EQ(VideoEditorController::posterForMovie(movie, QImage()).size(), QSize(320, 240)) << "the first frame";
  QImage beside(8, 8, QImage::Format_RGB32);
  beside.fill(Qt::green);
  ASSERT_TRUE(beside.save(home.file("history.tmb"), "PNG"));
  // A thumbnail file with the movie's base name takes precedence over the record's image.
  EXPECT_EQ(VideoEditorController::posterForMovie(movie, record).pixelColor(1, 1), QColor(Qt::green));
  auto capture = CaptureInfo::create();
  capture->setFilePath(movie);
  capture->setSize(QSizeF(320, 240));
  video = VideoEditorController::initWithCaptureFromBin(capture, &delegate);
  EXPECT_TRUE(video->isFromHistory());
  EXPECT_EQ(video->playerView()->currentPicture().pixelColor(1, 1), QColor(Qt::green));
  video->close();
  // Closing the editor leaves the thumbnail file in place.
  EXPECT_TRUE(QFileInfo::exists(home.file("history.tmb"))) << "the history's thumbnail stays";
}

}  // namespace
}  // namespace vesk
