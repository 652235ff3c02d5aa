// The image editor's helper panels in the built program: the font panel the palette's Font button
// opens stands beside the button, whole, with none of the editor's windows over it.
#include <QRect>

#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;

class EditorPanelsProgram : public vesk::test::VeskDriver {};

TEST_F(EditorPanelsProgram, TheFontButtonsPanelStandsBesideItWithNothingOverIt) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  // A small capture: the editor is then not much taller than its palette, whose foot the share
  // buttons overlap.
  stripedWindow({100, 100, 900, 560}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});
  openSelector();
  ASSERT_FALSE(HasFatalFailure());
  drag({300, 200}, {700, 500});
  ASSERT_EQ(atspi({"press", "Capture an Image"}), 0);
  ASSERT_TRUE(waitForControl("Arrow")) << "no editor";
  ASSERT_EQ(atspi({"press", "Text"}), 0);
  ASSERT_TRUE(waitForControl("Font"));
  const QRect button = controlFrame("Font", "push button");
  ASSERT_FALSE(button.isEmpty());
  click(button.center());
  QRect panel;
  ASSERT_TRUE(waitFor([&] { return !(panel = windowFrame("Fonts")).isEmpty(); })) << "no font panel";
  const QRect share = windowFrame("Share");
  keepScreenshot(panel.united(share).united(button).adjusted(-20, -20, 20, 20), "EditorPanels-font-panel.png");
  EXPECT_LE(std::abs(panel.top() - button.top()), 4) << "not beside the Font button";
  EXPECT_FALSE(panel.intersects(share)) << "it lies under the share buttons";
  // Whatever the stacking, each part of it is the panel's own.
  for (const QPoint at : {panel.topLeft() + QPoint(8, 8), panel.center(), panel.bottomLeft() + QPoint(8, -8),
                          panel.bottomRight() + QPoint(-8, -8)}) {
    EXPECT_EQ(windowTitleAt(at), "Fonts") << at.x() << "," << at.y();
  }
}

}  // namespace
