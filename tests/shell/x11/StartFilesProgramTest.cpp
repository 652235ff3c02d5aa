// Every file the program reads at start, replaced by one that never ends or never answers: a FIFO
// nobody writes, a link to /dev/zero, a sparse file of a gigabyte. The program starts all the same,
// reads none of them whole, and SIGTERM ends it through its normal shut-down.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Wait.h"
#include "support/history/HistoryFiles.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::scaledMs;
using vesk::test::waitFor;

enum class Bad { Fifo, LinkToDevZero, SparseGigabyte };

const char *nameOf(Bad bad) {
  switch (bad) {
    case Bad::Fifo:
      return "a FIFO";
    case Bad::LinkToDevZero:
      return "a link to /dev/zero";
    case Bad::SparseGigabyte:
      return "a sparse file of a gigabyte";
  }
  return "";
}

// What shows that the program has started.
enum class Started {
  UpdateCheckEnded,  // the update check, which reads the feed files a second after the launcher
                     // shows, has ended
  SettingsAlert,     // unreadable preferences leave the program on its defaults: a first start,
                     // which first says that the settings could not be read
  SiteAlert,         // an unreadable site configuration is not a valid one: the start stops at
                     // "Vesk Configuration Error" until it is answered (a signal then ends the
                     // program at once, as during any start)
};

struct StartFile {
  const char *name;
  // Below the test's home; below /etc the system's own folder, seen only by the program (an
  // overlay in a mount namespace of its own).
  const char *path;
  Started started = Started::UpdateCheckEnded;
  // Else the program may put a file of its own there: a thumbnail made again, a profile kept aside.
  bool leftAsItIs = true;
};

void PrintTo(const StartFile &file, std::ostream *out) { *out << file.name; }

const char *const kSystemFolder = "/etc/";

const StartFile kStartFiles[] = {
    {"preferences", "config/vesk/com.holVane.vesk.plist", Started::SettingsAlert},
    {"preferences backup", "config/vesk/com.holVane.vesk_21backup.plist"},
    {"user feed file", "config/vesk/VeskUpdate.txt"},
    {"system feed file", "/etc/vesk/VeskUpdate.txt"},
    {"site configuration", "config/vesk/VeskAppConfig.xml", Started::SiteAlert},
    {"share buttons", "data/Holvane/Vesk/Profiles/ButtonConfig.plist"},
    {"profile", "data/Holvane/Vesk/Profiles/6F1D2C3B-4A59-4E8F-9D0C-1B2A3C4D5E6F.plist",
     Started::UpdateCheckEnded, false},
    {"autostart entry", "config/autostart/vesk.desktop"},
    {"history record", "data/Holvane/Vesk/Bin/00000001/1.info2"},
    {"history capture", "data/Holvane/Vesk/Bin/00000001/1.png"},
    {"history thumbnail", "data/Holvane/Vesk/Bin/00000001/1.tmb", Started::UpdateCheckEnded, false},
    {"history small thumbnail", "data/Holvane/Vesk/Bin/00000001/1.stm", Started::UpdateCheckEnded,
     false},
};

class StartFilesProgram : public vesk::test::VeskDriver,
                          public ::testing::WithParamInterface<StartFile> {
 protected:
  // A home of a program that ran before: its settings, a feed address that refuses at once (so
  // the update check a second after the start ends soon and says so in the log), launch at login
  // and one history item.
  void writeHome() {
    for (const char *folder : {"config", "data", "cache", "state", "etc-upper", "etc-work"})
      QDir(home.filePath(folder)).removeRecursively();
    QDir(home.path()).mkpath("etc-upper");
    QDir(home.path()).mkpath("etc-work");
    writePrefs({{"LaunchCount", 1},
                {"ProfileConfigVersion", 2},
                {"ButtonConfigVersion", 1},
                {"UpdateFeedURL", feed}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(writeFile(home.filePath("config/vesk/VeskUpdate.txt"), feed.toUtf8()));
    ASSERT_TRUE(writeFile(home.filePath("config/autostart/vesk.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Vesk\nExec=vesk\n"
                          "X-Vesk-Autostart=true\n"));
    ASSERT_FALSE(
        vesk::test::HistoryFiles::writeItem(historyDir(), 1, "png", {{"name", "one"}}).isEmpty());
  }

  static bool writeFile(const QString &path, const QByteArray &contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
  }

  // Puts `bad` in the place of `path`.
  static void makeBad(const QString &path, Bad bad) {
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray name = QFile::encodeName(path);
    switch (bad) {
      case Bad::Fifo:
        ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        break;
      case Bad::LinkToDevZero:
        ASSERT_EQ(::symlink("/dev/zero", name.constData()), 0);
        break;
      case Bad::SparseGigabyte: {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
        ::close(fd);
        break;
      }
    }
  }

  // The program's files below /etc: an overlay over the system's own, mounted for the program
  // only. False when this system gives a test no mount namespace of its own.
  bool overlaySystemFolder() {
    const QString upper = home.filePath("etc-upper");
    const QString work = home.filePath("etc-work");
    QDir().mkpath(upper);
    QDir().mkpath(work);
    launchWrapper = QStringList{"unshare"};
    if (::geteuid() != 0)
      launchWrapper << "--user"
                    << "--map-root-user";
    launchWrapper << "--mount"
                  << "--propagation"
                  << "private"
                  << "sh"
                  << "-c"
                  << "mount -t overlay overlay -o \"lowerdir=/etc,upperdir=$1,workdir=$2\" /etc "
                     "&& exec \"$3\""
                  << "sh" << upper << work;
    QProcess probe;
    probe.start(launchWrapper.front(), launchWrapper.mid(1) << "/bin/true");
    return probe.waitForFinished(scaledMs(20000)) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
  }

  // Whether `path` is still what makeBad() put there; a file too large for what it holds may also
  // have been kept aside as unreadable ("<path>.corrupt").
  static bool leftAsItWas(const QString &path, Bad bad) {
    struct stat info {};
    const auto is = [&info](const QString &file) {
      return ::lstat(QFile::encodeName(file).constData(), &info) == 0;
    };
    switch (bad) {
      case Bad::Fifo:
        return is(path) && S_ISFIFO(info.st_mode);
      case Bad::LinkToDevZero:
        return is(path) && S_ISLNK(info.st_mode);
      case Bad::SparseGigabyte:
        for (const QString &file : {path, path + ".corrupt"})
          if (is(file) && S_ISREG(info.st_mode) && info.st_size == off_t(1) << 30) return true;
        return false;
    }
    return false;
  }

  // The most memory the program has held, in kilobytes.
  qint64 peakMemoryKb() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(vesk.processId()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
      if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return -1;
  }

  QString feed;
};

TEST_P(StartFilesProgram, AFileThatNeverEndsOrNeverAnswersHoldsNothingUp) {
  const StartFile &file = GetParam();
  ASSERT_TRUE(openDisplay());
  {
    // A port nothing listens on any more: the feed is refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    feed = QStringLiteral("https://127.0.0.1:%1/appcast.xml").arg(closed.serverPort());
  }
  const bool system = QString(file.path).startsWith(kSystemFolder);
  if (system && !overlaySystemFolder()) {
    GTEST_SKIP() << "no mount namespace of its own for the test: the system folder is not tried";
  }
  for (const Bad bad : {Bad::Fifo, Bad::LinkToDevZero, Bad::SparseGigabyte}) {
    SCOPED_TRACE(nameOf(bad));
    writeHome();
    ASSERT_FALSE(HasFatalFailure());
    const QString path =
        system ? home.filePath("etc-upper/" + QString(file.path).mid(int(strlen(kSystemFolder))))
               : home.filePath(file.path);
    makeBad(path, bad);
    ASSERT_FALSE(HasFatalFailure());

    const qsizetype checksBefore = log().count("appcast failed to load");
    launch(vesk);
    ASSERT_FALSE(HasFatalFailure());
    const bool started = waitFor(
        [&] {
          switch (file.started) {
            case Started::UpdateCheckEnded:
              return log().count("appcast failed to load") > checksBefore;
            case Started::SettingsAlert:
              return windowShowing("Vesk Settings");
            case Started::SiteAlert:
              return windowShowing("Vesk Configuration Error");
          }
          return false;
        },
        60000);
    EXPECT_TRUE(started) << "the start never got so far";
    // The settings alert shows while the start goes on, when a signal still ends the program at
    // once: a screen reader's answer comes from the program's loop, which runs once the start is
    // over.
    if (file.started == Started::SettingsAlert) {
      EXPECT_EQ(atspi({"wait", "Vesk Settings"}), 0) << "the start never got so far";
    }
    // Far less than the gigabyte a reader of the sparse file or of /dev/zero would hold.
    const qint64 peakKb = peakMemoryKb();
    EXPECT_LT(peakKb, 768 * 1024) << "the program read a file whole";

    ASSERT_EQ(vesk.state(), QProcess::Running) << "the program ended by itself";
    vesk.terminate();
    ASSERT_TRUE(vesk.waitForFinished(scaledMs(20000))) << "SIGTERM did not end the program";
    if (file.started == Started::SiteAlert) {
      EXPECT_TRUE(vesk.exitStatus() == QProcess::NormalExit ? vesk.exitCode() == 0
                                                            : vesk.exitCode() == SIGTERM);
    } else {
      EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(vesk.exitCode(), 0);
    }
    if (file.leftAsItIs) {
      EXPECT_TRUE(leftAsItWas(path, bad)) << "the file was not left as it is";
    }
    std::printf("%s, %s: started, ended; at most %lld MB in memory\n", file.name, nameOf(bad),
                peakKb / 1024);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFileReadAtStart, StartFilesProgram, ::testing::ValuesIn(kStartFiles),
                         [](const ::testing::TestParamInfo<StartFile> &info) {
                           QString name = QString::fromLatin1(info.param.name);
                           name.replace(' ', '_');
                           return name.toStdString();
                         });

}  // namespace
