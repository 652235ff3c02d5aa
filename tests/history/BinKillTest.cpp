#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <csignal>
#include <cstdio>
#include <random>

#include "history/Bin.h"
#include "history/BinFileHelper.h"
#include "history/BinPaths.h"
#include "platform/AtomicFile.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/history/HistoryFiles.h"

namespace vesk {
namespace {

constexpr const char *kChildVariable = "VESK_BIN_KILL_CHILD";

QByteArray pngBytes(int seed) {
  QImage image(900, 600, QImage::Format_RGB32);
  image.fill(qRgb(seed * 37 % 256, seed * 91 % 256, 120));
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "png");
  return data;
}

// The child: the program's add and share-update steps, over and over, until it is killed. Runs only
// when started by the test below.
TEST(BinKillChild, AddsCapturesUntilKilled) {
  if (!qEnvironmentVariableIsSet(kChildVariable)) {
    GTEST_SKIP() << "started by BinKill";
  }
  Bin bin;
  ASSERT_TRUE(bin.historyIsAvailable().has_value());
  std::printf("ready\n");
  std::fflush(stdout);
  for (int i = 0;; ++i) {
    auto capture = CaptureInfo::create();
    if (i % 4 == 3 && !bin.binItems().empty()) {
      capture->setFilePath(bin.binItems().back()->mediaPath());   // shared again after a change
    } else {
      const auto path = bin.tempImageFilepath();
      ASSERT_TRUE(path.has_value());
      ASSERT_TRUE(AtomicFile::write(*path, pngBytes(i)).has_value());
      capture->setFilePath(*path);
    }
    capture->setTitle(QString("Capture %1").arg(i));
    capture->setSize(QSizeF(900, 600));
    capture->setIsDirty(true);
    const auto added = bin.addItemWithCaptureInfo(capture);
    ASSERT_TRUE(added.has_value()) << added.error().text.toStdString();
    capture->setUrl(QString("https://example.com/%1").arg(i));
    capture->setIsAlreadyShared(true);
    bin.updateBinInfoAfterShare(*added);
  }
}

TEST(BinKill, KilledWhileAddingLeavesAHistoryTheNextStartReads) {
  test::TempHome home;
  std::mt19937 random(20240611);
  // Slower builds add each capture more slowly: the kill comes as late, relative to their pace.
  std::uniform_int_distribution<int> delayMs(20, test::scaledMs(700));
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--gtest_filter=BinKillChild.AddsCapturesUntilKilled"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, "1");
    child.setProcessEnvironment(environment);
    child.start();
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray output;
    while (!output.contains("ready\n") && child.waitForReadyRead(60000)) {
      output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("ready\n")) << output.toStdString();
    test::pauseFor(delayMs(random));  // the kill comes at a random moment of the adding
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "round " << round << ": "
                                                       << child.readAllStandardOutput().toStdString();
  }

  // No half-written file anywhere: every metadata file reads, every item file is whole.
  const QString root = BinPaths::binRootPath();
  int folders = 0;
  int complete = 0;
  for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    ++folders;
    const QString base = root + "/" + name + "/" + name;
    const bool hasInfo = QFile::exists(base + ".info2");
    const bool hasMedia = QFile::exists(base + ".png");
    if (hasInfo) {
      EXPECT_TRUE(BinFileHelper::infoDictionaryFromInfoFilePath(base + ".info2").has_value()) << name.toStdString();
    }
    if (hasMedia) {
      EXPECT_TRUE(hasInfo) << name.toStdString() << ": an item without metadata";
      EXPECT_TRUE(BinFileHelper::isCompletePng(base + ".png")) << name.toStdString();
      EXPECT_TRUE(BinFileHelper::isCompletePng(base + ".tmb")) << name.toStdString();
      EXPECT_TRUE(BinFileHelper::isCompletePng(base + ".stm")) << name.toStdString();
      ++complete;
    }
  }
  QDirIterator corrupt(root, {"*.corrupt*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  EXPECT_FALSE(corrupt.hasNext()) << corrupt.next().toStdString();
  EXPECT_GT(complete, 0) << folders << " folders";

  // The captures the kills left before their add: each is whole (written through a temporary).
  const QDir newCaptures(BinPaths::capturesRootPath());
  int left = 0;
  for (const QFileInfo &capture : newCaptures.entryInfoList({"*.png"}, QDir::Files)) {
    if (capture.size() == 0) continue;   // a name reserved, never written
    EXPECT_TRUE(BinFileHelper::isCompletePng(capture.filePath())) << capture.fileName().toStdString();
    ++left;
  }

  // The next start reads every item and adds on after the highest folder.
  ASSERT_TRUE(test::HistoryFiles::waitUntilWrittenFilesAreOlder(home.path()));  // than the start
  Bin bin;
  QSignalSpy swept(&bin, &Bin::residueSwept);
  ASSERT_TRUE(bin.historyIsAvailable().has_value());

  // What the kills left is cleared: no folder without its capture, no temporary, no empty file
  // reserving a name; the captures never added join the history as items of their own.
  ASSERT_TRUE(test::waitUntil([&] { return swept.count() > 0; }));
  EXPECT_EQ(int(bin.binItems().size()), complete + left);
  for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString folder = root + "/" + name;
    EXPECT_TRUE(QFile::exists(folder + "/" + name + ".png")) << name.toStdString() << ": a folder without its capture";
    EXPECT_TRUE(QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty()) << name.toStdString();
  }
  EXPECT_TRUE(newCaptures.entryList(QDir::Files | QDir::Hidden).isEmpty())
      << newCaptures.entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
  for (const BinItem::Ptr &item : bin.binItems()) {
    const auto info = BinFileHelper::infoDictionaryFromInfoFilePath(item->infoFilePath());
    ASSERT_TRUE(info.has_value());
    for (const char *key : {"name", "width", "height", "creationDate", "lastModificationDate", "version"}) {
      EXPECT_TRUE(info->contains(key)) << item->mediaPath().toStdString() << " " << key;
    }
  }
  auto capture = CaptureInfo::create();
  const auto path = bin.tempImageFilepath();
  ASSERT_TRUE(path.has_value());
  ASSERT_TRUE(AtomicFile::write(*path, pngBytes(1)).has_value());
  capture->setFilePath(*path);
  const auto added = bin.addItemWithCaptureInfo(capture);
  ASSERT_TRUE(added.has_value()) << added.error().text.toStdString();
  EXPECT_EQ(int(bin.binItems().size()), complete + left + 1);
}

}  // namespace
}  // namespace vesk
