#include "AtspiHelper.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::test {

int AtspiHelper::run(const QProcessEnvironment &environment, const QStringList &arguments,
                     QByteArray *output, int timeoutMs) {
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
  while (!mProcess.canReadLine()) {
    const qint64 left = timeoutMs - timer.elapsed();
    if (left <= 0 || !mProcess.waitForReadyRead(int(left))) {
      if (mProcess.canReadLine()) break;
      // Hung or gone: the next command starts a new helper.
      mProcess.kill();
      mProcess.waitForFinished();
      return -1;
    }
  }
  const QJsonObject reply = QJsonDocument::fromJson(mProcess.readLine()).object();
  if (output != nullptr) *output = reply.value("output").toString().toUtf8();
  return reply.value("status").toInt(-1);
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
