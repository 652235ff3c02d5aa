// A capture open in an image editor when the program ends, however it ends (a quit, a logout's
// SIGTERM or SIGHUP, a lost X server, kill -9), or with a compose sheet up over the editor: the
// next start adds it to the history as it was on disk and says so once, as it does for a recording
// cut the same way; with both kinds kept, the toast names both.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <csignal>

#include "SheetButtonRoad.h"
#include "support/MovieProbe.h"
#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::scaledMs;
using vesk::test::waitFor;

QByteArray contentsOf(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum class EditorEnd { Quit, Hangup, XServerKilled, KillNine };

struct EndingCase {
  const char *name;
  EditorEnd ending;
};

void PrintTo(const EndingCase &end, std::ostream *os) { *os << end.name; }

// What the tests below share: the ending itself, and the next start that keeps what was left.
template <typename Base>
class KeptAtTheNextStart : public Base {
 protected:
  static constexpr QSize kRoot{1280, 800};

  QStringList leftInNewCaptures() const {
    return QDir(this->newCaptures()).entryList(QDir::Files);
  }

  void end(EditorEnd ending) {
    switch (ending) {
      case EditorEnd::Quit:
        this->stopVesk();
        EXPECT_EQ(this->vesk.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(this->vesk.exitCode(), 0);
        break;
      case EditorEnd::Hangup:
        ::kill(pid_t(this->vesk.processId()), SIGHUP);
        ASSERT_TRUE(this->vesk.waitForFinished(scaledMs(15000)));
        EXPECT_EQ(this->vesk.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(this->vesk.exitCode(), 0);
        break;
      case EditorEnd::XServerKilled:
        this->killPrivateServer();
        ASSERT_TRUE(this->vesk.waitForFinished(scaledMs(30000))) << "the program did not end";
        EXPECT_EQ(this->vesk.exitStatus(), QProcess::NormalExit) << "ended by a signal";
        break;
      case EditorEnd::KillNine:
        this->killVesk();
        break;
    }
  }

  // The next start, on a display of its own: the toast `title` says what joined the history.
  void startAgainAndSeeKept(const QString &title, const QString &picture) {
    if (this->privateServer.state() != QProcess::NotRunning) this->killPrivateServer();
    this->startPrivateServer(kRoot);
    ASSERT_FALSE(this->HasFatalFailure());
    this->startVesk();
    ASSERT_FALSE(this->HasFatalFailure());
    ASSERT_EQ(this->atspi({"wait", title}), 0) << "the user is not told\n" << this->log().constData();
    const QRect toast = this->steadyWindowFrame(title);
    ASSERT_FALSE(toast.isEmpty()) << "no toast window";
    this->keepScreenshot(toast.adjusted(-60, -60, 60, 60), picture);
    EXPECT_TRUE(leftInNewCaptures().isEmpty()) << leftInNewCaptures().join(", ").toStdString();
  }
};

class EditorEnding : public KeptAtTheNextStart<vesk::test::VeskDriver>,
                     public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EditorEnding, TheCaptureOpenInTheEditorJoinsTheHistoryAtTheNextStart) {
  const EndingCase &ending = GetParam();
  startPrivateServer(kRoot);
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return captures().size() == 1; }));
  const QString left = QDir(newCaptures()).filePath(captures().front());
  ASSERT_TRUE(waitFor([&] { return !QImage(left).isNull(); }));
  const QByteArray capture = contentsOf(left);

  end(ending.ending);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(leftInNewCaptures(), QStringList{QFileInfo(left).fileName()});

  startAgainAndSeeKept("Image Kept", QStringLiteral("ImageKept-%1.png").arg(ending.name));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(
      shownTexts("An image left unshared when Vesk last ended is now in your History.").size(), 1);
  const QString item = historyDir() + "/00000001/00000001.png";
  EXPECT_EQ(contentsOf(item), capture) << "the history's capture is not the one left";
  // Fitted to the thumbnail's 500 x 375, as any image item's.
  EXPECT_EQ(QImage(historyDir() + "/00000001/00000001.tmb").size(), QSize(500, 312));
  EXPECT_EQ(log().count("added to the history"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EditorEnding,
    ::testing::Values(EndingCase{"Quit", EditorEnd::Quit}, EndingCase{"Hangup", EditorEnd::Hangup},
                      EndingCase{"XServerKilled", EditorEnd::XServerKilled},
                      EndingCase{"KillNine", EditorEnd::KillNine}),
    [](const ::testing::TestParamInfo<EndingCase> &info) { return std::string(info.param.name); });

// An image and a recording left by one kill: one toast names both.
class KeptTogether : public KeptAtTheNextStart<vesk::test::VeskDriver> {};

TEST_F(KeptTogether, AnImageAndARecordingAreNamedInOneToast) {
  if (QProcess::execute("pactl", {"info"}) != 0) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  startPrivateServer(kRoot);
  ASSERT_FALSE(HasFatalFailure());
  writePrefs({{"LaunchCount", 0}, {"PrefFormat", 1}});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  startRecording({300, 200, 320, 240});
  ASSERT_FALSE(HasFatalFailure());
  // A second of movie, so that what the kill leaves plays.
  ASSERT_TRUE(waitFor(
      [&] {
        const QStringList partial = QDir(newCaptures()).entryList({"*.partial"}, QDir::Files);
        if (partial.size() != 1) return false;
        const auto movie = vesk::test::probeMovie(QDir(newCaptures()).filePath(partial.front()));
        return movie && movie->stream("video") && movie->stream("video")->end >= 1.0;
      },
      30000))
      << leftInNewCaptures().join(", ").toStdString();
  end(EditorEnd::KillNine);

  startAgainAndSeeKept("Captures Kept", "CapturesKept-both.png");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(
      shownTexts(
          "An image and a recording left unshared when Vesk last ended are now in your History.")
          .size(),
      1);
  EXPECT_EQ(log().count("added to the history"), 2);
}

// A compose sheet up over the editor when the program quits: the capture the sheet was about is
// kept like any other left in an editor.
class SheetEnding : public KeptAtTheNextStart<vesk::test::SheetButtonRoad> {};

TEST_F(SheetEnding, TheCaptureUnderAnOpenTweetSheetJoinsTheHistoryAtTheNextStart) {
  startPrivateServer(kRoot);
  ASSERT_FALSE(HasFatalFailure());
  startWithTwitterButton();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor("Twitter");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Twitter"}), 0);
  ASSERT_EQ(atspi({"wait", "Tweet Text"}), 0) << log().constData();
  ASSERT_EQ(captures().size(), 1);
  const QByteArray capture = contentsOf(QDir(newCaptures()).filePath(captures().front()));

  end(EditorEnd::Quit);
  ASSERT_FALSE(HasFatalFailure());
  startAgainAndSeeKept("Image Kept", "ImageKept-TweetSheet.png");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(contentsOf(historyDir() + "/00000001/00000001.png"), capture);
}

}  // namespace
