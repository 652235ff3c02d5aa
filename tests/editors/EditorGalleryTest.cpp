// Renders an image editor holding each tool's graphic, with its tool palette and share buttons, to
// PNG files for a person to look at: into $VESK_GALLERY_DIR when set (the committed screenshots
// come from there), else into a temporary folder. The flattened capture is checked where each
// graphic must (and must not) have left its colour.
#include "EditorFixture.h"

#include "editors/graphics/HVNEditorGraphicText.h"
#include "editors/render/CanvasRenderer.h"
#include "editors/share/ShareControlController.h"
#include "support/PixelSample.h"
#include "support/Wait.h"
#include "widgets/ToolPaletteWindow.h"

#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <utility>

namespace vesk {
namespace {

// A capture that looks like part of a desktop: a window with a title bar, text and a button.
QImage desktopCapture(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  p.fillRect(image.rect(), QColor(236, 239, 244));
  p.fillRect(QRect(0, 0, size.width(), 28), QColor(58, 63, 72));
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size.width(), 28), Qt::AlignCenter, "Quarterly report - Spreadsheet");
  p.setPen(QColor(60, 60, 60));
  QFont font = p.font();
  font.setPixelSize(14);
  p.setFont(font);
  for (int row = 0; row < 9; ++row) {
    const int y = 50 + row * 26;
    p.drawText(20, y + 16, QStringLiteral("Region %1").arg(row + 1));
    p.drawText(160, y + 16, QString::number(1200 + row * 317));
    p.drawText(260, y + 16, QString::number(980 + row * 211));
    p.setPen(QColor(210, 214, 220));
    p.drawLine(16, y + 24, size.width() - 16, y + 24);
    p.setPen(QColor(60, 60, 60));
  }
  p.fillRect(QRect(size.width() - 120, size.height() - 48, 100, 30), QColor(52, 120, 246));
  p.setPen(Qt::white);
  p.drawText(QRect(size.width() - 120, size.height() - 48, 100, 30), Qt::AlignCenter, "Export");
  return image;
}

class EditorGalleryTest : public test::EditorFixture {
 protected:
  QString outputFolder() {
    const QString wanted = qEnvironmentVariable("VESK_GALLERY_DIR");
    if (!wanted.isEmpty() && QDir().mkpath(wanted)) return wanted;
    return temporary.path();
  }
  QTemporaryDir temporary;
};

// The windows as the screen shows them: each window's pixels at its place, over a plain desktop.
QImage composeWindows(const QList<QWidget *> &windows) {
  QRect area;
  for (QWidget *w : windows) area |= w->frameGeometry();
  area.adjust(-20, -20, 20, 20);
  QImage screen(area.size(), QImage::Format_ARGB32_Premultiplied);
  screen.fill(QColor(92, 104, 122));
  QPainter painter(&screen);
  for (QWidget *w : windows) painter.drawPixmap(w->frameGeometry().topLeft() - area.topLeft(), w->grab());
  return screen;
}

TEST_F(EditorGalleryTest, AnEditorWithEachToolsGraphic) {
  ASSERT_TRUE(desktopCapture(QSize(460, 300)).save(capturePath));
  auto capture = newCapture();
  capture->setSize(QSizeF(460, 300));
  editor = ImageEditorController::initWithCapture(capture, QPointF(120, 60), &delegate);
  ASSERT_TRUE(test::waitUntil([&] { return editor->window()->isVisible(); }));
  editor->titleField()->setText("Quarterly report");

  const QPoint arrowTail(380, 130), arrowHead(250, 95);
  editor->changeToTool(EditorTool::Highlight);
  drag({14, 100}, {330, 124});
  editor->changeToTool(EditorTool::Rectangle);
  drag({150, 44}, {240, 290});
  editor->changeToTool(EditorTool::Arrow);
  drag(arrowTail, arrowHead);
  editor->changeToTool(EditorTool::Text);
  click({300, 170});
  QTest::keyClicks(editor->editedGraphic()->textEditor(), "Best region");
  click({440, 20});
  click({240, 200});  // the box, selected by its edge: its handles show

  // The palette slides out of the window (which may move aside for it): both have stopped.
  using Frames = std::pair<QRect, QRect>;
  ASSERT_TRUE(test::steadyValue<Frames>([&] {
    return Frames(editor->toolPaletteWindow()->frameGeometry(), editor->window()->frameGeometry());
  }));
  const QString folder = outputFolder();
  const QImage editorShot = composeWindows(
      {editor->window(), editor->toolPaletteWindow(), editor->shareControl()->window()});
  ASSERT_TRUE(editorShot.save(folder + "/ImageEditor.png"));
  const QImage flattened = CanvasRenderer::flatten(model());
  ASSERT_TRUE(flattened.save(folder + "/ImageEditor-flattened.png"));
  EXPECT_EQ(flattened.size(), QSize(460, 300));
  EXPECT_GT(editorShot.width(), 460);

  // The arrow in the drawing colour (red) along its shaft, over the highlight too, and not beside
  // it; the highlight's yellow over its band; the capture untouched where nothing was drawn.
  const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
  for (const double along : {0.3, 0.5, 0.7}) {
    const QPoint onShaft = arrowTail + (arrowHead - arrowTail) * along;
    EXPECT_TRUE(isRed(flattened.pixelColor(onShaft)))
        << onShaft.x() << "," << onShaft.y() << " is " << qPrintable(flattened.pixelColor(onShaft).name());
    const QPoint beside = onShaft + QPoint(0, 16);
    EXPECT_FALSE(isRed(flattened.pixelColor(beside))) << beside.x() << "," << beside.y();
  }
  const QColor highlighted = flattened.pixelColor(120, 112);
  EXPECT_TRUE(highlighted.red() > 200 && highlighted.green() > 200 && highlighted.blue() < 120)
      << qPrintable(highlighted.name());
  EXPECT_TRUE(test::pixelNear(flattened, 430, 60, QColor(236, 239, 244)));
}

}  // namespace
}  // namespace vesk
