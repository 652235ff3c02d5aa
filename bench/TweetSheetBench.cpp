// The tweet sheet stays responsive while its capture uploads: the time from a key press in the
// tweet's text to the text view's finished repaint, measured while a 100 MB capture goes to the
// loopback fake of the hosting service (in this process, paced to about 50 MB/s so the upload
// lasts). The sheet signs in through its sign-in hook, so no keyring is needed. Target: under
// 16 ms (one frame) at the worst.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

#include "FakeHostoraService.h"
#include "destinations/twitter/TwitterPreflightController.h"
#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterTextView.h"
#include "hosting/HostoraOMatic.h"
#include "hosting/HostoraServiceSettings.h"
#include "platform/UserDefaults.h"

namespace {

using namespace vesk;

constexpr qint64 kFileSize = 100LL * 1024 * 1024;

QString writeCapture(const QTemporaryDir &dir) {
  const QString path = dir.filePath(QStringLiteral("capture.png"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  QByteArray block(1 << 20, Qt::Uninitialized);
  for (qsizetype i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131) ^ (i >> 7));
  for (qint64 written = 0; written < kFileSize; written += block.size()) file.write(block);
  return path;
}

void BM_TweetSheetKeyToRepaintDuringUpload(benchmark::State &state) {
  QTemporaryDir dir;
  test::FakeHostoraService fake;
  fake.addUser(QStringLiteral("bench"), QStringLiteral("bench@example.com"),
               QStringLiteral("bench password"));
  fake.server().setBodyPace({.bytesPerTick = 256 * 1024, .tickMs = 5});
  UserDefaults &defaults = UserDefaults::standard();
  defaults.setString(fake.endpoint(), HostoraServiceSettings::kEndpointKey);
  defaults.setString(fake.options().apiKey, HostoraServiceSettings::kAPIKeyKey);
  defaults.setString(fake.options().secretKey, HostoraServiceSettings::kSecretKeyKey);
  HostoraOMatic::setHostoraProxyUrl(fake.options().webHost);

  auto profile = std::make_shared<TwitterProfile>();
  profile->setHostoraEmailAddress(QStringLiteral("bench@example.com"));
  auto capture = CaptureInfo::create();
  capture->setFilePath(writeCapture(dir));
  capture->setTitle(QStringLiteral("Bench"));
  capture->setSize(QSizeF(1920, 1080));

  TwitterPreflightController sheet(profile);
  const QString code = fake.authCodeFor(QStringLiteral("bench"));
  sheet.setHostoraSignIn([code](const QString &) -> std::optional<QVariantMap> {
    return QVariantMap{{QStringLiteral("emailAddress"), QStringLiteral("bench@example.com")},
                       {QStringLiteral("authCode"), code}};
  });
  sheet.window()->show();
  sheet.setCaptureInfoAndUpload(capture);
  TwitterTextView *text = sheet.textView();
  text->setFocus();

  double worst = 0;
  int duringUpload = 0;
  for (auto _ : state) {
    QCoreApplication::processEvents();  // the upload's progress reaches the marker meanwhile
    if (!sheet.uploadCompleted()) ++duringUpload;
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(text, &press);
    QApplication::sendEvent(text, &release);
    text->viewport()->repaint();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
    if (text->toPlainText().size() > 120) text->setPlainText(QString());
  }
  state.counters["worst_ms"] = worst * 1000;
  state.counters["presses_during_upload"] = duringUpload;
}
BENCHMARK(BM_TweetSheetKeyToRepaintDuringUpload)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The sheet's settings and the keyring stay out of the user's files.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());
  qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
