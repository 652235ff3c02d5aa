// The editor controller's tools, colours, line width and undo buttons (offscreen).
#include "EditorFixture.h"

#include "editors/controller/ToolPalette.h"
#include "editors/frame/PreviewWindow.h"
#include "platform/UserDefaults.h"
#include "widgets/HVNDropDownColorWell.h"
#include "widgets/HVNShadowView.h"
#include "widgets/SeeThrough.h"
#include "widgets/StretchedImageView.h"
#include "support/TableRows.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScopeGuard>
#include <initializer_list>
#include <map>

namespace vesk {
namespace {

class ImageEditorControllerTest : public test::EditorFixture {
 protected:
  ToolPalette &palette() { return *editor->toolPalette(); }
  QColor wellColor() { return palette().colorWell()->color().value_or(QColor()); }
  void choose(EditorTool tool) { palette().toolButton(tool)->click(); }
};

// Without a compositing manager the X server shows a window's colour bytes as they are: there the
// editor's window is opaque, clipped to its rounded outline, and the server keeps no window-sized
// picture of its own for it. Where something composites, the window blends.
TEST_F(ImageEditorControllerTest, TheEditorWindowBlendsOnlyWhereSomethingComposites) {
  for (const SeeThroughMode mode : {SeeThroughMode::ShapeClipped, SeeThroughMode::Translucent}) {
    SeeThrough::forceMode(mode);
    open();
    const bool clipped = mode == SeeThroughMode::ShapeClipped;
    const QWidget &window = *editor->canvas()->window();
    EXPECT_NE(window.testAttribute(Qt::WA_TranslucentBackground), clipped);
    const QRegion mask = window.mask();
    EXPECT_EQ(mask.isEmpty(), !clipped);
    if (clipped) {
      EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "the rounded corner";
      EXPECT_TRUE(mask.contains(QPoint(window.width() / 2, 1))) << "the frame's edge";
      EXPECT_TRUE(mask.contains(editor->canvas()->mapTo(&window, QPoint(5, 5))));
    }
    editor.reset();
  }
  SeeThrough::forceMode(std::nullopt);
}

// Shown before it had its place, the canvas was for a moment a window of its own, which the X
// server made, mapped and destroyed as the editor opened.
TEST_F(ImageEditorControllerTest, TheCanvasOpensInTheEditorWindowNeverAsAWindowOfItsOwn) {
  const test::WindowsShown shown;
  open();
  EXPECT_TRUE(canvas().isVisible());
  EXPECT_EQ(canvas().window(), editor->window());
  EXPECT_FALSE(shown.contains(&canvas()));
}

// The window's frame stretched its centre under the whole canvas at every paint, some 20 ms of a
// 5K editor's first paint, for pixels the canvas draws over. What the canvas covers it leaves out.
TEST_F(ImageEditorControllerTest, TheFrameIsNotDrawnUnderTheCanvas) {
  open();
  PreviewWindow &window = *editor->window();
  QWidget &frame = *window.frameView();
  QImage shot(frame.size(), QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::magenta);
  frame.render(&shot, QPoint(), QRegion(), {});
  const QPoint underCanvas =
      frame.mapFrom(&window, canvas().mapTo(&window, canvas().rect().center()));
  EXPECT_EQ(shot.pixelColor(underCanvas), QColor(Qt::magenta));
  EXPECT_NE(shot.pixelColor(frame.width() / 2, 2), QColor(Qt::magenta)) << "the frame's edge";
  // The window as it shows: the capture where the canvas is.
  const QImage shown = window.grab().toImage();
  EXPECT_EQ(shown.pixelColor(frame.mapTo(&window, underCanvas)), QColor(200, 220, 240));
}

TEST_F(ImageEditorControllerTest, EveryControlHasTheNameUsersAndAssistiveToolsKnowItBy) {
  open();
  QStringList names;
  for (const EditorTool tool : {EditorTool::Arrow, EditorTool::Rectangle, EditorTool::Highlight, EditorTool::Text})
    names << palette().toolButton(tool)->accessibleName();
  names << palette().colorWell()->accessibleName() << palette().undoButton()->accessibleName()
        << palette().redoButton()->accessibleName() << palette().widthField()->accessibleName()
        << editor->titleField()->accessibleName() << canvas().accessibleName();
  EXPECT_EQ(names, (QStringList{"Arrow", "Rectangle", "Highlight", "Text", "Color", "Undo", "Redo",
                                "Line Width", "Title", "Capture"}));
  EXPECT_EQ(editor->window()->objectName(), "ImageEditor");
  EXPECT_EQ(editor->toolPaletteWindow()->objectName(), "ToolPaletteWindow");
}

TEST_F(ImageEditorControllerTest, EachKindOfToolRemembersItsColourAcrossEditors) {
  open();
  EXPECT_EQ(editor->toolType(), EditorTool::Arrow);
  EXPECT_EQ(wellColor(), QColor(Qt::red));
  choose(EditorTool::Highlight);
  EXPECT_EQ(wellColor(), QColor(Qt::yellow));
  choose(EditorTool::Arrow);
  EXPECT_EQ(wellColor(), QColor(Qt::red));
  editor->changeStrokeColor(Qt::blue);
  choose(EditorTool::Rectangle);
  EXPECT_EQ(wellColor(), QColor(Qt::blue));
  choose(EditorTool::Text);
  EXPECT_EQ(wellColor(), QColor(Qt::blue));
  choose(EditorTool::Highlight);
  EXPECT_EQ(wellColor(), QColor(Qt::yellow));

  // The next editor, and the next start of the program, begin with the same colours.
  editor.reset();
  open();
  EXPECT_EQ(wellColor(), QColor(Qt::blue));
  editor.reset();
  EditorColorSettings::reload();
  open();
  EXPECT_EQ(wellColor(), QColor(Qt::blue));
}

TEST_F(ImageEditorControllerTest, SelectingAHighlightTakesItsToolAndColour) {
  open();
  choose(EditorTool::Highlight);
  editor->changeStrokeColor(QColor(0, 255, 0));
  drag({40, 200}, {200, 260});
  choose(EditorTool::Arrow);
  drag({40, 40}, {200, 120});
  EXPECT_EQ(wellColor(), QColor(Qt::red));
  click({100, 230});
  EXPECT_EQ(editor->toolType(), EditorTool::Highlight);
  EXPECT_EQ(palette().selectedTool(), EditorTool::Highlight);
  EXPECT_EQ(wellColor(), QColor(0, 255, 0));
}

TEST_F(ImageEditorControllerTest, ColourChangesGoToTheSelectionAsOneStep) {
  open();
  drag({40, 40}, {200, 120});
  auto arrow = model().graphics().front();
  click({120, 80});
  const std::size_t steps = undo().undoStepCount();
  editor->changeStrokeColor(Qt::blue);
  EXPECT_EQ(arrow->strokeColor(), QColor(Qt::blue));
  EXPECT_EQ(undo().undoStepCount(), steps + 1);
  editor->undo();
  EXPECT_EQ(arrow->strokeColor(), QColor(Qt::red));
}

TEST_F(ImageEditorControllerTest, TypedWidthsFromOneToTwentyAreTaken) {
  struct Case {
    const char *typed;
    int expected;
  };
  for (const Case &c : {Case{"25", 3}, Case{"20", 20}, Case{"0", 3}, Case{"1", 1}, Case{"x", 3}, Case{" 7 ", 7}})
    EXPECT_EQ(ToolPalette::acceptedLineWidth(c.typed, 3), c.expected) << c.typed;
  open();
  palette().widthField()->setText("25");
  Q_EMIT palette().widthField()->editingFinished();
  EXPECT_EQ(editor->lineWidth(), 3);
  EXPECT_EQ(palette().widthField()->text(), "3");
  palette().widthField()->setText("20");
  Q_EMIT palette().widthField()->editingFinished();
  EXPECT_EQ(editor->lineWidth(), 20);
  drag({40, 40}, {200, 120});
  EXPECT_EQ(model().graphics().front()->options().lineWidth, 20);
  // A width a screen reader sets (AT-SPI's EditableText ends no editing) is taken as it shows.
  QLineEdit *field = palette().widthField();
  QAccessible::queryAccessibleInterface(field)->editableTextInterface()->replaceText(
      0, int(field->text().size()), QStringLiteral("7"));
  EXPECT_EQ(editor->lineWidth(), 7);
  EXPECT_EQ(field->text(), "7");
}

TEST_F(ImageEditorControllerTest, WidthControlsShowForArrowsAndBoxesAndTheFontButtonForText) {
  open();
  struct Case {
    EditorTool tool;
    bool width;
    bool font;
  };
  for (const Case &c : {Case{EditorTool::Highlight, false, false}, Case{EditorTool::Rectangle, true, false},
                        Case{EditorTool::Text, false, true}, Case{EditorTool::Arrow, true, false}}) {
    choose(c.tool);
    EXPECT_EQ(palette().widthField()->isVisibleTo(&palette()), c.width);
    EXPECT_EQ(palette().fontButton()->isVisibleTo(&palette()), c.font);
  }
  // Framix is not installed here: its button still shows, to offer it, its word whole.
  QAbstractButton *framix = palette().framixButton();
  EXPECT_TRUE(framix->isVisibleTo(&palette()));
  EXPECT_GE(framix->width(), framix->sizeHint().width());
  EXPECT_TRUE(palette().rect().contains(framix->geometry()));
}

// Undo and Redo show whether there is something to take back: faded while there is not.
TEST_F(ImageEditorControllerTest, DisabledUndoAndRedoAreDrawnFaded) {
  open();
  // How much near-white the button's picture shows in the button's state (over the palette's
  // dark art, clear pixels show dark).
  const auto whiteness = [](QAbstractButton *button) {
    const QImage shown =
        button->icon()
            .pixmap(button->iconSize(), button->isEnabled() ? QIcon::Normal : QIcon::Disabled)
            .toImage();
    int white = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (qGray(shown.pixel(x, y)) > 200 && qAlpha(shown.pixel(x, y)) > 200) ++white;
    return white;
  };
  ASSERT_FALSE(palette().undoButton()->isEnabled());
  const int disabled = whiteness(palette().undoButton());
  drag({40, 40}, {200, 120});
  ASSERT_TRUE(palette().undoButton()->isEnabled());
  const int enabled = whiteness(palette().undoButton());
  EXPECT_GT(enabled, 10);
  EXPECT_LT(disabled, enabled / 4) << disabled << " white pixels disabled, " << enabled << " enabled";
}

TEST_F(ImageEditorControllerTest, TheCommandKeysReachTheModelThroughTheWindow) {
  open();
  drag({40, 40}, {200, 120});
  UndoManaging *keys = editor->window()->undoManager();
  ASSERT_TRUE(keys);
  ASSERT_TRUE(keys->canUndo());
  keys->undo();
  EXPECT_TRUE(model().graphics().empty());
  keys->redo();
  EXPECT_EQ(model().graphics().size(), 1u);
}

// What the watched widgets painted, in window coordinates.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(std::initializer_list<QWidget *> widgets) {
    for (QWidget *widget : widgets) {
      mPainted[widget] = {};
      widget->installEventFilter(this);
    }
  }
  int paints(QWidget *widget) const { return mPaints.contains(widget) ? mPaints.at(widget) : 0; }
  const QRegion &painted(QWidget *widget) const { return mPainted.at(widget); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint) {
      auto *widget = static_cast<QWidget *>(watched);
      ++mPaints[widget];
      mPainted[widget] += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(widget->window(), QPoint()));
    }
    return false;
  }

 private:
  std::map<QWidget *, int> mPaints;
  std::map<QWidget *, QRegion> mPainted;
};

// The application's palette differs between active and inactive windows, and Qt repaints every
// widget whose palette does when its window's activation changes: at 5K a copy of 59 MB of canvas
// to the screen, each time the user came back to the editor. The title field still changes; the
// canvas repaints only its focus ring (the focus leaves and comes back with the window).
TEST_F(ImageEditorControllerTest, ActivationRepaintsTheTitleFieldButNotTheCapture) {
  // As on the desktop (offscreen, the groups are the same): the selection greys out.
  const QPalette before = QApplication::palette();
  QPalette desktop = before;
  desktop.setColor(QPalette::Inactive, QPalette::Highlight, QColor(145, 141, 126));
  QApplication::setPalette(desktop);
  const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
  const QString bigPath = home.file("big.png");
  QImage big(3000, 2400, QImage::Format_RGB32);
  big.fill(QColor(200, 220, 240));
  ASSERT_TRUE(big.save(bigPath));
  test::forEachRow({QSize(400, 300), QSize(3000, 2400)}, [&](const QSize size) {
    SCOPED_TRACE(size.width());
    auto capture = newCapture();
    if (size.width() > 400) capture->setFilePath(bigPath);
    capture->setSize(size);
    editor = ImageEditorController::initWithCapture(capture, QPointF(50, 50), &delegate);
    PreviewWindow &window = *editor->window();
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
    QApplication::setActiveWindow(&window);
    auto *title = window.findChild<QLineEdit *>(QStringLiteral("TitleField"));
    auto *shadow = window.findChild<HVNShadowView *>();
    ASSERT_TRUE(title && shadow);
    EXPECT_EQ(canvas().parentWidget() != shadow, size.width() > 400) << "scrolls";
    QWidget *frame = window.frameView();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow() && !frame->visibleRegion().isEmpty(); }));
    QCoreApplication::processEvents();
    const PaintRecorder recorder{title, &canvas(), frame, shadow};
    QWidget other;
    other.setGeometry(0, 0, 50, 50);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(test::waitUntil([&] { return recorder.paints(title) >= 1; })) << "inactive look";
    const int inactive = recorder.paints(title);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(test::waitUntil([&] { return recorder.paints(title) > inactive; })) << "active look";
    const QPoint inCapture = canvas().mapTo(&window, canvas().visibleRegion().boundingRect().center());
    const QPoint besideIt(4, window.height() / 2);
    for (QWidget *same : {static_cast<QWidget *>(&canvas()), frame, static_cast<QWidget *>(shadow)}) {
      EXPECT_FALSE(recorder.painted(same).contains(inCapture)) << same->metaObject()->className();
      if (same != &canvas()) {
        EXPECT_FALSE(recorder.painted(same).contains(besideIt)) << same->metaObject()->className();
      }
    }
    editor.reset();
  });
}

}  // namespace
}  // namespace vesk
