// The still-capture road against its targets: the hot key to the frozen selector on screen (one
// 1920x1080 display, one 3840x2160 display, then two of them; the first capture after start-up,
// back-to-back captures and one after a long idle), and a full-screen selection to the PNG
// written, next to scrot writing the same screen in the same run.
//
// Runs on a private Xvfb that it starts itself (two displays through RandR monitors), showing a
// desktop-like picture: text, controls, gradients and a photograph-like area.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <memory>

#include "capture/CaptureControl.h"
#include "capture/FrozenScreen.h"
#include "capture/StaticScreenCapture.h"
#include "platform/AtomicFile.h"
#include "platform/PngWriter.h"
#include "widgets/BorderlessWindow.h"

namespace {

// Text, panels, a gradient and a smooth noisy "photo": what screens are made of.
class DesktopPicture : public QWidget {
 public:
  DesktopPicture() { setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(40, 70, 120));
    sky.setColorAt(1, QColor(180, 200, 230));
    p.fillRect(rect(), sky);
    QRandomGenerator random(42);
    // A photograph-like area.
    const QRect photo(width() * 6 / 10, height() / 10, width() * 3 / 10, height() * 4 / 10);
    QImage grain(photo.size(), QImage::Format_RGB32);
    for (int y = 0; y < grain.height(); ++y) {
      auto *row = reinterpret_cast<QRgb *>(grain.scanLine(y));
      for (int x = 0; x < grain.width(); ++x) {
        const int base = int(120 + 60 * std::sin(x / 37.0) * std::cos(y / 23.0));
        const int n = int(random.bounded(24));
        row[x] = qRgb(std::clamp(base + n, 0, 255), std::clamp(base / 2 + 60 + n, 0, 255), std::clamp(200 - base / 3 + n, 0, 255));
      }
    }
    p.drawImage(photo.topLeft(), grain);
    // Windows full of text and controls.
    for (int w = 0; w < 3; ++w) {
      const QRect frame(40 + w * width() / 5, 60 + w * height() / 8, width() / 2, height() / 2);
      p.fillRect(frame, QColor(250, 250, 250));
      p.fillRect(QRect(frame.topLeft(), QSize(frame.width(), 28)), QColor(225, 225, 230));
      p.setPen(Qt::black);
      QFont font;
      font.setPixelSize(13);
      p.setFont(font);
      for (int line = 0; line * 18 + 50 < frame.height(); ++line) {
        QString text;
        for (int word = 0; word < 14; ++word) text += QString(int(3 + random.bounded(7)), QChar('a' + random.bounded(26))) + ' ';
        p.drawText(frame.x() + 12, frame.y() + 50 + line * 18, text);
      }
      for (int b = 0; b < 4; ++b) {
        p.fillRect(QRect(frame.x() + 12 + b * 90, frame.bottom() - 40, 80, 26), QColor(60, 120, 220));
      }
    }
  }
};

struct Server {
  QProcess xvfb;
  bool start(QSize root, const std::vector<QRect> &monitors) {
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", QStringLiteral("%1x%2x24").arg(root.width()).arg(root.height()),
                        "-nolisten", "tcp", "-noreset"});
    if (!xvfb.waitForStarted() || !xvfb.waitForReadyRead(10000)) return false;
    const QByteArray display = ":" + xvfb.readLine().trimmed();
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int n = 0;
    for (const QRect &m : monitors) {
      QProcess xrandr;
      xrandr.start("xrandr", {"--setmonitor", QStringLiteral("M%1").arg(n),
                              QStringLiteral("%1/600x%2/340+%3+%4").arg(m.width()).arg(m.height()).arg(m.x()).arg(m.y()),
                              n == 0 ? "screen" : "none"});
      if (!xrandr.waitForFinished() || xrandr.exitCode() != 0) return false;
      ++n;
    }
    return true;
  }
  ~Server() {
    xvfb.kill();
    xvfb.waitForFinished();
  }
};

struct NullController : vesk::CaptureControlProtocol, vesk::CaptureFileNamer {
  void captureFinished(const vesk::CaptureResult &) override {}
  std::expected<QString, vesk::CaptureError> imageFilePath() override {
    return vesk::captureFailure(vesk::CaptureError::Kind::NoFile, QStringLiteral("no files"));
  }
  std::expected<QString, vesk::CaptureError> videoFilePath(const QString &) override {
    return vesk::captureFailure(vesk::CaptureError::Kind::NoFile, QStringLiteral("no files"));
  }
};

std::unique_ptr<DesktopPicture> gPicture;

void showPicture(QSize size) {
  gPicture = std::make_unique<DesktopPicture>();
  gPicture->setGeometry(QRect(QPoint(), size));
  gPicture->show();
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(20);
  }
}

// Lets the program sit idle with its event loop running, as between two hot keys.
void idle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

// The hot key's work: freeze, list windows, show one window per display, until all are exposed
// and painted. Its time in milliseconds.
double captureOnce(vesk::CaptureControl &control) {
  QElapsedTimer timer;
  timer.start();
  control.doCapture();
  for (;;) {
    QApplication::processEvents();
    bool exposed = true;
    for (vesk::BorderlessWindow *window : control.regionSelector().windows()) {
      exposed = exposed && window->windowHandle() != nullptr && window->windowHandle()->isExposed();
    }
    if (exposed) break;
  }
  for (vesk::BorderlessWindow *window : control.regionSelector().windows()) window->repaint();
  return double(timer.nsecsElapsed()) / 1e6;
}

void cancel(vesk::CaptureControl &control) {
  control.captureSelectorCancel();
  idle(30);
}

// Reported apart from the loop's back-to-back captures: the first capture after start-up (the
// program up and idle for a few seconds, as when a user first presses the hot key), and a capture
// after the program has sat idle for a while (in a virtual machine, memory the program gave back
// is handed to the host within seconds and costs again on its next use).
constexpr int kStartUpIdleMs = 3000;
constexpr int kLongIdleMs = 8000;

void BM_HotKeyToFrozenSelector(benchmark::State &state) {
  NullController parent;
  vesk::CaptureControl control(parent, parent);
  idle(kStartUpIdleMs);
  state.counters["first_ms"] = captureOnce(control);
  cancel(control);
  for (auto _ : state) {
    state.SetIterationTime(captureOnce(control) / 1000.0);
    cancel(control);
  }
  idle(kLongIdleMs);
  state.counters["after_idle_ms"] = captureOnce(control);
  cancel(control);
}

// A full-screen selection to the PNG on disk: crop of the frozen display, encode, atomic write.
void BM_FullScreenSelectionToPng(benchmark::State &state) {
  QTemporaryDir dir;
  const QRectF screen(QPointF(), QSizeF(gPicture->size()));
  const auto picture = vesk::StaticScreenCapture::captureScreenBitmapRepWithRect(screen);
  const std::vector<vesk::FrozenScreen> frozen = {{screen, 1.0, picture}};
  qint64 bytes = 0;
  for (auto _ : state) {
    auto image = vesk::FrozenScreens::crop(screen, frozen);
    auto png = vesk::PngWriter::encode(*image);
    bytes = png->size();
    if (!vesk::AtomicFile::write(dir.filePath("capture.png"), *png)) state.SkipWithError("write failed");
  }
  state.counters["bytes"] = double(bytes);
}

// The parts: crop and encode alone, and the durable write alone.
void BM_FullScreenEncodeOnly(benchmark::State &state) {
  const QRectF screen(QPointF(), QSizeF(gPicture->size()));
  const auto picture = vesk::StaticScreenCapture::captureScreenBitmapRepWithRect(screen);
  const std::vector<vesk::FrozenScreen> frozen = {{screen, 1.0, picture}};
  for (auto _ : state) {
    auto image = vesk::FrozenScreens::crop(screen, frozen);
    benchmark::DoNotOptimize(vesk::PngWriter::encode(*image, {.compressionLevel = 6, .threads = int(state.range(0))}));
  }
}

void BM_AtomicWriteOnly(benchmark::State &state) {
  QTemporaryDir dir;
  const QByteArray data(int(state.range(0)), 'x');
  for (auto _ : state) {
    if (!vesk::AtomicFile::write(dir.filePath("capture.png"), data)) state.SkipWithError("write failed");
  }
}

// scrot writing the same screen, process start included (its wall time as a user sees it).
void BM_ScrotSameScreen(benchmark::State &state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("scrot.png");
  for (auto _ : state) {
    QProcess scrot;
    scrot.start("scrot", {"-o", path});
    if (!scrot.waitForFinished(30000) || scrot.exitCode() != 0) state.SkipWithError("scrot failed");
  }
  state.counters["bytes"] = double(QFileInfo(path).size());
}

}  // namespace

int main(int argc, char **argv) {
  // Each set-up runs in a process of its own with the same arguments (taken before the benchmark
  // library consumes its own from argv).
  QStringList arguments;
  for (int a = 1; a < argc; ++a) arguments << QString::fromLocal8Bit(argv[a]);
  benchmark::Initialize(&argc, argv);
  struct Setup {
    const char *name;
    QSize root;
    std::vector<QRect> monitors;
    bool pngBenchmarks;
  };
  const Setup setups[] = {
      {"1920x1080", {1920, 1080}, {}, true},
      {"3840x2160", {3840, 2160}, {}, true},
      {"two 3840x2160", {7680, 2160}, {QRect(0, 0, 3840, 2160), QRect(3840, 0, 3840, 2160)}, false},
  };
  // Each set-up gets its own server and application (Qt binds to one display per process run),
  // so the program runs itself once per set-up.
  const QByteArray only = qgetenv("VESK_CAPTURE_BENCH_SETUP");
  if (only.isEmpty()) {
    int status = 0;
    for (int i = 0; i < int(std::size(setups)); ++i) {
      std::printf("== %s\n", setups[i].name);
      std::fflush(stdout);
      QProcess self;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("VESK_CAPTURE_BENCH_SETUP", QString::number(i));
      self.setProcessEnvironment(env);
      self.setProcessChannelMode(QProcess::ForwardedChannels);
      self.start(argv[0], arguments);
      self.waitForFinished(-1);
      status |= self.exitCode();
    }
    return status;
  }
  const Setup &setup = setups[only.toInt()];
  Server server;
  if (!server.start(setup.root, setup.monitors)) {
    std::fprintf(stderr, "capture bench: Xvfb or xrandr failed\n");
    return 1;
  }
  QApplication app(argc, argv);
  showPicture(setup.root);
  benchmark::RegisterBenchmark("HotKeyToFrozenSelector", BM_HotKeyToFrozenSelector)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  if (setup.pngBenchmarks) {
    benchmark::RegisterBenchmark("FullScreenSelectionToPng", BM_FullScreenSelectionToPng)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ScrotSameScreen", BM_ScrotSameScreen)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FullScreenEncodeOnly", BM_FullScreenEncodeOnly)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AtomicWriteOnly", BM_AtomicWriteOnly)->Arg(500000)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  gPicture.reset();
  return 0;
}
