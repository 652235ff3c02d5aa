// A recording the user never stopped: its X server killed under it (a logout, a crashed server),
// kill -9, a quit, a disk that filled up under it; and one whose disk fails the flush or the
// rename at its end.
// The program ends in order where it can and says why, what was recorded plays, and the next start
// adds the movie to the history and says so once.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "support/MovieProbe.h"
#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;

class RecordingProgram : public vesk::test::VeskDriver {
 protected:
  static constexpr QRect kSelection = kCaptureSelection;
  static constexpr QSize kRoot{1280, 800};

  static bool soundServer() { return QProcess::execute("pactl", {"info"}) == 0; }
  // `path` as the running program sees it (its capture folder may be mounted for it alone).
  QString programView(const QString &path) const {
    return seenThroughProgram ? QStringLiteral("/proc/%1/root%2").arg(vesk.processId()).arg(path) : path;
  }
  QStringList leftInNewCaptures() const {
    return QDir(programView(newCaptures())).entryList(QDir::Files);
  }

  // The movie under way once it holds `seconds`; the path the program writes it to.
  QString waitForRecorded(double seconds) {
    QString partial;
    const bool recorded = waitFor(
        [&] {
          const QStringList names =
              QDir(programView(newCaptures())).entryList({"*.partial"}, QDir::Files);
          if (names.size() != 1) return false;
          partial = QDir(newCaptures()).filePath(names.front());
          const auto movie = vesk::test::probeMovie(programView(partial));
          return movie && movie->stream("video") && movie->stream("video")->end >= seconds;
        },
        30000);
    EXPECT_TRUE(recorded) << leftInNewCaptures().join(", ").toStdString();
    return partial;
  }

  // Starts the program on a display of its own (through `launchWrapper` when set), recording in
  // `format` (the stored "PrefFormat": 1 SWF, 2 MPEG-4); returns once the recording runs, with
  // when its movie's clock started (just before the program logs it). An invalid time after a
  // failure.
  QDateTime startRecordingProgram(qint64 format) {
    startPrivateServer(kRoot);
    if (HasFatalFailure()) return {};
    writePrefs({{"LaunchCount", 0}, {"PrefFormat", format}});
    startVesk();
    if (HasFatalFailure()) return {};
    startRecording(kSelection);
    if (HasFatalFailure()) return {};
    return loggedAt("CC started video capture");
  }

  // The next start, on a display of its own.
  void startAgain() {
    if (privateServer.state() != QProcess::NotRunning) killPrivateServer();
    startPrivateServer(kRoot);
    ASSERT_FALSE(HasFatalFailure());
    startVesk();
  }

  // When the program logged its first line holding `text` (an invalid time when it did not).
  QDateTime loggedAt(const QByteArray &text) const {
    for (const QByteArray &line : log().split('\n'))
      if (line.contains(text))
        return QDateTime::fromString(QString::fromLatin1(line.left(23)), "yyyy-MM-dd HH:mm:ss.zzz");
    return {};
  }

  // The movie's picture runs from `atLeastSeconds` (to `atMostSeconds`), with sound, every packet
  // whole: a kill or a full disk cuts what was being written, which the keeping drops.
  static void expectPlays(const QString &path, double atLeastSeconds, double atMostSeconds = 1e9) {
    const auto movie = vesk::test::probeMovie(path);
    ASSERT_TRUE(movie.has_value()) << path.toStdString() << ": " << movie.error().toStdString();
    const auto video = movie->stream("video");
    ASSERT_TRUE(video.has_value()) << path.toStdString();
    EXPECT_EQ(QSize(video->width, video->height), kSelection.size());
    EXPECT_GE(video->end, atLeastSeconds) << path.toStdString();
    EXPECT_LE(video->end, atMostSeconds) << path.toStdString();
    EXPECT_TRUE(movie->stream("audio").has_value()) << path.toStdString();
    const auto decoded = vesk::test::decodesWhole(path);
    EXPECT_TRUE(decoded.has_value()) << decoded.error().toStdString();
  }

  // Set once the program's capture folder is a file system of its own, in its own mount namespace.
  bool seenThroughProgram = false;
};

enum class Ending { XServerKilled, KillNine, Quit };

struct EndCase {
  const char *name;
  Ending ending;
  qint64 format;          // the stored "PrefFormat": 1 SWF, 2 MPEG-4
  const char *extension;  // of the movie kept
};

void PrintTo(const EndCase &end, std::ostream *os) { *os << end.name; }

class RecordingEnd : public RecordingProgram, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RecordingEnd, TheMoviePlaysAndTheNextStartAddsItToTheHistoryOnce) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  const EndCase &end = GetParam();
  ASSERT_TRUE(startRecordingProgram(end.format).isValid()) << log().constData();
  // A fragment of an MPEG-4 recording is out.
  const QString partial = waitForRecorded(1.0);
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

  startAgain();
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

struct KillCase {
  const char *name;
  int afterMs;       // of recording
  bool keepsAMovie;  // else nothing reached the movie yet
};

void PrintTo(const KillCase &kill, std::ostream *os) { *os << kill.name; }

class RecordingKill : public RecordingProgram, public ::testing::WithParamInterface<KillCase> {};

// kill -9 during an MPEG-4 recording loses at most about its last second, from its first second on;
// the next start says what it removed where nothing was written yet.
TEST_P(RecordingKill, AnMPEG4RecordingLosesAtMostAboutItsLastSecond) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  const QDateTime started = startRecordingProgram(2);
  ASSERT_TRUE(started.isValid()) << log().constData();
  // The recording lasts so long.
  vesk::test::pauseFor(int(std::max<qint64>(0, GetParam().afterMs - started.msecsTo(QDateTime::currentDateTime()))));
  killVesk();
  const double recorded = double(started.msecsTo(QDateTime::currentDateTime())) / 1000.0;

  startAgain();
  ASSERT_FALSE(HasFatalFailure());
  if (!GetParam().keepsAMovie) {
    ASSERT_TRUE(logged("Removed the interrupted recording")) << log().constData();
    EXPECT_TRUE(log().contains("nothing was written to it"));
    EXPECT_TRUE(leftInNewCaptures().isEmpty()) << leftInNewCaptures().join(", ").toStdString();
    return;
  }
  ASSERT_TRUE(logged("added to the history")) << log().constData();
  const QString item = historyDir() + "/00000001/00000001.mov";
  expectPlays(item, recorded - 1.0, recorded);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, RecordingKill,
    ::testing::Values(KillCase{"BeforeItsFirstFragment", 200, false},
                      KillCase{"AfterASecond", 1200, true}, KillCase{"Later", 3700, true}),
    [](const ::testing::TestParamInfo<KillCase> &info) { return std::string(info.param.name); });

struct DiskCase {
  const char *name;
  qint64 format;      // the stored "PrefFormat": 1 SWF, 2 MPEG-4
  const char *kept;   // the movie's extension when the disk is full
  // The user's file-size limit stops the movie instead of a disk that fills.
  bool fileSizeLimit = false;
};

void PrintTo(const DiskCase &disk, std::ostream *os) { *os << disk.name; }

class RecordingDiskFull : public RecordingProgram, public ::testing::WithParamInterface<DiskCase> {
 protected:
  // The capture folder on a file system of its own, for the program alone: a tmpfs with room for
  // 1 GB, so the low-disk stop lets the recording run, which fillCaptureFolder() then fills to the
  // brim. False when this system gives a test no mount namespace of its own.
  bool captureFolderOfItsOwn() {
    if (::geteuid() != 0) return false;
    QDir().mkpath(newCaptures());
    launchWrapper = QStringList{"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                "mount -t tmpfs -o size=1g,mode=0700 tmpfs \"$1\" && exec \"$2\"",
                                "sh", newCaptures()};
    QProcess probe;
    probe.start(launchWrapper.front(), launchWrapper.mid(1) << "/bin/true");
    return probe.waitForFinished(vesk::test::scaledMs(20000)) &&
           probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
  }
  // As another program filling the disk would: what the movie uses now is all there is. The
  // program is held still while the size is read and set, so the movie cannot grow in between:
  // room left over would let the recording reach the low-disk stop first, which ends it whole
  // rather than cut short. When the movie stopped growing; invalid when the folder was not filled.
  QDateTime fillCaptureFolder() {
    const pid_t program = pid_t(vesk.processId());
    if (::kill(program, SIGSTOP) != 0) return {};
    const QDateTime held = QDateTime::currentDateTime();
    const QString brim = "used=$(df -k --output=used \"$1\" | tail -n 1 | tr -d ' ') && "
                         "mount -o remount,size=${used}k \"$1\"";
    const bool filled = QProcess::execute("nsenter", {"--target", QString::number(program),
                                                      "--mount", "--", "sh", "-c", brim, "sh",
                                                      newCaptures()}) == 0;
    ::kill(program, SIGCONT);
    return filled ? held : QDateTime();
  }
};

// A disk that fills up during a recording: what was written up to then goes to the preview as a
// recording of its own (an MPEG-4 recording as the QuickTime movie it was written as, when its
// conversion finds no room either), and the user is told it was cut short and why.
TEST_P(RecordingDiskFull, WhatWasWrittenGoesToThePreviewAndTheUserIsToldItWasCutShort) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  const DiskCase &disk = GetParam();
  seenThroughProgram = !disk.fileSizeLimit && captureFolderOfItsOwn();
  // A file-size limit of 256 KiB (a user's `ulimit -f`, with SIGXFSZ at its default action, as a
  // shell leaves it), and the stand-in for the full disk without a mount namespace: a write past it
  // fails with EFBIG, not ENOSPC, once the movie reaches it after some seconds.
  if (!seenThroughProgram) launchWrapper = QStringList{"prlimit", "--fsize=262144"};
  const QDateTime started = startRecordingProgram(disk.format);
  ASSERT_TRUE(started.isValid()) << log().constData();
  ASSERT_FALSE(waitForRecorded(2.0).isEmpty());
  double recordedAtFill = 0;
  if (seenThroughProgram) {
    const QDateTime filled = fillCaptureFolder();
    ASSERT_TRUE(filled.isValid()) << "the capture folder could not be filled";
    recordedAtFill = double(started.msecsTo(filled)) / 1000.0;
  }

  ASSERT_EQ(atspi({"wait", "Recording Cut Short", "30"}), 0) << log().constData();
  QByteArray listing;
  ASSERT_EQ(atspi({"list"}, &listing), 0);
  EXPECT_TRUE(listing.contains("Your recording was cut short: ")) << listing.constData();
  EXPECT_TRUE(listing.contains(seenThroughProgram ? "No space left on device" : "File too large"));
  EXPECT_TRUE(listing.contains("What was recorded up to then is kept."));
  keepScreenshot(windowFrame("Recording Cut Short").adjusted(-20, -20, 20, 20),
                 QStringLiteral("RecordingCutShort-%1.png").arg(QString::fromLatin1(disk.name)));

  ASSERT_EQ(atspi({"wait", "Play", "30"}), 0) << "no preview";
  const auto handedOn = QRegularExpression(R"re(videoCaptureFinishedWithRect:"([^"]+)" \(goodRecording\))re")
                            .match(QString::fromUtf8(log()));
  ASSERT_TRUE(handedOn.hasMatch()) << log().constData();
  const QString movie = handedOn.captured(1);
  if (seenThroughProgram) {
    EXPECT_TRUE(movie.endsWith(disk.kept)) << movie.toStdString();
    EXPECT_EQ(leftInNewCaptures(), QStringList{QFileInfo(movie).fileName()});
    // All that was recorded up to the fill, less at most about its last second.
    expectPlays(programView(movie), recordedAtFill - 1.0, recordedAtFill + 0.5);
  } else {
    expectPlays(programView(movie), 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Disks, RecordingDiskFull,
    ::testing::Values(DiskCase{"SWF", 1, "swf"}, DiskCase{"MPEG4", 2, "mov"},
                      DiskCase{"FileSizeLimit", 1, "swf", true}),
    [](const ::testing::TestParamInfo<DiskCase> &info) { return std::string(info.param.name); });

// What the disk fails at the end of a recording (a network or loop-mounted volume, a failing
// device): the flush of the finished movie, or its rename to its own name.
enum class DiskFails { Flush, Rename };

struct FlushCase {
  const char *name;
  qint64 format;      // the stored "PrefFormat": 1 SWF, 2 MPEG-4
  bool stopped;       // by Stop Recording; else the program is sent SIGTERM, as at a logout
  const char *kept;   // the movie's extension
  DiskFails fails = DiskFails::Flush;
  int error = ENOSPC;  // the errno the disk fails with
};

void PrintTo(const FlushCase &flush, std::ostream *os) { *os << flush.name; }

class RecordingFlushFails : public RecordingProgram,
                            public ::testing::WithParamInterface<FlushCase> {
 protected:
  // A volume that reports the failure only at the end of a recording: every flush (or rename) of
  // an unfinished movie fails with the case's errno, every write succeeds.
  void failTheEndOfUnfinishedMovies(const FlushCase &flush) {
    adjustProgramEnvironment = [flush](QProcessEnvironment &env) {
      env.insert("LD_PRELOAD", VESK_FAILING_FLUSH_LIBRARY);
      const QString what = flush.fails == DiskFails::Flush ? "FLUSH" : "RENAME";
      env.insert("VESK_TEST_" + what + "_FAILS_FOR", ".partial");
      env.insert("VESK_TEST_" + what + "_ERRNO", QString::number(flush.error));
      // The preloaded library comes before a sanitizer's runtime.
      env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    };
  }
  // The next start, on a display of its own and a disk that works again: the movie kept joins the
  // history, and the user is told.
  void expectTheNextStartAddsIt(const FlushCase &flush) {
    adjustProgramEnvironment = nullptr;
    startAgain();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(logged("added to the history")) << log().constData();
    expectPlays(historyDir() + "/00000001/00000001." + flush.kept, 2.0);
    ASSERT_EQ(atspi({"wait", "Recording Kept"}), 0) << "the user is not told";
    EXPECT_TRUE(leftInNewCaptures().isEmpty()) << leftInNewCaptures().join(", ").toStdString();
  }
};

// A disk that fails only the flush or the rename at the end of a recording: the movie written is
// kept (under its own name when only the flush failed, else for the next start to name), Stop says
// so in the user's words (never the hidden file's name) and opens the preview where the movie has
// its name, and a SIGTERM keeps it for the next start, which adds it to the history.
TEST_P(RecordingFlushFails, TheMovieWrittenIsKeptAndTheUserIsToldWhy) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  const FlushCase &flush = GetParam();
  const bool named = flush.fails == DiskFails::Flush;
  const QByteArray why = QByteArray(std::strerror(flush.error));
  failTheEndOfUnfinishedMovies(flush);
  ASSERT_TRUE(startRecordingProgram(flush.format).isValid()) << log().constData();
  const QString partial = waitForRecorded(2.0);
  ASSERT_FALSE(partial.isEmpty());
  const QString recorded = partial.chopped(int(qstrlen(".partial")));

  if (flush.stopped) {
    const char *title = named ? "Recording Cut Short" : "Recording Not Finished";
    ASSERT_EQ(atspi({"press", "Stop Recording"}), 0);
    ASSERT_EQ(atspi({"wait", title, "30"}), 0) << log().constData();
    QByteArray listing;
    ASSERT_EQ(atspi({"list"}, &listing), 0);
    EXPECT_TRUE(listing.contains(
        named ? "Your recording was cut short: Cannot write the movie: " + why +
                    ". What was recorded up to then is kept."
              : "Your recording could not be finished: Cannot save the movie: " + why +
                    ". What was recorded is kept, and Vesk adds it to your History the next time "
                    "it starts."))
        << listing.constData();
    EXPECT_FALSE(listing.contains(".partial")) << listing.constData();
    EXPECT_FALSE(listing.contains(QFileInfo(recorded).fileName().toUtf8())) << listing.constData();
    EXPECT_FALSE(listing.contains("/.cache/")) << listing.constData();
    if (!named) {
      // The disk's own words are in the log, with the names.
      EXPECT_TRUE(log().contains("Cannot rename the recording " + partial.toUtf8() + " to " +
                                 recorded.toUtf8() + ": " + why))
          << log().constData();
      keepScreenshot(windowFrame(title).adjusted(-20, -20, 20, 20),
                     QStringLiteral("RecordingNotFinished-%1.png").arg(QString::fromLatin1(flush.name)));
      // Nothing opens a movie that has no name yet; it is kept, whole, for the next start.
      EXPECT_TRUE(log().contains("(not goodRecording)")) << log().constData();
      EXPECT_EQ(leftInNewCaptures(), QStringList{QFileInfo(partial).fileName()});
      expectPlays(partial, 2.0);
      ASSERT_EQ(atspi({"press", "Ok"}), 0);
      stopVesk();
      expectTheNextStartAddsIt(flush);
      return;
    }
    ASSERT_EQ(atspi({"wait", "Play", "30"}), 0) << "no preview\n" << log().constData();
    // The preview opens over the alert on a display without a window manager.
    xdotool({"search", "--name", "^Recording Cut Short$", "windowraise"});
    keepScreenshot(windowFrame("Recording Cut Short").adjusted(-20, -20, 20, 20),
                   QStringLiteral("RecordingFlushFailed-%1.png")
                       .arg(QString::fromLatin1(flush.name)));
    const auto handedOn =
        QRegularExpression(R"re(videoCaptureFinishedWithRect:"([^"]+)" \(goodRecording\))re")
            .match(QString::fromUtf8(log()));
    ASSERT_TRUE(handedOn.hasMatch()) << log().constData();
    const QString movie = handedOn.captured(1);
    EXPECT_TRUE(movie.endsWith(flush.kept)) << movie.toStdString();
    EXPECT_EQ(leftInNewCaptures(), QStringList{QFileInfo(movie).fileName()});
    expectPlays(movie, 2.0);
    return;
  }

  stopVesk();
  EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(vesk.exitCode(), 0);
  const QString left = named ? recorded : partial;
  EXPECT_TRUE(log().contains(named ? "the movie is kept as " + recorded.toUtf8()
                                   : "the movie is kept for the next start as " + partial.toUtf8()))
      << log().constData();
  if (!named) {
    EXPECT_TRUE(log().contains("Cannot rename the recording " + partial.toUtf8() + " to " +
                               recorded.toUtf8() + ": " + why))
        << log().constData();
  }
  EXPECT_EQ(leftInNewCaptures(), QStringList{QFileInfo(left).fileName()});
  expectPlays(left, 2.0);
  expectTheNextStartAddsIt(flush);
}

INSTANTIATE_TEST_SUITE_P(
    Flushes, RecordingFlushFails,
    ::testing::Values(
        FlushCase{"StoppedSWF", 1, true, "swf"}, FlushCase{"StoppedMPEG4", 2, true, "mov"},
        FlushCase{"TerminatedSWF", 1, false, "swf"}, FlushCase{"TerminatedMPEG4", 2, false, "mov"},
        FlushCase{"RenameFailsStoppedSWF", 1, true, "swf", DiskFails::Rename, ENOSPC},
        FlushCase{"RenameFailsStoppedMPEG4", 2, true, "mov", DiskFails::Rename, EIO},
        FlushCase{"RenameFailsTerminatedSWF", 1, false, "swf", DiskFails::Rename, EEXIST},
        FlushCase{"RenameFailsTerminatedMPEG4", 2, false, "mov", DiskFails::Rename, EUCLEAN}),
    [](const ::testing::TestParamInfo<FlushCase> &info) { return std::string(info.param.name); });

}  // namespace
