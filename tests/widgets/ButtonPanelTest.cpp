// Floating button panels: where they go beside a capture rectangle, and what the base class does
// to the panel window.
#include "widgets/ButtonPanelController.h"
#include "widgets/ButtonPanelPlacement.h"
#include "widgets/StretchedImageView.h"
#include "widgets/ToolPaletteWindow.h"
#include "widgets/VeskButton.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// The panel size used by every placement case.
const QSizeF kPanel(300, 60);

// A 1000 x 800 primary with a 20-point dock at the bottom, and an 800 x 600 screen to its right,
// 100 points up.
const std::vector<ScreenFrame> kSideBySide = {
    {QRectF(0, 0, 1000, 800), QRectF(0, 20, 1000, 760), 0},
    {QRectF(1000, 100, 800, 600), QRectF(1000, 100, 800, 600), 0},
};

// A capture rectangle in y-up points and the origin the panel must get beside it.
struct PlacementCase {
  const char *what;
  QRectF capture;
  QPointF origin;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, FollowsTheFallbacksInOrder) {
  const PlacementCase c = GetParam();
  // The size never changes, whichever fallback picks the origin. In the first case the panel sits
  // 60 below the capture's bottom: 300 - 60 = 240.
  const QRectF frame = ButtonPanelPlacement::frameForCaptureRect(kPanel, c.capture, kSideBySide);
  EXPECT_EQ(frame.topLeft(), c.origin) << c.what;
  EXPECT_EQ(frame.size(), kPanel) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Placement,
    ::testing::Values(
        PlacementCase{"room below: just below, left edges aligned", {100, 300, 400, 200}, {100, 240}},
        PlacementCase{"exactly the panel's height below is not room", {100, 60, 400, 200}, {100, 60}},
        PlacementCase{"at the bottom of its display: inside at the bottom-left", {100, 20, 400, 200}, {100, 20}},
        PlacementCase{"full screen: inside at the bottom-left", {0, 0, 1000, 800}, {0, 0}},
        PlacementCase{"right edge of the display: 1 point inside it", {800, 300, 200, 100}, {699, 240}},
        PlacementCase{"across the seam: the desktop's right edge limits", {900, 300, 300, 200}, {900, 240}},
        PlacementCase{"below and inside the bottom are off screen: inside at the top",
                      {1100, 50, 300, 400}, {1100, 390}},
        PlacementCase{"left part off screen: inside at the top-right", {-200, 600, 700, 150}, {200, 690}},
        PlacementCase{"no screen can hold it: bottom-left of the primary's visible frame",
                      {3000, 3000, 100, 100}, {0, 20}}));

TEST(Placement, WithoutScreensStillGivesThePanelItsSize) {
  // With an empty screen list there is no origin to check, only the size.
  const QRectF frame = ButtonPanelPlacement::frameForCaptureRect(kPanel, {10, 10, 50, 50}, {});
  EXPECT_EQ(frame.size(), kPanel);
}

// Builds a plain Qt button and a VeskButton, both titled Cancel, before interfaceLoaded, so both
// exist when it runs.
class PanelUnderTest : public ButtonPanelController {
 public:
  PanelUnderTest() : ButtonPanelController(QStringLiteral("CaptureSelector")) {
    plain = new QPushButton(QStringLiteral("Cancel"), window());
    custom = new VeskButton(window());
    custom->setText(QStringLiteral("Cancel"));
    window()->resize(200, 40);
    interfaceLoaded();
  }
  QPushButton *plain = nullptr;
  VeskButton *custom = nullptr;
};

// Translates only Cancel in the Common context. Any other text gets an empty string, which leaves
// it untranslated.
class CommonTable : public QTranslator {
 public:
  QString translate(const char *context, const char *source, const char *, int) const override {
    return QByteArray(context) == "Common" && QByteArray(source) == "Cancel" ? QStringLiteral("Annuler")
                                                                              : QString();
  }
};

TEST(ButtonPanelController, NamesItsWindowTranslatesOnlyPlainButtonsAndNeverTakesFocus) {
  CommonTable table;
  // The translator is installed only while the panel is constructed, so any translation must
  // happen inside interfaceLoaded.
  QCoreApplication::installTranslator(&table);
  PanelUnderTest panel;
  QCoreApplication::removeTranslator(&table);

  EXPECT_EQ(panel.window()->objectName(), "CaptureSelector");
  EXPECT_EQ(panel.plain->text(), "Annuler");
  EXPECT_EQ(panel.custom->text(), "Cancel");
  EXPECT_TRUE(panel.window()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(panel.window()->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(panel.window()->level(), BorderlessWindow::Level::Status);
  EXPECT_FALSE(panel.window()->backgroundView()->theImage().isNull()) << "ShareCancel artwork missing";
}

TEST(ButtonPanelController, PositionAppliesTheComputedFrame) {
  PanelUnderTest panel;
  // The frame returned is the one applied to the window. Its size is the 200 x 40 that the
  // constructor gave the window.
  const QRectF frame = panel.positionForCaptureRect(QRectF(100, 300, 400, 200), ButtonPanelController::Display::Later);
  EXPECT_EQ(panel.window()->frame(), frame);
  EXPECT_EQ(frame.size(), QSizeF(200, 40));
}

}  // namespace
}  // namespace vesk
