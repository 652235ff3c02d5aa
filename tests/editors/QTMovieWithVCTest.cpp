// The movie frame source: the picture for a time, forward and back, and a file that is no movie.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "editors/preview/QTMovieWithVC.h"

namespace vesk {
namespace {

TEST(QTMovieWithVC, AnswersThePictureShowingAtATime) {
  QTemporaryDir dir;
  // The ffmpeg command-line tool must be on the path; a non-zero exit fails the test before any
  // decoding.
  const QString movie = dir.filePath("two-colours.mp4");
  // One second of red, then one of blue, at 10 pictures a second.
  ASSERT_EQ(
      QProcess::execute(
          "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=1", "-f",
                     "lavfi", "-i", "color=c=blue:s=64x48:r=10:d=1", "-filter_complex",
                     "[0:v][1:v]concat=n=2:v=1[v]", "-map", "[v]", "-pix_fmt", "yuv420p", movie}),
      0);
  auto opened = QTMovieWithVC::initWithFile(movie);
  ASSERT_TRUE(opened) << qPrintable(opened.error().text);
  QTMovieWithVC &vc = *opened;
  EXPECT_EQ(vc.naturalSize(), QSize(64, 48));
  // Asks for the picture at a time and samples the centre pixel, (32, 24) of the 64 by 48 frame; a
  // missing frame records a failure and yields an invalid colour.
  const auto colourAt = [&](double seconds) {
    auto frame = vc.frameWithTimeStamp(seconds);
    EXPECT_TRUE(frame) << seconds;
    return frame ? frame->pixelColor(32, 24) : QColor();
  };
  // Loose thresholds, because yuv420p encoding does not give back exact pure red or blue.
  const auto reddish = [](QColor c) { return c.red() > 200 && c.blue() < 60; };
  const auto bluish = [](QColor c) { return c.blue() > 200 && c.red() < 60; };
  EXPECT_TRUE(reddish(colourAt(0.0)));
  EXPECT_TRUE(reddish(colourAt(0.55)));
  // 1.5 s falls in the second, blue second; 60 s is far past the two-second end.
  EXPECT_TRUE(bluish(colourAt(1.5)));
  EXPECT_TRUE(bluish(colourAt(60))) << "past the end: the last picture";
  // Asking for 0.2 s after 60 s checks that seeking backwards still gives the red picture.
  EXPECT_TRUE(reddish(colourAt(0.2))) << "an earlier time starts again";
}

TEST(QTMovieWithVC, AFileThatIsNoMovieIsAnError) {
  QTemporaryDir dir;
  QFile file(dir.filePath("not.mp4"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("no movie here");
  file.close();
  // Both a file of non-movie bytes and a path that does not exist must make initWithFile yield a
  // false result.
  EXPECT_FALSE(QTMovieWithVC::initWithFile(file.fileName()));
  EXPECT_FALSE(QTMovieWithVC::initWithFile(dir.filePath("missing.mp4")));
}

}  // namespace
}  // namespace vesk
