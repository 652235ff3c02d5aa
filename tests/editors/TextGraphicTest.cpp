// Text boxes edited in place on the canvas, their undo steps, and the font selector's hand in it.
#include "EditorFixture.h"

#include "editors/graphics/HVNEditorGraphicRoundedArrow.h"
#include "editors/graphics/HVNEditorGraphicSimpleOutlinedText.h"
#include "editors/render/CanvasRenderer.h"
#include "editors/text/FontSelector.h"
#include "widgets/HVNSlider.h"
#include "widgets/SelectiveColorWellTextView.h"

namespace vesk {
namespace {

class TextGraphicTest : public test::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    open();
  }
  std::shared_ptr<HVNEditorGraphicText> textAt(std::size_t i) {
    return std::dynamic_pointer_cast<HVNEditorGraphicText>(model().graphics().at(i));
  }
  void type(const QString &text) {
    ASSERT_TRUE(editor->editedGraphic());
    QTest::keyClicks(editor->editedGraphic()->textEditor(), text);
  }
  void newText(QPoint at, const QString &text, std::optional<QPoint> to = std::nullopt) {
    editor->changeToTool(EditorTool::Text);
    drag(at, to.value_or(at));
    type(text);
  }
};

TEST_F(TextGraphicTest, AClickedBoxGrowsWithTheTextAndADraggedOneWraps) {
  editor->changeToTool(EditorTool::Text);
  click({50, 50});
  auto grown = textAt(0);
  EXPECT_EQ(grown->bounds(), QRectF(50, 50, 20, 20));
  type("A longer line of text");
  const QRectF wide = grown->bounds();
  EXPECT_GT(wide.width(), 100);
  EXPECT_EQ(wide.topLeft(), QPointF(50, 50));
  EXPECT_EQ(std::round(grown->requiredSize(1000000).width()), wide.width());

  click({300, 280});  // ends the edit
  drag({60, 150}, {260, 200});
  auto boxed = textAt(1);
  type("words that will not fit on one line of two hundred points, so they wrap");
  EXPECT_EQ(boxed->bounds(), QRectF(60, 150, 200, 50));
  EXPECT_GT(boxed->requiredSize(200).height(), 50);  // it wrapped
}

TEST_F(TextGraphicTest, TypingAndClickingElsewhereIsOneStepAndAReEditIsAnother) {
  newText({50, 50}, "first");
  click({300, 280});
  EXPECT_EQ(undo().undoStepCount(), 1u);
  auto text = textAt(0);
  doubleClick({55, 55});
  ASSERT_EQ(editor->editedGraphic(), text.get());
  QTest::keyClick(text->textEditor(), Qt::Key_End);
  type(" and second");
  click({300, 280});
  EXPECT_EQ(text->text(), "first and second");
  EXPECT_FALSE(text->isEditing());

  editor->undo();  // the re-edit
  EXPECT_EQ(text->text(), "first");
  editor->undo();  // the selection that began the double-click
  editor->undo();  // the creation
  EXPECT_TRUE(model().graphics().empty());
  EXPECT_FALSE(undo().canUndo());
}

TEST_F(TextGraphicTest, AnEmptyClosedBoxLeavesNoTraceAndAClickThatClosesABoxMakesNoNewOne) {
  drag({40, 40}, {200, 40});  // an arrow first
  editor->changeToTool(EditorTool::Text);
  click({100, 150});
  ASSERT_EQ(model().graphics().size(), 2u);
  click({250, 250});  // closes the empty box; the text tool makes nothing with this click
  EXPECT_EQ(model().graphics().size(), 1u);
  EXPECT_EQ(undo().undoStepCount(), 1u);  // the arrow's
  EXPECT_EQ(editor->editedGraphic(), nullptr);
}

// An Undo while a new, empty box is being edited takes the box away; the click that follows must
// not take anything else with it.
TEST_F(TextGraphicTest, UndoDuringANewEmptyTextThenAClickKeepsTheEarlierGraphic) {
  drag({40, 40}, {200, 40});
  auto arrow = model().graphics().front();
  editor->changeToTool(EditorTool::Text);
  click({100, 150});
  ASSERT_TRUE(editor->editedGraphic());
  editor->undo();
  EXPECT_EQ(editor->editedGraphic(), nullptr);
  ASSERT_EQ(model().graphics().size(), 1u);
  click({250, 250});  // a new box: the text tool is still chosen
  ASSERT_EQ(model().graphics().size(), 2u);
  EXPECT_EQ(model().graphics().front(), arrow);
  click({300, 100});  // closes that one, empty
  ASSERT_EQ(model().graphics().size(), 1u);
  EXPECT_EQ(model().graphics().front(), arrow);
  editor->undo();
  EXPECT_TRUE(model().graphics().empty());
}

TEST_F(TextGraphicTest, AColourChangedWhileEditingIsOneStepAtTheEnd) {
  newText({50, 50}, "colour");
  click({300, 280});
  auto text = textAt(0);
  doubleClick({55, 55});
  const std::size_t steps = undo().undoStepCount();
  editor->changeStrokeColor(Qt::blue);
  editor->changeStrokeColor(Qt::green);
  EXPECT_EQ(undo().undoStepCount(), steps);  // nothing yet
  click({300, 280});
  EXPECT_EQ(undo().undoStepCount(), steps + 1);
  EXPECT_EQ(text->textColor(), QColor(Qt::green));
  editor->undo();
  EXPECT_EQ(text->textColor(), QColor(Qt::red));
}

// After an undo of a text change, ending a later edit without changes records nothing.
TEST_F(TextGraphicTest, UndoneChangesLeaveNoStaleSnapshotBehind) {
  newText({50, 50}, "one");
  click({300, 280});
  auto text = textAt(0);
  doubleClick({55, 55});
  QTest::keyClick(text->textEditor(), Qt::Key_End);
  type(" two");
  click({300, 280});
  text->changeColor(Qt::blue);
  editor->undo();
  editor->undo();
  ASSERT_EQ(text->text(), "one");
  ASSERT_EQ(text->textColor(), QColor(Qt::red));
  const std::size_t steps = undo().undoStepCount();
  text->startEditingInView(canvas());
  text->stopEditingInView();
  EXPECT_EQ(undo().undoStepCount(), steps);
  EXPECT_EQ(text->text(), "one");
}

TEST_F(TextGraphicTest, ItalicWorksOnAnEmptyTextToo) {
  editor->changeToTool(EditorTool::Text);
  click({50, 50});
  auto text = textAt(0);
  text->toggleItalic();
  EXPECT_TRUE(text->font().italic());
  type("slanted");
  EXPECT_TRUE(text->textEditor()->font().italic());
}

TEST_F(TextGraphicTest, WithoutABoxOnlyTheLettersAreDrawn) {
  FontSelector::sharedFontSelector().setDrawsBackground(false);
  newText({50, 50}, "plain", QPoint(250, 110));
  click({300, 280});
  FontSelector::sharedFontSelector().setDrawsBackground(true);
  auto text = textAt(0);
  EXPECT_FALSE(text->backgroundColor());
  EXPECT_FALSE(text->castsShadow());
  const QImage flat = CanvasRenderer::flatten(model()).convertToFormat(QImage::Format_RGB32);
  int lettered = 0;
  for (int y = 40; y < 130; ++y)
    for (int x = 40; x < 270; ++x) {
      const QRgb p = flat.pixel(x, y);
      if (p == qRgb(200, 220, 240)) continue;
      ++lettered;
      // Red letters over the capture, no white box, no darker shadow.
      ASSERT_GE(qRed(p), 200) << x << "," << y;
      ASSERT_LE(qGreen(p), 220) << x << "," << y;
      ASSERT_LE(qBlue(p), 240) << x << "," << y;
    }
  EXPECT_GT(lettered, 20);
}

TEST_F(TextGraphicTest, TheFontSelectorFollowsTheTextBeingEdited) {
  newText({50, 50}, "font");
  FontSelector &selector = FontSelector::sharedFontSelector();
  EXPECT_EQ(selector.target().get(), editor->editedGraphic());
  selector.sizeSlider()->setValue(40);
  EXPECT_EQ(textAt(0)->font().pointSize(), 40);
  click({300, 280});
  EXPECT_EQ(selector.target(), nullptr);
  EXPECT_FALSE(selector.isVisible());
}

}  // namespace
}  // namespace vesk
