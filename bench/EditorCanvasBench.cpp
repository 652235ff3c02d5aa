// The image editor on a 5120 x 2880 capture holding 50 graphics (10 of them highlights): one frame
// of dragging a graphic (the model change, the back-buffer redraw of what changed, the highlight
// blend, and the copy to a window-sized area), and flattening the whole to a PNG file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "EditorBenchScene.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/render/CanvasRenderer.h"
#include "editors/render/CapturePngWriter.h"

namespace {

using namespace vesk;
using namespace vesk::bench;

// The scene, with its graphics.
struct Scene {
  Scene() {
    model.initWithImage(makeCapture());
    addGraphics(model);
  }
  ImageEditorModel model;
};

// Built on first call, so after main's QApplication exists; every benchmark works on this one
// model, so a graphic's position after one drag carries into the next benchmark.
Scene &scene() {
  static Scene s;
  return s;
}

enum class Drag { Move, Resize };

// graphicIndex follows addGraphics' order: 0 is a highlight, 1 an arrow, 2 a box.
void dragFrames(benchmark::State &state, std::size_t graphicIndex, Drag drag = Drag::Move) {
  Scene &s = scene();
  ImageEditorView canvas;
  canvas.setModel(&s.model);
  const QRect visible(QPoint(400, 300), kWindow);
  // One full render first, so each timed frame starts from a complete back buffer.
  canvas.renderDirty(QRect(QPoint(0, 0), kCapture));
  QImage window(kWindow, QImage::Format_ARGB32_Premultiplied);
  HVNEditorGraphic::Ptr dragged = s.model.graphics().at(graphicIndex);
  int step = 0;
  for (auto _ : state) {
    // The direction flips every 40 frames: frames 0 to 39 add (3, 2), 40 to 79 subtract it, so the
    // graphic stays within 120 x 80 px of where the loop began.
    const QPointF delta = (step++ / 40) % 2 ? QPointF(-3, -2) : QPointF(3, 2);
    if (drag == Drag::Move) {
      dragged->moveBy(delta);
    } else {
      // A resize moves only the second point, the one addGraphics set to b.
      dragged->moveHandle(GraphicHandle::MoveSecondPoint, dragged->points()[1] + delta);
    }
    canvas.renderDirty(visible);
    QPainter painter(&window);
    // Source replaces the window's pixels rather than blending over the previous frame.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The visible part of the back buffer lands at the window's origin; both are kWindow in size,
    // so nothing is scaled.
    painter.drawImage(QPoint(0, 0), canvas.backBuffer(), visible);
  }
}

void BM_DragArrowFrame(benchmark::State &state) { dragFrames(state, 1); }
BENCHMARK(BM_DragArrowFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DragBoxFrame(benchmark::State &state) { dragFrames(state, 2); }
BENCHMARK(BM_DragBoxFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DragHighlightFrame(benchmark::State &state) { dragFrames(state, 0); }
BENCHMARK(BM_DragHighlightFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resizing by a handle draws the box and its shadow again on every step.
void BM_ResizeBoxFrame(benchmark::State &state) { dragFrames(state, 2, Drag::Resize); }
BENCHMARK(BM_ResizeBoxFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Parses a line such as "VmHWM:   123456 kB" to 123456; 0 when the file cannot be read or has no
// such line.
long residentPeakKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

long residentNowKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

void BM_FlattenToPng(benchmark::State &state) {
  Scene &s = scene();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("flat.png"));
  long extraKb = 0;
  for (auto _ : state) {
    // The kernel's peak resident size starts again from here.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");
    reset.close();
    // Taken after the reset, so the peak minus this is what flattening and writing added above the
    // starting resident size.
    const long before = residentNowKb();
    const QImage flat = CanvasRenderer::flatten(s.model);
    const auto written = CapturePngWriter::write(flat, path);
    if (!written) state.SkipWithError("the PNG could not be written");
    // The largest extra over the three iterations is reported.
    extraKb = std::max(extraKb, residentPeakKb() - before);
  }
  state.counters["peak_extra_MB"] = static_cast<double>(extraKb) / 1024.0;
  // The last iteration's PNG, still in dir until the function returns.
  state.counters["png_MB"] = static_cast<double>(QFile(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FlattenToPng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
  // Offscreen unless a platform is given, so the bench runs without a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
