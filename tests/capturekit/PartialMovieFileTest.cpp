#include "capturekit/PartialMovieFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include "support/KillNine.h"

namespace vesk {
namespace {

QStringList filesIn(const QTemporaryDir &dir) { return QDir(dir.path()).entryList(QDir::Files); }

TEST(PartialMovieFile, BecomesTheCaptureOnlyWhenCommitted) {
  QTemporaryDir dir;
  const QString final = dir.filePath("a.swf");
  auto file = PartialMovieFile::create(final);
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(::write(file->fd(), "data", 4), 4);
  EXPECT_EQ(filesIn(dir), QStringList{"a.swf.partial"});
  ASSERT_TRUE(file->commit().has_value());
  EXPECT_EQ(filesIn(dir), QStringList{"a.swf"});
  QFile result(final);
  ASSERT_TRUE(result.open(QIODevice::ReadOnly));
  EXPECT_EQ(result.readAll(), "data");
  // A finished capture is never overwritten.
  EXPECT_FALSE(PartialMovieFile::create(final).has_value());
}

TEST(PartialMovieFile, DroppedWithoutCommitLeavesNothing) {
  QTemporaryDir dir;
  { auto file = PartialMovieFile::create(dir.filePath("b.mov")); }
  EXPECT_TRUE(filesIn(dir).isEmpty());
}

// A recording killed with SIGKILL leaves only a ".partial" file, which the next recording's
// clean-up keeps aside (these three bytes play as nothing); the file of a recording still running
// is left alone.
TEST(PartialMovieFile, KillNineLeavesNoFinishedCaptureAndTheLeftoverIsKeptAside) {
  QTemporaryDir dir;
  const QString killedPath = dir.filePath("killed.swf");
  ASSERT_TRUE(test::forkAndKillNine([&](const test::KillPoint &killHere) {
    auto file = PartialMovieFile::create(killedPath);
    if (file) (void)::write(file->fd(), "FWS", 3);
    killHere();
  }));
  EXPECT_EQ(filesIn(dir), QStringList{"killed.swf.partial"});

  auto running = PartialMovieFile::create(dir.filePath("running.swf"));
  ASSERT_TRUE(running.has_value());
  EXPECT_TRUE(PartialMovieFile::keepAbandoned(dir.path()).isEmpty());
  EXPECT_EQ(filesIn(dir), (QStringList{"killed.swf.partial.corrupt", "running.swf.partial"}));
}

}  // namespace
}  // namespace vesk
