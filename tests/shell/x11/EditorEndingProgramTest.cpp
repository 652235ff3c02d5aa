// A capture open in an image editor when the program ends, however it ends (a quit, a logout's
// SIGTERM or SIGHUP, a lost X server, kill -9), or with a compose sheet up over the editor: the
// next start adds it to the history as it was on disk, under the title typed for it where the
// program could keep it, and says so once, as it does for a recording cut the same way; with both
// kinds kept, the toast names both; a start killed while it adds them leaves them to be named by
// the next.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <csignal>

#include "SheetButtonRoad.h"
#include "platform/PropertyList.h"
#include "support/MovieProbe.h"
#include "support/Wait.h"
#include "support/history/HistoryFiles.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::scaledMs;
using vesk::test::waitFor;

QByteArray contentsOf(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The title of a history item, as its record holds it.
QString titleOfItem(const QString &infoPath) {
  const auto info = vesk::PropertyList::readFile(infoPath);
  return info ? info->toMap().value("name").toString() : QString();
}

// Typed into the editor's title field before the program ends.
const QString kTypedTitle = QStringLiteral("Harbour at dusk");

enum class EditorEnd { Quit, Hangup, XServerKilled, KillNine };

struct EndingCase {
  const char *name;
  EditorEnd ending;
  bool keepsTypedTitle;  // kill -9 leaves the title only the editor held to the capture's date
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
    // The start adds every capture kept before it tells: many, on a loaded machine, take a while.
    ASSERT_EQ(this->atspi({"wait", title, "90"}), 0) << "the user is not told\n" << this->log().constData();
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
  ASSERT_EQ(atspi({"set", "Title", kTypedTitle}), 0);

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
  const QString title = titleOfItem(historyDir() + "/00000001/00000001.info2");
  if (ending.keepsTypedTitle)
    EXPECT_EQ(title, kTypedTitle);
  else
    EXPECT_FALSE(title.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EditorEnding,
    ::testing::Values(EndingCase{"Quit", EditorEnd::Quit, true},
                      EndingCase{"Hangup", EditorEnd::Hangup, true},
                      EndingCase{"XServerKilled", EditorEnd::XServerKilled, true},
                      EndingCase{"KillNine", EditorEnd::KillNine, false}),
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

// A compose sheet up over the editor when the program quits or is killed: the capture the sheet
// was about is kept like any other left in an editor, under the title typed for it.
class SheetEnding : public KeptAtTheNextStart<vesk::test::SheetButtonRoad>,
                    public ::testing::WithParamInterface<EndingCase> {};

TEST_P(SheetEnding, TheCaptureUnderAnOpenTweetSheetJoinsTheHistoryAtTheNextStart) {
  startPrivateServer(kRoot);
  ASSERT_FALSE(HasFatalFailure());
  startWithTwitterButton();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor("Twitter");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"set", "Title", kTypedTitle}), 0);
  ASSERT_EQ(atspi({"press", "Twitter"}), 0);
  ASSERT_EQ(atspi({"wait", "Tweet Text"}), 0) << log().constData();
  ASSERT_EQ(captures().size(), 1);
  const QByteArray capture = contentsOf(QDir(newCaptures()).filePath(captures().front()));

  end(GetParam().ending);
  ASSERT_FALSE(HasFatalFailure());
  startAgainAndSeeKept("Image Kept",
                       QStringLiteral("ImageKept-TweetSheet%1.png").arg(GetParam().name));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(contentsOf(historyDir() + "/00000001/00000001.png"), capture);
  EXPECT_EQ(titleOfItem(historyDir() + "/00000001/00000001.info2"), kTypedTitle);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SheetEnding,
    ::testing::Values(EndingCase{"Quit", EditorEnd::Quit, true},
                      EndingCase{"KillNine", EditorEnd::KillNine, true}),
    [](const ::testing::TestParamInfo<EndingCase> &info) { return std::string(info.param.name); });

// A start killed while it adds what an earlier run left, before it could say so: the next start
// names every capture kept, also those already added.
class KeptUnsaid : public KeptAtTheNextStart<vesk::test::VeskDriver> {};

TEST_F(KeptUnsaid, TheNextStartNamesWhatAKilledStartAdded) {
  // Enough for their adds to outlast the kill that follows the first, also where a loaded
  // machine lets the test look at the log seldom: the adds slow down with it.
  constexpr int kImages = 400;
  ASSERT_TRUE(QDir().mkpath(newCaptures()));
  for (int i = 0; i < kImages; ++i) {
    ASSERT_TRUE(vesk::test::HistoryFiles::writePng(
        QDir(newCaptures()).filePath(QStringLiteral("temp_%1.png").arg(1000 + i)), QSize(64, 40),
        qRgb(20 + i % 200, 90, 160)));
  }
  ASSERT_TRUE(vesk::test::HistoryFiles::waitUntilWrittenFilesAreOlder(home.path()));
  startPrivateServer(kRoot);
  ASSERT_FALSE(HasFatalFailure());
  writePrefs({{"LaunchCount", 0}});
  ASSERT_FALSE(HasFatalFailure());
  // Not startVesk(): the adds begin before the program answers over AT-SPI.
  launch(vesk);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return log().contains("of an earlier run is added to the history"); },
                      60000))
      << log().constData();
  killVesk();
  const qsizetype added = log().count("of an earlier run is added to the history");
  ASSERT_LT(leftInNewCaptures().size(), kImages) << "nothing was added";
  // The toast comes once every capture is added: with some still waiting, none was shown.
  ASSERT_GT(leftInNewCaptures().size(), 0)
      << "the kill came after all " << added << " adds, too late to tell";

  startAgainAndSeeKept("Images Kept", "ImagesKept-afterAKilledStart.png");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(shownTexts(QStringLiteral("%1 images left unshared when Vesk last ended are now in "
                                      "your History.")
                           .arg(kImages))
                .size(),
            1)
      << log().constData();
  EXPECT_EQ(QDir(historyDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), kImages);
}

}  // namespace
