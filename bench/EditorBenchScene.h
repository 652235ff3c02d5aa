/*
 * Builds the fixed scene the editor benchmarks share: makeCapture paints the large capture image,
 * optionsFor gives each tool's drawing options, and addGraphics places graphics on a model from a
 * seeded generator, so every run builds the same layout. addGraphics sets a text graphic's
 * contents only after the graphic is in the model.
 */
#pragma once

// The scene the editor benchmarks drag in: a 5120 x 2880 capture of text on a gradient holding 50
// graphics (20 arrows, 10 boxes, 10 texts, 10 highlights) crowded into a window-sized area, so a
// drag crosses others.
#include <QPainter>
#include <QRandomGenerator>

#include "editors/graphics/HVNEditorGraphicHilite.h"
#include "editors/graphics/HVNEditorGraphicRectangle.h"
#include "editors/graphics/HVNEditorGraphicRoundedArrow.h"
#include "editors/graphics/HVNEditorGraphicSimpleOutlinedText.h"
#include "editors/model/ImageEditorModel.h"

namespace vesk::bench {

constexpr QSize kCapture(5120, 2880);
constexpr QSize kWindow(1600, 1000);

inline QImage makeCapture() {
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
  // Lines every 36 px from y = 40 give 79 lines on the 2880 px height, each ending in its own
  // baseline y.
  for (int y = 40; y < kCapture.height(); y += 36) {
    painter.drawText(40, y,
                     QStringLiteral("The quick brown fox jumps over the lazy dog %1").arg(y));
  }
  return image;
}

inline GraphicOptions optionsFor(EditorTool tool, QColor color) {
  GraphicOptions options;
  options.strokeColor = color;
  options.lineWidth = 3;
  options.shadow = editorShadow();
  options.tool = tool;
  // Boxes are outlined; arrows, highlights and texts are filled, and texts also get a white
  // background.
  options.fillStroke = tool == EditorTool::Rectangle ? FillStroke::Stroke : FillStroke::Fill;
  if (tool == EditorTool::Text) options.backgroundColor = QColor(Qt::white);
  return options;
}

// Adds the 50 graphics to `model`; the first is a highlight, the second an arrow, the third a box.
inline void addGraphics(ImageEditorModel &model) {
  // The fixed seed gives the same 50 positions on every run.
  QRandomGenerator random(7);
  const auto point = [&](int w, int h) { return QPointF(random.bounded(w), random.bounded(h)); };
  for (int i = 0; i < 50; ++i) {
    // bounded(w) returns 0 to w - 1, so a lies in x 400 to 1699, y 300 to 1099, and b lies 40 to
    // 539 px right of and 40 to 339 px below it.
    const QPointF a = point(kWindow.width() - 300, kWindow.height() - 200) + QPointF(400, 300);
    const QPointF b = a + point(500, 300) + QPointF(40, 40);
    HVNEditorGraphic::Ptr g;
    // i % 5 repeats highlight, arrow, box, arrow, text; highlights at i = 0, 10, 20 and so on are
    // green, those at 5, 15 and so on yellow.
    if (i % 5 == 0) {
      g = std::make_shared<HVNEditorGraphicHilite>(
          &model, optionsFor(EditorTool::Highlight, i % 10 ? Qt::yellow : Qt::green));
    } else if (i % 5 == 1 || i % 5 == 3) {
      g = std::make_shared<HVNEditorGraphicRoundedArrow>(&model,
                                                         optionsFor(EditorTool::Arrow, Qt::red));
    } else if (i % 5 == 2) {
      g = std::make_shared<HVNEditorGraphicRectangle>(&model,
                                                      optionsFor(EditorTool::Rectangle, Qt::red));
    } else {
      auto text = std::make_shared<HVNEditorGraphicSimpleOutlinedText>(
          &model, optionsFor(EditorTool::Text, Qt::red));
      g = text;
    }
    g->updateWithPoint(a);
    g->updateWithPoint(b);
    model.addGraphic(g);
    // Contents are set after the graphic is in the model and its editing in the view has stopped.
    if (auto text = std::dynamic_pointer_cast<HVNEditorGraphicText>(g)) {
      text->stopEditingInView();
      text->setContents(QStringLiteral("Note %1: look here").arg(i));
    }
  }
}

}  // namespace vesk::bench
