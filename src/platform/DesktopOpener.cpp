#include "platform/DesktopOpener.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace vesk::DesktopOpener {

namespace {

std::mutex gStandInMutex;
StandIn gStandIn;  // guarded

// The openers still running. Destroying a QProcess kills its program, and a generic xdg-open
// waits on the browser it started: the processes are never destroyed while they run, only after
// they end, so they stay listed here (reachable) until then, the end of the program included.
QSet<QProcess *> &running() {
  static auto *processes = new QSet<QProcess *>;
  return *processes;
}

std::expected<void, Error> failure(Error::Kind kind, QString text) {
  return std::unexpected(Error{kind, std::move(text)});
}

}  // namespace

void setStandIn(StandIn standIn) {
  const std::scoped_lock lock(gStandInMutex);
  gStandIn = std::move(standIn);
}

void open(const QUrl &target, Done done) {
  const auto finish = [done = std::move(done)](const std::expected<void, Error> &result) {
    if (done) done(result);
  };
  // An absolute address begins with its scheme and a path with "/": the opener never reads the
  // argument as one of its options.
  const bool isFile = target.isLocalFile();
  const QString argument =
      isFile ? target.toLocalFile() : QString::fromUtf8(target.toEncoded(QUrl::FullyEncoded));
  if (!target.isValid() || target.isRelative() || (isFile && !QDir::isAbsolutePath(argument))) {
    finish(failure(Error::Kind::BadTarget, QStringLiteral("not an absolute address")));
    return;
  }
  StandIn standIn;
  {
    const std::scoped_lock lock(gStandInMutex);
    standIn = gStandIn;
  }
  if (standIn) {
    finish(standIn(target) ? std::expected<void, Error>{}
                           : failure(Error::Kind::NothingOpened, QStringLiteral("not opened")));
    return;
  }

  auto *process = new QProcess;
  running().insert(process);
  process->setProgram(QStringLiteral("xdg-open"));
  process->setArguments({argument});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // A session of its own, as the desktop's launchers start programs: a Ctrl+C in the terminal
  // Vesk runs in does not reach the browser.
  process->setChildProcessModifier([] { ::setsid(); });
  const auto ended = [process, finish](const std::expected<void, Error> &result) {
    running().remove(process);
    process->deleteLater();
    finish(result);
  };
  QObject::connect(process, &QProcess::errorOccurred, process, [process, ended](QProcess::ProcessError error) {
    // Every other error is followed by finished().
    if (error == QProcess::FailedToStart)
      ended(failure(Error::Kind::NotStarted,
                    QStringLiteral("xdg-open could not be started: %1").arg(process->errorString())));
  });
  // Timed from the moment it runs: a busy machine's slow start is no time the target was shown.
  auto running = std::make_shared<QElapsedTimer>();
  QObject::connect(process, &QProcess::started, process, [running] { running->start(); });
  QObject::connect(
      process, &QProcess::finished, process,
      [ended, running](int exitCode, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && exitCode == 0) {
          ended({});
          return;
        }
        const QString how = status == QProcess::NormalExit
                                ? QStringLiteral("xdg-open ended with status %1").arg(exitCode)
                                : QStringLiteral("xdg-open ended abnormally");
        const bool late = running->isValid() && running->elapsed() >= kShownAfterMs;
        ended(late ? failure(Error::Kind::EndedLater,
                             how + QStringLiteral(" after %1 s").arg(running->elapsed() / 1000))
                   : failure(Error::Kind::NothingOpened, how));
      });
  process->start();
}

}  // namespace vesk::DesktopOpener
