// A recording the user never stopped: its X server killed under it (a logout, a crashed server),
// kill -9, a quit. The program ends in order where it can and says why, what was recorded plays,
// and the next start adds the movie to the history and says so once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/MovieProbe.h"
#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;

enum class Ending { XServerKilled, KillNine, Quit };

struct EndCase {
  const char *name;
  Ending ending;
  qint64 format;          // the stored "PrefFormat": 1 SWF, 2 MPEG-4
  const char *extension;  // of the movie kept
};

void PrintTo(const EndCase &end, std::ostream *os) { *os << end.name; }

class RecordingEnd : public vesk::test::VeskDriver, public ::testing::WithParamInterface<EndCase> {
 protected:
  static constexpr QRect kSelection = kCaptureSelection;
  static constexpr QSize kRoot{1280, 800};

  static bool soundServer() { return QProcess::execute("pactl", {"info"}) == 0; }
  QStringList leftInNewCaptures() const { return QDir(newCaptures()).entryList(QDir::Files); }

  // The movie under way once it holds a second: a fragment of an MPEG-4 recording is out.
  QString waitForASecondRecorded() {
    QString partial;
    const bool recorded = waitFor(
        [&] {
          const QStringList names = QDir(newCaptures()).entryList({"*.partial"}, QDir::Files);
          if (names.size() != 1) return false;
          partial = QDir(newCaptures()).filePath(names.front());
          const auto movie = vesk::test::probeMovie(partial);
          return movie && movie->stream("video") && movie->stream("video")->end >= 1.0;
        },
        30000);
    EXPECT_TRUE(recorded) << leftInNewCaptures().join(", ").toStdString();
    return partial;
  }

  static void expectPlays(const QString &path, double atLeastSeconds) {
    const auto movie = vesk::test::probeMovie(path);
    ASSERT_TRUE(movie.has_value()) << path.toStdString() << ": " << movie.error().toStdString();
    const auto video = movie->stream("video");
    ASSERT_TRUE(video.has_value()) << path.toStdString();
    EXPECT_EQ(QSize(video->width, video->height), kSelection.size());
    EXPECT_GE(video->end, atLeastSeconds) << path.toStdString();
    EXPECT_TRUE(movie->stream("audio").has_value()) << path.toStdString();
    // Every packet whole: a kill cuts what was being written, which the keeping drops.
    const auto decoded = vesk::test::decodesWhole(path);
    EXPECT_TRUE(decoded.has_value()) << decoded.error().toStdString();
  }
};

TEST_P(RecordingEnd, TheMoviePlaysAndTheNextStartAddsItToTheHistoryOnce) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  const EndCase &end = GetParam();
  startPrivateServer(kRoot);
  ASSERT_FALSE(HasFatalFailure());
  writePrefs({{"LaunchCount", 0}, {"PrefFormat", end.format}});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  startRecording(kSelection);
  ASSERT_FALSE(HasFatalFailure());
  const QString partial = waitForASecondRecorded();
  ASSERT_FALSE(partial.isEmpty());
  const QString movie = partial.chopped(int(qstrlen(".partial")));
  ASSERT_TRUE(movie.endsWith(end.extension)) << movie.toStdString();

  switch (end.ending) {
    case Ending::XServerKilled:
      killPrivateServer();
      ASSERT_TRUE(vesk.waitForFinished(vesk::test::scaledMs(30000))) << "the program did not end";
      EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit) << "ended by a signal";
      EXPECT_EQ(vesk.exitCode(), 1);
      EXPECT_TRUE(log().contains("The connection to the X server was lost")) << log().constData();
      EXPECT_TRUE(log().contains("Vesk ended after losing the connection to the X server"));
      break;
    case Ending::KillNine:
      killVesk();
      break;
    case Ending::Quit:
      stopVesk();
      EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(vesk.exitCode(), 0);
      break;
  }
  if (end.ending != Ending::KillNine) {
    // Finished as far as it went, under its own name.
    EXPECT_TRUE(log().contains("the movie is kept as " + movie.toUtf8())) << log().constData();
    EXPECT_EQ(leftInNewCaptures(), QStringList{QFileInfo(movie).fileName()});
    expectPlays(movie, 1.0);
  }

  // The next start, on a display of its own.
  if (privateServer.state() != QProcess::NotRunning) killPrivateServer();
  startPrivateServer(kRoot);
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(logged("added to the history")) << log().constData();
  const QString item = historyDir() + "/00000001/00000001." + end.extension;
  expectPlays(item, 1.0);
  EXPECT_TRUE(leftInNewCaptures().isEmpty()) << leftInNewCaptures().join(", ").toStdString();
  ASSERT_EQ(atspi({"wait", "Recording Kept"}), 0) << "the user is not told";
  const QRect toast = steadyWindowFrame("Recording Kept");
  ASSERT_FALSE(toast.isEmpty()) << "no toast window";
  keepScreenshot(toast.adjusted(-60, -60, 60, 60),
                 QStringLiteral("RecordingKept-%1.png").arg(QString::fromLatin1(end.name)));
  EXPECT_EQ(log().count("added to the history"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RecordingEnd,
    ::testing::Values(EndCase{"XServerKilledDuringSWF", Ending::XServerKilled, 1, "swf"},
                      EndCase{"XServerKilledDuringMPEG4", Ending::XServerKilled, 2, "mov"},
                      EndCase{"KillNineDuringSWF", Ending::KillNine, 1, "swf"},
                      EndCase{"KillNineDuringMPEG4", Ending::KillNine, 2, "mov"},
                      EndCase{"QuitDuringSWF", Ending::Quit, 1, "swf"}),
    [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

}  // namespace
