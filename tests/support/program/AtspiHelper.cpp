/*
 * Drives the atspi-control Python script in two modes. AtspiHelper keeps one --serve process and
 * trades a JSON argument array for one JSON reply line per command. AtspiEventWatch runs a --watch
 * process and collects the event lines it streams. Both block the caller on QProcess waits and end
 * the process by closing its input, killing it after five seconds.
 */
#include "AtspiHelper.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::test {

int AtspiHelper::run(const QProcessEnvironment &environment, const QStringList &arguments,
                     QByteArray *output, int timeoutMs) {
  // The environment only takes effect when a process starts; calls to a helper that is already
  // running ignore it.
  if (mProcess.state() == QProcess::NotRunning) {
    mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mProcess.setProcessEnvironment(environment);
    mProcess.start("/usr/bin/python3",
                   {QStringLiteral(VESK_TEST_SUPPORT_DIR "/atspi-control"), "--serve"});
    if (!mProcess.waitForStarted()) return -1;
  }
  mProcess.write(
      QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
  QElapsedTimer timer;
  timer.start();
  // A read may bring only part of a line, so the wait repeats with the time left until a whole
  // reply line is there.
  while (!mProcess.canReadLine()) {
    const qint64 left = timeoutMs - timer.elapsed();
    if (left <= 0 || !mProcess.waitForReadyRead(int(left))) {
      // Data may have arrived just as the time ran out.
      if (mProcess.canReadLine()) break;
      // Hung or gone: the next command starts a new helper.
      mProcess.kill();
      mProcess.waitForFinished();
      return -1;
    }
  }
  const QJsonObject reply = QJsonDocument::fromJson(mProcess.readLine()).object();
  if (output != nullptr) *output = reply.value("output").toString().toUtf8();
  // A reply that is not JSON, or has no numeric status, gives -1.
  return reply.value("status").toInt(-1);
}

bool AtspiEventWatch::start(const QProcessEnvironment &environment, qint64 pid,
                            const QStringList &events) {
  mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  mProcess.setProcessEnvironment(environment);
  mProcess.start("/usr/bin/python3", QStringList{QStringLiteral(VESK_TEST_SUPPORT_DIR "/atspi-control"),
                                                 "--watch", QString::number(pid)} +
                                         events);
  if (!mProcess.waitForStarted()) return false;
  while (!mProcess.canReadLine()) {
    // The script's first line must be "ready", and each wait for it allows 30 seconds.
    if (!mProcess.waitForReadyRead(30000)) return false;
  }
  return mProcess.readLine().trimmed() == "ready";
}

AtspiEventWatch::~AtspiEventWatch() {
  if (mProcess.state() == QProcess::NotRunning) return;
  mProcess.closeWriteChannel();
  if (!mProcess.waitForFinished(5000)) {
    mProcess.kill();
    mProcess.waitForFinished();
  }
}

QList<AtspiEventWatch::Event> AtspiEventWatch::heard() {
  // A zero wait pulls in what has already arrived without blocking. Only whole lines are parsed,
  // and a partial one stays buffered for the next call.
  mProcess.waitForReadyRead(0);
  while (mProcess.canReadLine()) {
    const QJsonObject line = QJsonDocument::fromJson(mProcess.readLine()).object();
    mHeard.append({line.value("type").toString(), line.value("name").toString(),
                   line.value("role").toString(), line.value("detail1").toInt()});
  }
  return mHeard;
}

void AtspiHelper::stop() {
  if (mProcess.state() == QProcess::NotRunning) return;
  mProcess.closeWriteChannel();
  if (!mProcess.waitForFinished(5000)) {
    mProcess.kill();
    mProcess.waitForFinished();
  }
}

}  // namespace vesk::test
