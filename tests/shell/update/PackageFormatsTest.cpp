// Update packages as the usual tools make them: Python's tarfile (pax, its default, and GNU) and
// GNU tar and bsdtar when installed. Names over 100 characters and names outside ASCII travel in
// pax records or GNU long-name entries; each lands under its own name, and a pax name goes through
// the same checks as any other.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "shell/update/PackageUnpacker.h"
#include "support/TableRows.h"

#include <cstdio>
#include <sys/stat.h>

namespace vesk {
namespace {

const QString kLongName = QStringLiteral(
    "share/vesk/a-folder-whose-name-alone-is-longer-than-the-old-tar-header-keeps-for-a-whole-"
    "path/and-a-file-inside-it.txt");
const QString kForeignName = QStringLiteral("share/vesk/Überraschung-ファイル.txt");

// Makes a package of `folder` (holding vesk-1.2/) into `package` in `format` with Python's tarfile;
// `extraName` adds a file of that name, written as it stands.
const char *const kPythonMaker = R"(
import sys, tarfile, io
package, folder, fmt, extra = sys.argv[1:5]
with tarfile.open(package, 'w:gz', format=getattr(tarfile, fmt + '_FORMAT')) as tar:
    tar.add(folder + '/vesk-1.2', arcname='vesk-1.2')
    if extra:
        info = tarfile.TarInfo(extra)
        info.size = 1
        tar.addfile(info, io.BytesIO(b'x'))
)";

class PackageFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writeFile("vesk-1.2/bin/vesk", "#!/bin/sh\n", 0755));
    ASSERT_TRUE(writeFile("vesk-1.2/" + kLongName, "long\n", 0644));
    ASSERT_TRUE(writeFile("vesk-1.2/" + kForeignName, "foreign\n", 0644));
    ASSERT_GT(QString("vesk-1.2/" + kLongName).toUtf8().size(), 100);
  }

  bool writeFile(const QString &relative, const QByteArray &data, int mode) {
    const QString path = source.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) return false;
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
  }

  // Runs a packing command; false when it failed.
  static bool pack(const QString &program, const QStringList &arguments) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program, arguments);
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
  }
  bool packWithPython(const QString &package, const QString &format, const QString &extra = {}) {
    return pack("python3", {"-c", kPythonMaker, package, source.path(), format, extra});
  }

  QString freshFolder() {
    const QString path = work.filePath(QStringLiteral("out%1").arg(++count));
    QDir().mkpath(path);
    return path;
  }

  QTemporaryDir source;
  QTemporaryDir work;
  int count = 0;
};

TEST_F(PackageFormatsTest, LongAndForeignNamesLandUnderTheirOwnNames) {
  const QString gnuTar = QStandardPaths::findExecutable("tar");
  const QString bsdtar = QStandardPaths::findExecutable("bsdtar");
  const struct {
    const char *name;
    bool python;      // Python's tarfile in the format named by the argument
    QString program;  // else this tool, when it is installed
    QStringList arguments;
  } makers[] = {
      {"Python, pax", true, {}, {"PAX"}},
      {"Python, GNU", true, {}, {"GNU"}},
      {"GNU tar, pax", false, gnuTar, {"--format=pax"}},
      {"GNU tar, GNU", false, gnuTar, {"--format=gnu"}},
      {"bsdtar, its default", false, bsdtar, {}},
      {"bsdtar, pax", false, bsdtar, {"--format=pax"}},
  };
  ASSERT_FALSE(QStandardPaths::findExecutable("python3").isEmpty());
  test::forEachRow(makers, [&](const auto &maker) {
    const QString package = work.filePath(QStringLiteral("p%1.tar.gz").arg(++count));
    if (maker.python) {
      ASSERT_TRUE(packWithPython(package, maker.arguments.front()));
    } else if (maker.program.isEmpty()) {
      std::printf("%s: not installed, not tried\n", maker.name);
      return;
    } else {
      ASSERT_TRUE(pack(maker.program, maker.arguments + QStringList{"-czf", package, "-C",
                                                                    source.path(), "vesk-1.2"}));
    }
    const QString out = freshFolder();
    const auto unpacked = PackageUnpacker::unpack(package, "vesk-1.2", out);
    ASSERT_TRUE(unpacked.has_value()) << qPrintable(unpacked.error().text);
    for (const QString &name : {kLongName, kForeignName}) {
      EXPECT_TRUE(QFileInfo(QDir(out).filePath(name)).isFile()) << qPrintable(name);
    }
    EXPECT_TRUE(QFileInfo(out + "/bin/vesk").isExecutable());
    // Nothing else: no name cut short or with its letters replaced.
    QStringList files;
    for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
      files << QDir(out).relativeFilePath(it.next());
    files.sort();
    QStringList expected{"bin/vesk", kLongName, kForeignName};
    expected.sort();
    EXPECT_EQ(files, expected);
  });
}

TEST_F(PackageFormatsTest, PaxNamesPassTheSameChecks) {
  const QString padding(90, u'd');
  const struct {
    const char *name;
    QString extra;
  } cases[] = {
      {"leaving its folder", "vesk-1.2/" + padding + "/../../../escaped"},
      {"outside the top folder", "elsewhere/" + padding + "/escaped"},
      {"absolute", "/tmp/" + padding + "/escaped"},
      {"with a control character", "vesk-1.2/" + padding + "/a\tb"},
  };
  test::forEachRow(cases, [&](const auto &c) {
    const QString package = work.filePath(QStringLiteral("p%1.tar.gz").arg(++count));
    ASSERT_TRUE(packWithPython(package, "PAX", c.extra));
    const QString out = freshFolder() + "/a/b";
    QDir().mkpath(out);
    const auto unpacked = PackageUnpacker::unpack(package, "vesk-1.2", out);
    ASSERT_FALSE(unpacked.has_value());
    EXPECT_EQ(unpacked.error().kind, UpdateError::Kind::BadPackage)
        << qPrintable(unpacked.error().text);
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(out + "/../../escaped")));
  });
}

}  // namespace
}  // namespace vesk
