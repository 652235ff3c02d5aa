// The image editor on a 5120 x 2880 capture holding 50 graphics (10 of them highlights): one frame
// of dragging a graphic (the model change, the back-buffer redraw of what changed, the highlight
// blend, and the copy to a window-sized area), and flattening the whole to a PNG file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "editors/canvas/ImageEditorView.h"
#include "editors/graphics/HVNEditorGraphicHilite.h"
#include "editors/graphics/HVNEditorGraphicRectangle.h"
#include "editors/graphics/HVNEditorGraphicRoundedArrow.h"
#include "editors/graphics/HVNEditorGraphicSimpleOutlinedText.h"
#include "editors/model/ImageEditorModel.h"
#include "editors/render/CanvasRenderer.h"
#include "editors/render/CapturePngWriter.h"

namespace {

using namespace vesk;

constexpr QSize kCapture(5120, 2880);
constexpr QSize kWindow(1600, 1000);

QImage makeCapture() {
  QImage image(kCapture, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, kCapture.width(), kCapture.height());
  gradient.setColorAt(0, QColor(40, 70, 120));
  gradient.setColorAt(1, QColor(230, 230, 210));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(Qt::black);
  QFont font;
  font.setPixelSize(18);
  painter.setFont(font);
  for (int y = 40; y < kCapture.height(); y += 36) {
    painter.drawText(40, y, QStringLiteral("The quick brown fox jumps over the lazy dog %1").arg(y));
  }
  return image;
}

GraphicOptions optionsFor(EditorTool tool, QColor color) {
  GraphicOptions options;
  options.strokeColor = color;
  options.lineWidth = 3;
  options.shadow = editorShadow();
  options.tool = tool;
  options.fillStroke = tool == EditorTool::Rectangle ? FillStroke::Stroke : FillStroke::Fill;
  if (tool == EditorTool::Text) options.backgroundColor = QColor(Qt::white);
  return options;
}

// 50 graphics crowded into the window's area, so a drag crosses others: 20 arrows, 10 boxes, 10
// texts, 10 highlights.
struct Scene {
  Scene() {
    model.initWithImage(makeCapture());
    QRandomGenerator random(7);
    const auto point = [&](int w, int h) {
      return QPointF(random.bounded(w), random.bounded(h));
    };
    for (int i = 0; i < 50; ++i) {
      const QPointF a = point(kWindow.width() - 300, kWindow.height() - 200) + QPointF(400, 300);
      const QPointF b = a + point(500, 300) + QPointF(40, 40);
      HVNEditorGraphic::Ptr g;
      if (i % 5 == 0) {
        g = std::make_shared<HVNEditorGraphicHilite>(&model, optionsFor(EditorTool::Highlight, i % 10 ? Qt::yellow : Qt::green));
      } else if (i % 5 == 1 || i % 5 == 3) {
        g = std::make_shared<HVNEditorGraphicRoundedArrow>(&model, optionsFor(EditorTool::Arrow, Qt::red));
      } else if (i % 5 == 2) {
        g = std::make_shared<HVNEditorGraphicRectangle>(&model, optionsFor(EditorTool::Rectangle, Qt::red));
      } else {
        auto text = std::make_shared<HVNEditorGraphicSimpleOutlinedText>(&model, optionsFor(EditorTool::Text, Qt::red));
        g = text;
      }
      g->updateWithPoint(a);
      g->updateWithPoint(b);
      model.addGraphic(g);
      if (auto text = std::dynamic_pointer_cast<HVNEditorGraphicText>(g)) {
        text->stopEditingInView();
        text->setContents(QStringLiteral("Note %1: look here").arg(i));
      }
    }
  }
  ImageEditorModel model;
};

Scene &scene() {
  static Scene s;
  return s;
}

enum class Drag { Move, Resize };

void dragFrames(benchmark::State &state, std::size_t graphicIndex, Drag drag = Drag::Move) {
  Scene &s = scene();
  ImageEditorView canvas;
  canvas.setModel(&s.model);
  const QRect visible(QPoint(400, 300), kWindow);
  canvas.renderDirty(QRect(QPoint(0, 0), kCapture));
  QImage window(kWindow, QImage::Format_ARGB32_Premultiplied);
  HVNEditorGraphic::Ptr dragged = s.model.graphics().at(graphicIndex);
  int step = 0;
  for (auto _ : state) {
    const QPointF delta = (step++ / 40) % 2 ? QPointF(-3, -2) : QPointF(3, 2);
    if (drag == Drag::Move) {
      dragged->moveBy(delta);
    } else {
      dragged->moveHandle(GraphicHandle::MoveSecondPoint, dragged->points()[1] + delta);
    }
    canvas.renderDirty(visible);
    QPainter painter(&window);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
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
    const long before = residentNowKb();
    const QImage flat = CanvasRenderer::flatten(s.model);
    const auto written = CapturePngWriter::write(flat, path);
    if (!written) state.SkipWithError("the PNG could not be written");
    extraKb = std::max(extraKb, residentPeakKb() - before);
  }
  state.counters["peak_extra_MB"] = static_cast<double>(extraKb) / 1024.0;
  state.counters["png_MB"] = static_cast<double>(QFile(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FlattenToPng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
