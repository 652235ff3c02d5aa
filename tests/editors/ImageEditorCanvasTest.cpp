// The canvas driven by mouse and keys, through the editor controller (offscreen).
#include "EditorFixture.h"

#include "editors/controller/ToolPalette.h"
#include "editors/graphics/HVNEditorGraphicHilite.h"
#include "editors/graphics/HVNEditorGraphicRoundedArrow.h"
#include "editors/graphics/HVNEditorGraphicText.h"
#include "editors/render/CanvasRenderer.h"
#include "support/TableRows.h"
#include "support/Wait.h"

#include <QAbstractButton>
#include <QColorSpace>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace vesk {
namespace {

class ImageEditorCanvasTest : public test::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    open();
  }
  HVNEditorGraphic::Ptr graphic(std::size_t i) { return model().graphics().at(i); }
};

TEST_F(ImageEditorCanvasTest, DrawingAnArrowIsOneStepThatRedoBringsBack) {
  drag({40, 40}, {200, 120});
  ASSERT_EQ(model().graphics().size(), 1u);
  auto arrow = std::dynamic_pointer_cast<HVNEditorGraphicRoundedArrow>(graphic(0));
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->points(), (QList<QPointF>{{40, 40}, {200, 120}}));
  EXPECT_EQ(undo().undoStepCount(), 1u);
  EXPECT_TRUE(editor->toolPalette()->undoButton()->isEnabled());
  EXPECT_FALSE(editor->toolPalette()->redoButton()->isEnabled());

  editor->undo();
  EXPECT_TRUE(model().graphics().empty());
  EXPECT_FALSE(editor->toolPalette()->undoButton()->isEnabled());
  EXPECT_TRUE(editor->toolPalette()->redoButton()->isEnabled());
  editor->redo();
  ASSERT_EQ(model().graphics().size(), 1u);
  EXPECT_EQ(graphic(0), arrow);
}

// A new capture's editor opens on the pixels handed over with it, not on its file; its canvas
// shows them while its back buffer is still being made, and a graphic drawn at once shows too.
TEST_F(ImageEditorCanvasTest, ANewCaptureOpensOnItsPixelsAndShowsThemAtOnce) {
  QImage handed(400, 300, QImage::Format_RGB32);
  handed.fill(QColor(250, 10, 10));   // the file holds another colour
  editor = ImageEditorController::initWithCapture(newCapture(), QPointF(50, 50), &delegate, handed);
  EXPECT_EQ(model().baseImage().pixelColor(10, 10), QColor(250, 10, 10));
  EXPECT_EQ(canvas().grab().toImage().pixelColor(10, 10), QColor(250, 10, 10));
  drag({40, 40}, {200, 120});
  const QImage drawn = canvas().grab().toImage();
  EXPECT_NE(drawn.pixelColor(120, 80), QColor(250, 10, 10)) << "the arrow does not show";
  EXPECT_EQ(drawn.pixelColor(10, 290), QColor(250, 10, 10));
  EXPECT_FALSE(canvas().backBuffer().isNull());
}

// The back buffer, made on a worker, comes with the capture drawn in it as the canvas shows it
// (white under a translucent one): its arrival repaints nothing, and a graphic drawn then draws
// on it. Taking and losing the focus repaints the focus ring, not the whole canvas (a copy of the
// whole capture, 33 MB at 4K).
TEST_F(ImageEditorCanvasTest, TheCanvasIsNotRepaintedWholeForItsBufferOrItsFocus) {
  test::forEachRow({QColor(250, 10, 10), QColor(250, 10, 10, 100)}, [&](const QColor colour) {
    QImage handed(400, 300, QImage::Format_ARGB32);
    handed.fill(colour);
    editor = ImageEditorController::initWithCapture(newCapture(), QPointF(50, 50), &delegate, handed);
    ASSERT_TRUE(test::waitUntil([&] { return !canvas().backBuffer().isNull(); }));
    const QImage drawn = CanvasRenderer::flatten(model()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(canvas().backBuffer().pixel(10, 10), drawn.pixel(10, 10)) << colour.alpha();
    EXPECT_EQ(canvas().backBuffer().pixel(399, 299), drawn.pixel(399, 299)) << colour.alpha();

    // The offscreen platform activates each window it shows: those activations are over first.
    test::runEventsFor(100);
    // The pixels each paint of the canvas covers.
    struct PaintLog : QObject {
      std::vector<int> areas;
      bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::Paint) return false;
        int area = 0;
        for (const QRect &rect : static_cast<QPaintEvent *>(event)->region()) area += rect.width() * rect.height();
        areas.push_back(area);
        return false;
      }
    } log;
    canvas().installEventFilter(&log);
    canvas().window()->activateWindow();
    canvas().setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(test::waitFor([&] { return canvas().hasFocus(); }, 2000));
    editor->titleField()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(test::waitFor([&] { return !canvas().hasFocus(); }, 2000));
    ASSERT_TRUE(test::waitForQueuedCalls());
    canvas().removeEventFilter(&log);
    EXPECT_FALSE(log.areas.empty()) << "the ring was not drawn";
    for (const int area : log.areas) EXPECT_LT(area, 400 * 300 / 4);

    drag({40, 40}, {200, 120});
    EXPECT_NE(canvas().grab().toImage().pixelColor(120, 80), drawn.pixelColor(120, 80));
  });
}

TEST_F(ImageEditorCanvasTest, AClickWithoutADragCreatesNothing) {
  click({100, 100});
  EXPECT_TRUE(model().graphics().empty());
  EXPECT_FALSE(undo().canUndo());
}

TEST_F(ImageEditorCanvasTest, SelectingAndDraggingInOnePressIsOneStep) {
  drag({40, 40}, {200, 40});
  auto arrow = graphic(0);
  drag({120, 40}, {120, 140});  // grab the shaft and move it down
  EXPECT_EQ(arrow->points(), (QList<QPointF>{{40, 140}, {200, 140}}));
  EXPECT_EQ(canvas().selectedObject(), arrow);
  EXPECT_EQ(undo().undoStepCount(), 2u);

  editor->undo();  // the move and the selection together
  EXPECT_EQ(arrow->points(), (QList<QPointF>{{40, 40}, {200, 40}}));
  EXPECT_EQ(canvas().selectedObject(), nullptr);
  editor->redo();
  EXPECT_EQ(arrow->points(), (QList<QPointF>{{40, 140}, {200, 140}}));
  EXPECT_EQ(canvas().selectedObject(), arrow);
}

TEST_F(ImageEditorCanvasTest, SelectingByAClickIsAStepOfItsOwn) {
  drag({40, 40}, {200, 40});
  drag({40, 100}, {200, 100});
  auto first = graphic(0), second = graphic(1);
  click({120, 40});
  EXPECT_EQ(canvas().selectedObject(), first);
  click({120, 100});
  EXPECT_EQ(canvas().selectedObject(), second);
  editor->undo();
  EXPECT_EQ(canvas().selectedObject(), first);
  editor->undo();
  EXPECT_EQ(canvas().selectedObject(), nullptr);
  EXPECT_EQ(model().graphics().size(), 2u);
}

TEST_F(ImageEditorCanvasTest, DraggingAHandleIsOneStep) {
  editor->changeToTool(EditorTool::Rectangle);
  drag({50, 50}, {150, 120});
  auto rect = graphic(0);
  click({50, 80});               // select it by its left edge
  drag({150, 120}, {250, 200});  // its lower-right handle
  EXPECT_EQ(rect->points(), (QList<QPointF>{{50, 50}, {250, 200}}));
  editor->undo();
  EXPECT_EQ(rect->points(), (QList<QPointF>{{50, 50}, {150, 120}}));
}

TEST_F(ImageEditorCanvasTest, DeleteRemovesTheSelectionAndUndoPutsItBackInPlace) {
  drag({40, 40}, {200, 40});
  drag({40, 100}, {200, 100});
  drag({40, 160}, {200, 160});
  auto middle = graphic(1);
  key(Qt::Key_Delete);  // nothing selected: nothing happens
  EXPECT_EQ(model().graphics().size(), 3u);
  click({120, 100});
  key(Qt::Key_Backspace);
  EXPECT_EQ(model().graphics().size(), 2u);
  EXPECT_EQ(canvas().selectedObject(), nullptr);
  editor->undo();
  ASSERT_EQ(model().graphics().size(), 3u);
  EXPECT_EQ(graphic(1), middle);
  EXPECT_EQ(canvas().selectedObject(), middle);
}

TEST_F(ImageEditorCanvasTest, AltPressOverAGraphicStartsANewOneOnTop) {
  drag({40, 40}, {200, 40});
  auto below = graphic(0);
  drag({120, 40}, {120, 200}, Qt::AltModifier);
  ASSERT_EQ(model().graphics().size(), 2u);
  EXPECT_EQ(graphic(0), below);
  EXPECT_EQ(graphic(1)->points(), (QList<QPointF>{{120, 40}, {120, 200}}));
  EXPECT_EQ(below->points(), (QList<QPointF>{{40, 40}, {200, 40}}));
}

TEST_F(ImageEditorCanvasTest, ADoubleClickOpensATextButNotAnArrow) {
  drag({40, 40}, {200, 40});
  doubleClick({120, 40});
  EXPECT_EQ(editor->editedGraphic(), nullptr);

  editor->changeToTool(EditorTool::Text);
  drag({60, 150}, {260, 200});
  QTest::keyClicks(editor->editedGraphic()->textEditor(), "note");
  click({350, 280});  // ends the edit
  ASSERT_EQ(editor->editedGraphic(), nullptr);
  auto text = std::dynamic_pointer_cast<HVNEditorGraphicText>(graphic(1));
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->isEditing());
  doubleClick({100, 170});
  EXPECT_EQ(editor->editedGraphic(), text.get());
  EXPECT_TRUE(text->isEditing());
}

TEST_F(ImageEditorCanvasTest, TheFlattenedImageHasTheCaptureSizeAndNoHandles) {
  editor->changeToTool(EditorTool::Rectangle);
  drag({50, 50}, {150, 120});
  click({50, 80});
  ASSERT_TRUE(canvas().selectedObject());
  const QImage flat = editor->image().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(flat.size(), QSize(400, 300));
  EXPECT_EQ(flat.colorSpace(), QColorSpace(QColorSpace::SRgb));
  EXPECT_EQ(canvas().selectedObject(), nullptr);
  // The handle at the top-left corner would be a white disc; the corner is the red outline.
  EXPECT_EQ(flat.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(flat.pixel(100, 85), qRgb(200, 220, 240));
}

// What the window shows, as the toolkit last painted it: partial repaints included, unlike a grab
// of the widget, which paints it whole.
QImage shownPixels(QWidget &window) {
  return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A selected graphic dragged in steps, each painted on its own as on screen: where its handles
// were, the capture shows again; none of them stays behind as a trail.
TEST_F(ImageEditorCanvasTest, DraggingASelectedGraphicLeavesNoHandlesWhereItWas) {
  const struct {
    EditorTool tool;
    int lineWidth;
    QPoint grip;  // on the graphic: the arrow's shaft, the rectangle's left side
  } cases[] = {{EditorTool::Arrow, 3, {110, 80}},
               {EditorTool::Rectangle, 1, {60, 80}},
               {EditorTool::Rectangle, 3, {60, 80}},
               {EditorTool::Highlight, 3, {110, 80}}};
  QWidget &window = *editor->window();
  ASSERT_TRUE(test::waitUntilExposed(window));
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(int(c.tool) * 100 + c.lineWidth);
    while (!model().graphics().empty()) model().deleteGraphic(graphic(0));
    editor->changeToTool(c.tool);
    editor->changeWidth(c.lineWidth);
    drag({60, 60}, {160, 100});
    ASSERT_EQ(model().graphics().size(), 1u);
    const HVNEditorGraphic::Ptr moved = graphic(0);
    click(c.grip);
    ASSERT_EQ(canvas().selectedObject(), moved);
    QCoreApplication::processEvents();

    std::vector<QPointF> handlesPassed;
    const QPoint grip = c.grip;
    press(grip);
    mHeld = true;
    for (int step = 1; step <= 6; ++step) {
      for (const ControlPoint &handle : moved->controlPoints()) handlesPassed.push_back(handle.centre);
      moveTo(grip + QPoint(7 * step, 23 * step));
      QCoreApplication::processEvents();  // each step painted by itself, only where it changed
    }
    mHeld = false;
    release(grip + QPoint(42, 138));
    QCoreApplication::processEvents();

    const QImage shown = shownPixels(window);
    const QRectF now = moved->drawingExtent().adjusted(-6, -6, 6, 6);
    for (const QPointF &centre : handlesPassed) {
      for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
          const QPointF at = centre + QPointF(dx, dy);
          if (now.contains(at) || !QRectF(0, 0, 400, 300).contains(at)) continue;
          const QPoint pixel = canvas().mapTo(&window, canvas().convertToWidget(QRectF(at, QSizeF())).topLeft().toPoint());
          ASSERT_EQ(shown.pixel(pixel) & 0xffffff, qRgb(200, 220, 240) & 0xffffff)
              << "left at " << at.x() << "," << at.y() << " of a handle at " << centre.x() << ","
              << centre.y();
        }
      }
    }
  });
}

TEST_F(ImageEditorCanvasTest, AtHalfScaleAClickReachesTheModelAtTwiceItsPosition) {
  canvas().setScaleFactor(0.5);
  EXPECT_EQ(canvas().convertToCanvas(QPointF(50, 50)), QPointF(100, 100));
  drag({50, 50}, {100, 50});
  ASSERT_EQ(model().graphics().size(), 1u);
  EXPECT_EQ(graphic(0)->points(), (QList<QPointF>{{100, 100}, {200, 100}}));
}

TEST_F(ImageEditorCanvasTest, HoldingSpaceScrollsWithThePointerAndRepeatsDoNotEndIt) {
  QScrollArea scroll;
  scroll.resize(200, 150);
  canvas().setParent(nullptr);
  scroll.setWidget(&canvas());
  scroll.show();
  scroll.horizontalScrollBar()->setValue(100);
  scroll.verticalScrollBar()->setValue(100);
  const QCursor before = canvas().cursor();

  key(Qt::Key_Space);
  EXPECT_TRUE(canvas().isHandScrolling());
  key(Qt::Key_Space, true, QEvent::KeyRelease);  // the X server's repeat: release, press
  key(Qt::Key_Space, true);
  EXPECT_TRUE(canvas().isHandScrolling());
  drag({150, 150}, {170, 180});
  EXPECT_TRUE(model().graphics().empty());
  EXPECT_LT(scroll.horizontalScrollBar()->value(), 100);
  EXPECT_LT(scroll.verticalScrollBar()->value(), 100);
  key(Qt::Key_Space, false, QEvent::KeyRelease);
  EXPECT_FALSE(canvas().isHandScrolling());
  EXPECT_EQ(canvas().cursor().shape(), before.shape());
  scroll.takeWidget();
  canvas().setParent(editor->window());
}

}  // namespace
}  // namespace vesk
