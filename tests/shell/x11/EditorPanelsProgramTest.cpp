// The image editor's helper panels in the built program: the font panel the palette's Font button
// opens stands beside the button, whole, with none of the editor's windows over it; the editor and
// its panels open on the capture's monitor; the tool tips of the panels beside the editor show
// while the editor is the active window.
#include <QRect>

#include "support/Wait.h"
#include "support/program/AtspiListing.h"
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

// A capture near the edge of a second monitor, where the editor would reach past it: the editor
// opens on that monitor all the same, moved to fit it, with its tool palette and share buttons.
TEST_F(EditorPanelsProgram, TheEditorOpensOnTheCapturesMonitorMovedToFitIt) {
  startTwoMonitorServer({1920, 1080}, {1280, 800});
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const QRect second(1920, 0, 1280, 800);
  stripedWindow(second, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});
  openSelector();
  ASSERT_FALSE(HasFatalFailure());
  drag({2900, 600}, {3190, 790});
  ASSERT_TRUE(logged("CaptureControl: regionSelected (2900.0,290.0  290.0,190.0)"));
  ASSERT_TRUE(clickControl("Capture an Image"));
  ASSERT_TRUE(waitForControl("Arrow")) << "no editor";
  // The palette slid out, the editor moved aside for it where it had to.
  ASSERT_FALSE(steadyControlFrame("Arrow").isEmpty()) << "the palette never settled";
  const QRect editor = steadyWindowFrame("Image Editor");
  keepScreenshot(second, "EditorPanels-second-monitor.png");
  for (const char *title : {"Image Editor", "Tools", "Share"}) {
    const QRect frame = windowFrame(title);
    ASSERT_FALSE(frame.isEmpty()) << title << " does not show";
    EXPECT_TRUE(second.contains(frame))
        << title << " at " << frame.x() << "," << frame.y() << " " << frame.width()
        << "x" << frame.height() << ", not on the capture's monitor";
  }
  EXPECT_TRUE(editor.contains(controlFrame("Capture"))) << "the capture does not show whole";
  EXPECT_EQ(windowTitleAt(controlCentre("Save")), "Share");
}

// The tool palette never takes the active window from the editor (the keys stay with the canvas);
// resting the real pointer on one of its buttons shows that button's tool tip all the same, with a
// window manager keeping the editor active and without one.
class PaletteToolTipsProgram : public EditorPanelsProgram,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(PaletteToolTipsProgram, TheToolTipsShowWhileTheEditorIsTheActiveWindow) {
  if (GetParam()) startWindowManager();
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  stripedWindow({100, 100, 900, 560}, {0x3050d0, 0x30a040, 0xe0c020});
  openSelector();
  ASSERT_FALSE(HasFatalFailure());
  drag({300, 200}, {700, 500});
  ASSERT_EQ(atspi({"press", "Capture an Image"}), 0);
  ASSERT_TRUE(waitForControl("Rectangle")) << "no editor";
  const auto activeWindow = [&] {
    QByteArray name;
    run("xdotool", {"getwindowfocus", "getwindowname"}, &name);
    return QString::fromUtf8(name.trimmed());
  };
  ASSERT_TRUE(waitFor([&] { return activeWindow() == "Image Editor"; }))
      << activeWindow().toStdString();
  const auto tipShows = [&](const QString &text) {
    QByteArray listing;
    atspi({"list"}, &listing);
    for (const vesk::test::AtspiNode &node : vesk::test::atspiNodes(listing))
      if (node.role == "tool tip" && node.showing && node.name == text) return true;
    return false;
  };
  const QPoint rectangle = controlCentre("Rectangle");
  ASSERT_FALSE(rectangle.isNull());
  xdotool({"mousemove", QString::number(rectangle.x()), QString::number(rectangle.y())});
  EXPECT_TRUE(waitFor([&] { return tipShows("Rectangle"); })) << "no tool tip over the button";
  EXPECT_EQ(activeWindow(), "Image Editor");
  keepScreenshot(windowFrame("Tools").adjusted(-10, -10, 160, 40),
                 GetParam() ? "EditorPanels-tool-tip-openbox.png" : "EditorPanels-tool-tip.png");
  // The pointer away, the tip goes.
  const QRect canvas = controlFrame("Capture");
  xdotool(
      {"mousemove", QString::number(canvas.center().x()), QString::number(canvas.center().y())});
  EXPECT_TRUE(waitFor([&] { return !tipShows("Rectangle"); }));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, PaletteToolTipsProgram,
                         ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Openbox" : "NoManager"; });

}  // namespace
