// The image editor from the keyboard alone (offscreen): Tab through its three windows, Return and
// the arrows on the canvas, the palette's keys, and Escape.
#include "EditorFixture.h"

#include "editors/controller/ToolPalette.h"
#include "editors/graphics/HVNEditorGraphicText.h"
#include "editors/share/ShareControlController.h"
#include "support/Wait.h"
#include "widgets/HVNDropDownColorWell.h"
#include "widgets/ToolPaletteWindow.h"
#include "support/LabelValues.h"
#include "widgets/WidgetAccessibility.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace vesk {
namespace {

class EditorKeyboard : public test::EditorFixture {
 protected:
  // Where the keys go now: the focus widget, once the window Tab activated is active.
  QWidget *focused() {
    test::waitFor([] { return QApplication::focusWidget() != nullptr; }, 2000);
    QApplication::processEvents();
    return QApplication::focusWidget();
  }
  QString focusedName() {
    QWidget *widget = focused();
    return widget ? widget->accessibleName() : QString();
  }
  void press(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget *target = focused();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(qtKey), modifiers);
    QApplication::processEvents();
  }
  // Gives `control` the keys, as Tab or a click would. The offscreen platform activates every
  // window it shows (an X server leaves that to the window manager, which never focuses the share
  // row): those activations are over first.
  void giveKeysTo(QWidget &control) {
    test::runEventsFor(100);
    control.window()->activateWindow();
    control.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == &control; }, 2000))
        << control.accessibleName().toStdString();
  }
  void focusCanvas() { giveKeysTo(canvas()); }
  // The question Escape asks before the capture is lost, while it shows.
  QMessageBox *question() {
    auto *box = editor->window()->findChild<QMessageBox *>("DiscardQuestion");
    return box && box->isVisible() ? box : nullptr;
  }
  QAbstractButton *discardButton() {
    for (QAbstractButton *button : question()->buttons())
      if (question()->buttonRole(button) == QMessageBox::DestructiveRole) return button;
    return nullptr;
  }
  ToolPalette &palette() { return *editor->toolPalette(); }
};

TEST_F(EditorKeyboard, TabRunsFromTheCanvasThroughTheToolsAndTheShareRowBackToTheTitle) {
  WidgetAccessibility::install();
  open();
  EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
  focusCanvas();
  QStringList order;
  for (int i = 0; i < 12; ++i) {
    press(Qt::Key_Tab);
    order << focusedName();
  }
  // The four tools are one stop, as radio buttons are (the arrows choose among them); Undo and Redo
  // have nothing to do yet.
  EXPECT_EQ(order, (QStringList{"Arrow", "Color", "Line Width 1", "Line Width 3", "Line Width 5", "Line Width",
                                QStringLiteral("Edit in Framix\u00ae"), "Save", "Copy", "Cancel", "Title", "Capture"}));
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focusedName(), "Title");
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focusedName(), "Cancel");
  EXPECT_EQ(QApplication::activeWindow(), editor->shareControl()->window());
}

TEST_F(EditorKeyboard, TheArrowsChooseAToolAndReturnPressesThePalettesButtons) {
  open();
  giveKeysTo(*palette().toolButton(EditorTool::Arrow));
  press(Qt::Key_Down);
  EXPECT_EQ(editor->toolType(), EditorTool::Rectangle);
  EXPECT_EQ(focusedName(), "Rectangle");
  press(Qt::Key_Up);
  EXPECT_EQ(editor->toolType(), EditorTool::Arrow);
  for (QAbstractButton *width : palette().findChildren<QAbstractButton *>()) {
    if (width->accessibleName() == "Line Width 5") giveKeysTo(*width);
  }
  press(Qt::Key_Return);
  EXPECT_EQ(editor->lineWidth(), 5);
}

TEST_F(EditorKeyboard, ReturnDrawsTheToolOverTheMiddleAndTheArrowsMoveItOneStepEach) {
  open();
  focusCanvas();
  press(Qt::Key_Return);
  ASSERT_EQ(model().graphics().size(), 1u);
  const HVNEditorGraphic::Ptr arrow = model().graphics().front();
  EXPECT_EQ(canvas().selectedObject(), arrow);
  // From the upper left of the middle half of the 400 x 300 capture to its lower right.
  EXPECT_TRUE(arrow->drawingExtent().contains(QPointF(200, 150)));
  EXPECT_TRUE(arrow->drawingExtent().contains(QRectF(110, 85, 180, 130)));
  const QPointF start = arrow->location();
  press(Qt::Key_Right);
  press(Qt::Key_Right);
  press(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(arrow->location(), start + QPointF(2, 10));
  undo().undo();
  EXPECT_EQ(arrow->location(), start + QPointF(2, 0));

  // A box with the rectangle tool; Delete takes the selected one away.
  editor->changeToTool(EditorTool::Rectangle);
  press(Qt::Key_Return);
  ASSERT_EQ(model().graphics().size(), 2u);
  EXPECT_EQ(canvas().selectedObject(), model().graphics().back());
  press(Qt::Key_Delete);
  EXPECT_EQ(model().graphics().size(), 1u);
}

TEST_F(EditorKeyboard, EscapeEndsTheTextBeingTypedThenAsksFromAnyOfTheEditorsWindows) {
  open();
  editor->changeToTool(EditorTool::Text);
  focusCanvas();
  press(Qt::Key_Return);
  ASSERT_NE(editor->editedGraphic(), nullptr) << "Return with the text tool opens a text to type into";
  // The font selector came up beside the text; offscreen that activated it.
  test::runEventsFor(100);
  editor->window()->activateWindow();
  ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == editor->window(); }, 2000));
  QTest::keyClicks(focused(), QStringLiteral("Hi"));
  press(Qt::Key_Escape);
  EXPECT_EQ(editor->editedGraphic(), nullptr);
  ASSERT_EQ(model().graphics().size(), 1u);
  const auto typed = std::dynamic_pointer_cast<HVNEditorGraphicText>(model().graphics().front());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->text(), "Hi");
  EXPECT_TRUE(delegate.done.isEmpty()) << "the first Escape only ended the typing";
  EXPECT_EQ(question(), nullptr);

  // From the tool palette, as from the editor window and the share row: the capture was never
  // shared, so Escape asks; Escape again, there, keeps it.
  QWidget *well = palette().colorWell();
  QTest::keyClick(well, Qt::Key_Escape);
  ASSERT_TRUE(test::waitFor([&] { return question() != nullptr; }, 2000)) << "no question";
  EXPECT_EQ(question()->windowTitle(), "Delete Capture");
  QTest::keyClick(well, Qt::Key_Escape);
  EXPECT_TRUE(test::waitFor([&] { return question() == nullptr; }, 2000)) << "the question stayed";
  test::runEventsFor(100);
  EXPECT_TRUE(delegate.done.isEmpty()) << "the second Escape lost the capture";

  // Only the answer that says so loses it.
  QTest::keyClick(well, Qt::Key_Escape);
  ASSERT_TRUE(test::waitFor([&] { return question() != nullptr; }, 2000));
  discardButton()->click();
  EXPECT_TRUE(test::waitFor([&] { return !delegate.done.isEmpty(); }, 2000));
  EXPECT_EQ(delegate.done, QStringList{capturePath});
}

TEST_F(EditorKeyboard, EscapeInTheShareRowAsksAndReturnKeeps) {
  open();
  giveKeysTo(*editor->shareControl()->cancelButton());
  press(Qt::Key_Escape);
  ASSERT_TRUE(test::waitFor([&] { return question() != nullptr; }, 2000)) << "no question";
  QTest::keyClick(question(), Qt::Key_Return);
  EXPECT_TRUE(test::waitFor([&] { return question() == nullptr; }, 2000));
  test::runEventsFor(100);
  EXPECT_TRUE(delegate.done.isEmpty());
}

}  // namespace
}  // namespace vesk
