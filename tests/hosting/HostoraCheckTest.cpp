// hostora-check, the command-line checker, run against the fake as a user would run it.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "support/hosting/HostoraTestBed.h"

namespace vesk {
namespace {

using test::FakeFault;

// The outcome of one run of the checker. The exit code stays -1 only if the fields are never
// filled in; standard output is kept as lines, and standard error is kept whole because the
// progress reports go there.
struct CheckRun {
  int exitCode = -1;
  QStringList lines;
  QString err;
};

class HostoraCheckTest : public ::testing::Test {
 protected:
  // Runs the checker binary with the fake's endpoint, its API and secret keys, the given
  // credentials and a three-second timeout, with `command` appended last. A run that outlives the
  // minute is only an EXPECT failure, so the test still gets whatever was printed.
  CheckRun check(const QStringList &command, const QString &user = test::kUserName,
            const QString &password = test::kPassword) {
    QProcess process;
    QStringList arguments{"--api", bed.fake.endpoint(), "--api-key", bed.fake.options().apiKey,
                          "--secret", bed.fake.options().secretKey, "--user", user,
                          "--password", password, "--timeout", "3"};
    process.start(QStringLiteral(HOSTORA_CHECK), arguments + command);
    EXPECT_TRUE(process.waitForFinished(60000));
    CheckRun run;
    run.exitCode = process.exitCode();
    // Skipping empty parts drops the empty entry after the final newline, so `lines.last()` is the
    // last line the checker printed.
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }
  // Output lines have the form "key value". This returns the rest of the first line that starts
  // with the key and a space, and an empty string when no line does.
  QString valueOf(const CheckRun &run, const QString &key) {
    for (const QString &line : run.lines) {
      if (line.startsWith(key + ' ')) return line.mid(key.size() + 1);
    }
    return {};
  }

  test::HostoraTestBed bed;
  QTemporaryDir dir;
};

TEST_F(HostoraCheckTest, SignInPrintsTheCodeRedacted) {
  // Sign-in takes the e-mail address in the user slot.
  const CheckRun run = check({"signin"}, test::kEmail);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.lines.join('\n'));
  // The only line printed is the auth code, with a placeholder in place of the code itself.
  EXPECT_EQ(run.lines, QStringList{"authCode <redacted>"});
  EXPECT_EQ(bed.fake.requestsFor("Hostora.Auth.GetCode").size(), 1u);
}

TEST_F(HostoraCheckTest, UploadMakesTheFolderAndPrintsTheResults) {
  const QString file = test::writePatternFile(dir, "shot one.png", 1 << 20);
  const CheckRun run = check({"upload", file});
  ASSERT_EQ(run.exitCode, 0) << qPrintable(run.lines.join('\n'));
  // With no folder named, the upload goes into a folder whose name ends in " Vesk".
  EXPECT_TRUE(valueOf(run, "folder").endsWith(" Vesk"));
  const QString mediaSetId = valueOf(run, "mediaSetId");
  ASSERT_FALSE(mediaSetId.isEmpty());
  EXPECT_TRUE(valueOf(run, "link").startsWith("http://www.hostora.test/m/"));
  EXPECT_TRUE(valueOf(run, "embed").startsWith("<iframe"));
  // Progress goes to standard error as a percent and then sent/total bytes; 1 << 20 is 1048576
  // bytes.
  EXPECT_TRUE(run.err.contains("progress 100.0 1048576/1048576")) << qPrintable(run.err);
  const auto sets = bed.fake.mediaSets();
  ASSERT_EQ(sets.size(), 1u);
  // The set's title drops the extension and turns the space into an underscore.
  EXPECT_EQ(sets[0].title, "shot_one");
  bed.expectEveryRequestSignedAndClean();

  // A second upload finds the folder; a named one is made when missing.
  ASSERT_EQ(check({"upload", file}).exitCode, 0);
  ASSERT_EQ(check({"upload", file, "--folder", "Work"}).exitCode, 0);
  QStringList titles;
  for (const auto &group : bed.fake.groups()) titles.append(group.title);
  titles.sort();
  // The three sorted titles show that the second plain upload reused the folder and that "Work"
  // was made on demand.
  EXPECT_EQ(titles, QStringList({"Default", "Vesk", "Work"}));

  const CheckRun folders = check({"folders"});
  EXPECT_EQ(folders.lines.size(), 4);  // the code and three folders
  const CheckRun deleted = check({"delete", mediaSetId});
  EXPECT_EQ(deleted.exitCode, 0);
  // Three uploads made three sets, and deleting one leaves two.
  EXPECT_EQ(bed.fake.mediaSets().size(), 2u);
}

TEST_F(HostoraCheckTest, FailuresPrintTheCodeAndMessage) {
  // Failures end with a line of the form "error <code> <message>".
  EXPECT_EQ(check({"signin"}, test::kUserName, "wrong").lines.last(),
            "error 10 Invalid user name or password");
  const CheckRun missing = check({"delete", "s-none"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.lines.last(), "error 19 Media set not found");

  // The message printed comes from the client's own text for code 26, not from the fault's "Full".
  bed.fake.injectFault({"Hostora.Upload.AppendData", FakeFault::Kind::ErrorCode, 1, 1, 26, "Full"});
  const CheckRun full = check({"upload", test::writePatternFile(dir, "f.bin", 5000)});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.lines.last(), "error 26 Storage Limit Reached.");
  // A failed upload leaves no upload open on the fake.
  EXPECT_EQ(bed.fake.unfinishedUploads(), 0);

  const CheckRun unreadable = check({"upload", dir.filePath("nothing.png")});
  EXPECT_EQ(unreadable.lines.last(), "error 2000 File cannot be opened.");

  bed.fake.injectFault({"Hostora.User.GetInfo", FakeFault::Kind::NonXmlReply});
  // A reply that is not XML gives 30002, with the message printed just as its table text stands,
  // placeholder included.
  EXPECT_EQ(check({"folders"}).lines.last(), "error 30002 REST Server %@ Runtime Error");

  // Without the connection options the checker exits with 2, apart from the 1 it gives for service
  // errors.
  QProcess usage;
  usage.start(QStringLiteral(HOSTORA_CHECK), {"signin"});
  ASSERT_TRUE(usage.waitForFinished(10000));
  EXPECT_EQ(usage.exitCode(), 2);
}

}  // namespace
}  // namespace vesk
