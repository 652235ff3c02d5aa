// Copying with progress: files and folders arrive whole with their notices; a copy that fails
// (a full volume, a folder that takes nothing) is an error and leaves nothing behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/NotificationCenter.h"
#include "widgets/CopyWithProgress.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

// A notice name used only here, so the observer sees only this copier's posts.
const QString kNotice = QStringLiteral("CopyWithProgressTestNotice");

class CopyWithProgressTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  std::vector<QVariantMap> notices;
  // Registered at member initialisation, before each test body runs, and removed in TearDown.
  // notices keeps each post's userInfo in order.
  NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
      kNotice, [this](const Notification &n) { notices.push_back(n.userInfo); });

  void TearDown() override { NotificationCenter::defaultCenter().removeObserver(token); }

  // Creates any missing parent folders, then writes size bytes of the pattern i * 7 truncated to
  // char, so misplaced or missing bytes change the content. Returns the file's full path.
  QString file(const QString &name, qsizetype size) {
    QDir().mkpath(QFileInfo(dir.filePath(name)).path());
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) data[i] = char(i * 7);
    f.write(data);
    return f.fileName();
  }
  // Returns an empty array when the file cannot be opened.
  static QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(CopyWithProgressTest, CopiesFilesAndFoldersAndCountsTheBytes) {
  // 3 << 20 is 3,145,728 bytes.
  const QString source = file("src/movie.mov", 3 << 20);
  file("src/folder/a.txt", 10);
  file("src/folder/sub/b.txt", 20);
  QDir().mkpath(dir.filePath("dest"));
  CopyWithProgress copier(kNotice);

  // The third argument gives the copy a new name.
  ASSERT_TRUE(copier.doCopy(source, dir.filePath("dest"), "renamed.mov"));
  EXPECT_EQ(contents(dir.filePath("dest/renamed.mov")), contents(source));
  ASSERT_GE(notices.size(), 2u);
  EXPECT_EQ(notices.front().value("copyProgressStage").toInt(),
            CopyWithProgress::kStagePreflighting);
  EXPECT_EQ(notices.back().value("copyProgressStage").toInt(), CopyWithProgress::kStageComplete);
  EXPECT_EQ(notices.back().value("bytesCompleted").toLongLong(), 3 << 20);
  EXPECT_EQ(notices.back().value("totalBytes").toLongLong(), 3 << 20);
  EXPECT_EQ(notices.back().value("copyProgressCumulativeBytesCompleted").toDouble(),
            double(3 << 20));
  EXPECT_FALSE(notices.back().contains("copyProgressError"));

  // A folder keeps its own name; the running total grows by its bytes.
  ASSERT_TRUE(copier.doCopy(dir.filePath("src/folder"), dir.filePath("dest")));
  EXPECT_EQ(contents(dir.filePath("dest/folder/sub/b.txt")),
            contents(dir.filePath("src/folder/sub/b.txt")));
  // Both copies add up: 3,145,728 + 10 + 20 = 3,145,758.
  EXPECT_EQ(copier.cumulativeBytesComplete(), double((3 << 20) + 30));
  EXPECT_EQ(notices.back().value("totalObjects").toLongLong(), 4);  // two folders, two files
}

TEST_F(CopyWithProgressTest, BadNamesAndExistingFilesAreRefusedUntouched) {
  const QString source = file("src/a.txt", 100);
  QDir().mkpath(dir.filePath("dest"));
  const QString existing = file("dest/a.txt", 5);
  CopyWithProgress copier(kNotice);
  using Kind = CopyWithProgress::CopyError::Kind;
  struct Case {
    QString source, name;
    Kind kind;
  };
  // An empty name keeps the source's name, a.txt, which already exists in dest. A missing source
  // cannot be read, and both names containing .. are refused as BadName.
  test::forEachRow({Case{source, "../escape.txt", Kind::BadName}, Case{source, "..", Kind::BadName},
        Case{source, "", Kind::DestinationExists},
        Case{dir.filePath("missing"), "x", Kind::SourceUnreadable}}, [&](const Case &c) {
    SCOPED_TRACE(c.name.toStdString());
    auto copied = copier.doCopy(c.source, dir.filePath("dest"), c.name);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().kind, c.kind) << qPrintable(copied.error().message);
  });
  EXPECT_EQ(contents(existing).size(), 5);
  EXPECT_FALSE(QFile::exists(dir.filePath("escape.txt")));
}

TEST_F(CopyWithProgressTest, AFailedCopyIsAnErrorAndLeavesNothingBehind) {
  file("src/folder/small.txt", 1000);
  file("src/folder/large.bin", 4 << 20);
  QDir().mkpath(dir.filePath("dest"));
  CopyWithProgress copier(kNotice);

  // A volume that fills up part-way: the file-size limit stands in for it (EFBIG, not a signal).
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limit = old;
  limit.rlim_cur = 1 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  auto copied = copier.doCopy(dir.filePath("src/folder"), dir.filePath("dest"));
  // The limit and handler are restored before any ASSERT can return early, so later tests run
  // without the cap.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().kind, CopyWithProgress::CopyError::Kind::Failed);
  EXPECT_TRUE(copied.error().message.contains("large.bin")) << qPrintable(copied.error().message);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("dest/folder"))) << "the partial copy is removed";
  EXPECT_EQ(notices.back().value("copyProgressStage").toInt(), CopyWithProgress::kStageComplete);
  EXPECT_TRUE(notices.back().contains("copyProgressError"));
  // A fresh copier whose only copy failed has added nothing to the running total.
  EXPECT_EQ(copier.cumulativeBytesComplete(), 0.0);

  // A folder that takes nothing (even for root).
  auto refused = copier.doCopy(dir.filePath("src/folder/small.txt"), "/proc/self");
  ASSERT_FALSE(refused);
}

}  // namespace
}  // namespace vesk
