// The windows beside an open image editor, the tool palette and the share row: where the editor's
// layout and the palette's slide put them, wherever the capture was, and with the editor window once
// the palette is attached (offscreen).
#include "EditorFixture.h"

#include "editors/controller/ToolPaletteSlide.h"
#include "editors/frame/PreviewWindow.h"
#include "editors/share/ShareControlController.h"
#include "widgets/ScreenHelper.h"
#include "widgets/ToolPaletteWindow.h"
#include "support/TableRows.h"

#include <QScreen>

#include <functional>

namespace vesk {
namespace {

std::string frameText(const QRectF &frame) {
  return QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()).toStdString();
}

class EditorSideWindowsTest : public test::EditorFixture {
 protected:
  QRectF paletteFrame() { return editor->toolPaletteWindow()->frame(); }
  QRectF shareRowFrame() { return editor->shareControl()->window()->frame(); }

  // Once the palette has slid out of the window's left edge and is attached.
  ::testing::AssertionResult slidOut() {
    const ToolPaletteSlide slide =
        ToolPaletteSlide::compute(ScreenHelper::currentScreenFrames(), editor->window()->frame(),
                                  editor->toolPaletteWindow()->size());
    if (slide.windowEnd) return ::testing::AssertionFailure() << "the slide would move the window";
    if (!test::waitUntil([&] { return editor->sideWindowsAttached(); }))
      return ::testing::AssertionFailure() << "the palette never ended its slide";
    if (paletteFrame() != slide.paletteEnd)
      return ::testing::AssertionFailure() << "the palette ended at " << frameText(paletteFrame())
                                           << ", not at " << frameText(slide.paletteEnd);
    return ::testing::AssertionSuccess();
  }
};

// The window's first showing moved the side windows by the window's whole position: a capture
// away from the screen's top-left corner had its share row (and Cancel) below the screen.
TEST_F(EditorSideWindowsTest, ThePaletteAndTheShareRowStayBesideTheEditorAndFollowItOnceAttached) {
  const struct {
    const char *capture;
    std::function<std::unique_ptr<ImageEditorController>()> open;
  } cases[] = {
      {"a new capture near the bottom-left corner",
       [&] { return ImageEditorController::initWithCapture(newCapture(), {200, 40}, &delegate); }},
      {"a new capture higher up and to the right",
       [&] { return ImageEditorController::initWithCapture(newCapture(), {330, 150}, &delegate); }},
      {"a history capture", [&] {
         auto record = newCapture();
         record->setTitle("kept");
         return ImageEditorController::initWithCaptureFromBin(record, &delegate);
       }},
  };
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(c.capture);
    editor = c.open();
    ASSERT_TRUE(test::waitUntil([&] { return editor->window()->isVisible(); })) << "not shown";
    const EditorWindowLayout layout = editor->windowLayout();
    ASSERT_NE(editor->window()->pos(), QPoint(0, 0)) << "a place that shows nothing";
    ASSERT_EQ(editor->window()->frame(), layout.windowFrame) << frameText(editor->window()->frame());
    ASSERT_TRUE(slidOut());
    EXPECT_EQ(shareRowFrame(), layout.shareControlFrame)
        << "at " << frameText(shareRowFrame()) << ", laid out at " << frameText(layout.shareControlFrame);
    // Its lower edge is the window's (frames are y up).
    EXPECT_EQ(shareRowFrame().y(), editor->window()->frame().y());

    // Dragged by its background, the window takes both with it.
    const QPoint palette = editor->toolPaletteWindow()->pos();
    const QPoint shareRow = editor->shareControl()->window()->pos();
    const QPoint by(35, 25);
    editor->window()->move(editor->window()->pos() + by);
    EXPECT_TRUE(test::waitUntil([&] { return editor->toolPaletteWindow()->pos() == palette + by; }))
        << "the palette stayed";
    EXPECT_TRUE(
        test::waitUntil([&] { return editor->shareControl()->window()->pos() == shareRow + by; }))
        << "the share row stayed";

    // Moved down past the screen's foot (a window manager placing its frame, or a drag): the
    // share row goes along only as far as the screen shows it.
    const QRect visible = editor->window()->screen()->availableGeometry();
    const int pastTheFoot = visible.bottom() + 1 - editor->shareControl()->window()->frameGeometry().bottom();
    editor->window()->move(editor->window()->pos() + QPoint(0, pastTheFoot + 8));
    EXPECT_TRUE(test::waitUntil([&] {
      return editor->shareControl()->window()->frameGeometry().bottom() == visible.bottom();
    })) << "the share row lies at " << frameText(shareRowFrame()) << ", past the screen's foot";
    EXPECT_TRUE(visible.contains(editor->toolPaletteWindow()->frameGeometry()));
    editor.reset();
  });
}

}  // namespace
}  // namespace vesk
