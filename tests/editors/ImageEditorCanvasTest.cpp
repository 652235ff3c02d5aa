// The canvas driven by mouse and keys, through the editor controller (offscreen).
#include "EditorFixture.h"

#include "editors/controller/ToolPalette.h"
#include "editors/graphics/HVNEditorGraphicHilite.h"
#include "editors/graphics/HVNEditorGraphicRoundedArrow.h"
#include "editors/graphics/HVNEditorGraphicText.h"

#include <QAbstractButton>
#include <QColorSpace>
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
