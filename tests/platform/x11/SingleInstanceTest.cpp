/*
 * Exercises SingleInstance over a local socket whose path lies in a temporary directory. The first
 * start becomes Primary and listens; later starts connect, are answered as Secondary, and make the
 * first emit reopenRequested. Second starts run on a worker thread while this thread waits in
 * waitUntil, which must let its event loop run for the first copy to answer. Other cases cover a
 * socket file left behind by a dead process, a client that sends unknown text, a listener that
 * never answers, a path that cannot be listened on, and the default name built per user and per
 * display.
 */
#include "FakeKeyboard.h"

#include "platform/SingleInstance.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vesk {
namespace {

using test::waitUntil;
using Role = SingleInstance::Role;

using Started = std::expected<Role, SingleInstance::StartError>;

// Turns a result into text, so a failed comparison shows the error message.
std::string outcome(const Started &role) {
  if (!role) {
    return "error: " + role.error().text.toStdString();
  }
  return *role == Role::Primary ? "Primary" : "Secondary";
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // A second start of the program, on a thread of its own (its start blocks until the first
  // answers, which needs this thread's event loop).
  Started startAnother(int timeoutMs = 3000) {
    // The second SingleInstance is built inside the task, so it lives and starts on the worker
    // thread.
    std::packaged_task<Started()> task([this, timeoutMs] {
      SingleInstance second(name);
      return second.start(timeoutMs);
    });
    auto result = task.get_future();
    std::jthread thread(std::move(task));
    // Polling with a zero wait keeps waitUntil looping, for up to 10000 ms, until the worker
    // finishes.
    EXPECT_TRUE(waitUntil([&] {
      return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }, 10000));
    return result.get();
  }

  QTemporaryDir dir;
  // This must be declared after `dir`, because it is built from the directory's path; the socket
  // file then lives inside the temporary directory.
  const QString name = dir.filePath(QStringLiteral("vesk-test"));
};

TEST_F(SingleInstanceTest, SecondStartReachesTheFirstAndShouldExit) {
  SingleInstance first(name);
  QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
  ASSERT_EQ(outcome(first.start()), "Primary");
  EXPECT_TRUE(QFileInfo(name).exists());

  EXPECT_EQ(outcome(startAnother()), "Secondary");
  EXPECT_TRUE(waitUntil([&] { return reopened.count() == 1; }));
  // A second Secondary shows that the first copy keeps serving after answering once.
  EXPECT_EQ(outcome(startAnother()), "Secondary");
  EXPECT_TRUE(waitUntil([&] { return reopened.count() == 2; }));
}

TEST_F(SingleInstanceTest, SocketLeftByACrashIsTakenOver) {
  // A bound socket whose process is gone: the file stays and nobody accepts.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = name.toLocal8Bit();
  // The check is strict, so the zeroed address keeps a terminating null after the path.
  ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.constData(), path.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(QFileInfo(name).exists());

  SingleInstance first(name);
  QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
  ASSERT_EQ(outcome(first.start()), "Primary");
  EXPECT_EQ(outcome(startAnother()), "Secondary");
  EXPECT_TRUE(waitUntil([&] { return reopened.count() == 1; }));
}

TEST_F(SingleInstanceTest, AStrangersMessageIsRefused) {
  SingleInstance first(name);
  QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
  ASSERT_EQ(outcome(first.start()), "Primary");

  QLocalSocket stranger;
  stranger.connectToServer(name);
  ASSERT_TRUE(stranger.waitForConnected(3000));
  // Unknown text must make the first copy drop the connection without emitting; a real second
  // start must still work afterwards.
  stranger.write("delete everything\n");
  stranger.flush();
  EXPECT_TRUE(waitUntil(
      [&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
  EXPECT_EQ(reopened.count(), 0);

  EXPECT_EQ(outcome(startAnother()), "Secondary");
  EXPECT_TRUE(waitUntil([&] { return reopened.count() == 1; }));
}

TEST_F(SingleInstanceTest, APrimaryThatDoesNotAnswerIsAnError) {
  QLocalServer silent;  // accepts (the kernel does) but never answers
  ASSERT_TRUE(silent.listen(name));
  SingleInstance second(name);
  const auto role = second.start(300);
  ASSERT_FALSE(role);
  EXPECT_EQ(role.error().kind, SingleInstance::StartError::Kind::OtherCopyDoesNotAnswer);
  EXPECT_TRUE(role.error().text.contains(QStringLiteral("does not answer"))) << qPrintable(role.error().text);
}

TEST_F(SingleInstanceTest, AStartThatCannotListenSaysSo) {
  // The parent folder does not exist, so listening fails.
  SingleInstance nowhere(dir.filePath(QStringLiteral("missing-folder/vesk-test")));
  const auto role = nowhere.start(300);
  ASSERT_FALSE(role);
  EXPECT_EQ(role.error().kind, SingleInstance::StartError::Kind::CannotListen) << qPrintable(role.error().text);
}

TEST_F(SingleInstanceTest, NameIsPerUserAndDisplay) {
  // Names for displays chosen here, never the test's own display (which may be any number).
  const QByteArray saved = qgetenv("DISPLAY");
  // Sets DISPLAY and reads the name at once; the saved value is put back after the four calls.
  const auto nameFor = [](const char *display) {
    qputenv("DISPLAY", display);
    return SingleInstance::defaultServerName();
  };
  const QString uid = QString::number(getuid());
  const QString seven = nameFor(":7");
  const QString sevenScreen = nameFor(":7.0");
  const QString eight = nameFor(":8");
  const QString odd = nameFor("host/../x:8");
  qputenv("DISPLAY", saved);

  // In ":7" the colon becomes "_", giving "_7", and the ".0" screen suffix is dropped. In
  // "host/../x:8" each "/" and ":" becomes "_", while ".." is kept, giving "host_.._x_8".
  EXPECT_TRUE(seven.endsWith(QStringLiteral("/vesk-%1-_7").arg(uid))) << qPrintable(seven);
  EXPECT_EQ(sevenScreen, seven) << "the screen number names the same display";
  EXPECT_NE(eight, seven);
  EXPECT_TRUE(odd.endsWith(QStringLiteral("/vesk-%1-host_.._x_8").arg(uid))) << qPrintable(odd);
}

}  // namespace
}  // namespace vesk
