/*
 * Builds an image editor model over a plain filled image and makes graphics from a start and an
 * end point, as a drag with one of the editor's tools would. `make` only builds a graphic tied to
 * the model; `add` also hands it to the model. `options` gives both a stroke color, a line width
 * and an optional shadow.
 */
#pragma once

#include "editors/graphics/HVNEditorGraphicHilite.h"
#include "editors/graphics/HVNEditorGraphicRectangle.h"
#include "editors/graphics/HVNEditorGraphicRoundedArrow.h"
#include "editors/graphics/HVNEditorGraphicSimpleOutlinedText.h"
#include "editors/model/ImageEditorModel.h"

#include <QImage>
#include <memory>

namespace vesk::test {

// A model over a plain capture, and graphics made the way the editor's tools make them.
struct ModelFixture {
  explicit ModelFixture(QSize size = QSize(400, 300), QColor fill = Qt::white) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    model.initWithImage(image);
  }

  static GraphicOptions options(QColor color = Qt::red, int lineWidth = 3, bool shadow = false) {
    GraphicOptions o;
    o.strokeColor = color;
    o.lineWidth = lineWidth;
    // The shadow is set only when asked for; otherwise `o` keeps the shadow GraphicOptions starts
    // with.
    if (shadow) o.shadow = editorShadow();
    return o;
  }

  template <typename Graphic>
  std::shared_ptr<Graphic> make(QPointF from, QPointF to, GraphicOptions o = options()) {
    auto graphic = std::make_shared<Graphic>(&model, o);
    // Two updates, `from` then `to`, with nothing in between.
    graphic->updateWithPoint(from);
    graphic->updateWithPoint(to);
    return graphic;
  }

  // Added as the tools add them: one undo step each.
  template <typename Graphic>
  std::shared_ptr<Graphic> add(QPointF from, QPointF to, GraphicOptions o = options()) {
    auto graphic = make<Graphic>(from, to, o);
    model.addGraphic(graphic);
    return graphic;
  }

  // Built but never added to the model; only its fill and stroke setting differs from the default
  // options.
  std::shared_ptr<HVNEditorGraphicRectangle> strokedRect(QPointF from, QPointF to) {
    GraphicOptions o = options();
    o.fillStroke = FillStroke::Stroke;
    return make<HVNEditorGraphicRectangle>(from, to, o);
  }

  ImageEditorModel model;
};

}  // namespace vesk::test
