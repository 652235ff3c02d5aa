// The image views that stand in for the OpenGL ones: fit, aspect, centring and scale-to-fit, and
// the progress panel's run.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <thread>

#include "widgets/CIScrollableView.h"
#include "widgets/CoreImageOverlayView.h"
#include "widgets/ProgressPanel.h"
#include "widgets/SampleCIView.h"

namespace vesk {
namespace {

// Returns a solid image in premultiplied ARGB, so its pixels compare exactly against plain
// colours.
QImage filled(QSize size, QColor colour) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

TEST(SampleCIView, FitsTheImageWithTheDisplayAspectCentred) {
  struct Case {
    QRectF bounds;
    QSizeF aspect;
    QRectF expected;
  };
  // Worked cases: 200×100 bounds with a 4:3 aspect are limited by height, so the width is 100·4/3
  // = 133.33 and x = (200−133.33)/2 = 33.33; 100×200 bounds with 2:1 are limited by width, so the
  // height is 50 and y = 75; a zero-width aspect or empty bounds give an empty rect.
  for (const Case &c : {Case{{0, 0, 200, 100}, {4, 3}, {100.0 / 3, 0, 400.0 / 3, 100}},
                        Case{{0, 0, 100, 200}, {2, 1}, {0, 75, 100, 50}},
                        Case{{10, 10, 50, 50}, {1, 1}, {10, 10, 50, 50}},
                        Case{{0, 0, 100, 100}, {0, 1}, {}}, Case{{0, 0, 0, 0}, {1, 1}, {}}}) {
    EXPECT_EQ(SampleCIView::fittedRect(c.bounds, c.aspect), c.expected);
  }

  SampleCIView view;
  view.resize(200, 100);
  // The 40×30 image fits into 200×100 as about 133×100 starting at x≈33, so x=100 lands inside it
  // and x=5 lies outside.
  QImage image = filled({40, 30}, Qt::red);
  view.setImage(image);
  const QImage drawn = view.grab().toImage();
  EXPECT_EQ(drawn.pixelColor(100, 50), QColor(Qt::red));
  EXPECT_EQ(drawn.pixelColor(5, 50).alpha(), 0) << "outside the fitted image the view is clear";
  // The clean rectangle picks a part; the display size sets the aspect.
  image.fill(Qt::blue);
  // Only the left 20 columns turn green; the clean rect below selects exactly those columns.
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 30; ++y) image.setPixelColor(x, y, Qt::green);
  view.setImage(image);
  view.setCleanRect({0, 0, 20, 30});
  // A 200×100 display size gives a 2:1 aspect, the same as the view, so the green part spans the
  // full width: both x=5 and x=195 are green.
  view.setDisplaySize({200, 100});
  const QImage part = view.grab().toImage();
  EXPECT_EQ(part.pixelColor(5, 50), QColor(Qt::green));
  EXPECT_EQ(part.pixelColor(195, 50), QColor(Qt::green));
}

// Overrides the hooks to count calls and to record the last press point instead of using real
// filters.
class Overlay : public CoreImageOverlayView {
 public:
  bool filtersPresent = true;
  int created = 0, updates = 0;
  QPointF lastDown;

 protected:
  bool checkForRequiredFilters() override { return filtersPresent; }
  void createFilters() override { ++created; }
  void updateOutputImage() override {
    ++updates;
    setOutputImage(filled({10, 10}, Qt::yellow));
  }
  void mouseDownWithPoint(QPointF point) override { lastDown = point; }
};

TEST(CoreImageOverlayView, MakesItsFiltersAndFollowsThePointer) {
  Overlay overlay;
  overlay.resize(50, 50);
  // prepare() succeeds only while checkForRequiredFilters returns true, and it calls createFilters
  // exactly once.
  ASSERT_TRUE(overlay.prepare());
  EXPECT_EQ(overlay.created, 1);
  // A single press passes its widget point through unchanged and triggers one output update.
  QTest::mousePress(&overlay, Qt::LeftButton, {}, QPoint(7, 9));
  EXPECT_EQ(overlay.lastDown, QPointF(7, 9));
  EXPECT_EQ(overlay.updates, 1);
  EXPECT_EQ(overlay.outputImage().pixelColor(0, 0), QColor(Qt::yellow));
}

TEST(CIScrollableView, ScalesToFitCentresAndSwapsImagesFromAnyThread) {
  QScrollArea area;
  auto *view = new CIScrollableView;
  area.setWidget(view);
  area.resize(300, 200);
  // Without scale-to-fit, the view takes the content size and the area scrolls over it.
  view->setContentSize({600, 400});
  EXPECT_EQ(view->size(), QSize(600, 400));
  // Centred: x = (600−100)/2 = 250 and y = (400−50)/2 = 175.
  EXPECT_EQ(view->imageRectInFrame({0, 0, 600, 400}, {100, 50}), QRectF(250, 175, 100, 50))
      << "centred";
  view->setDrawScaledCentered(false);
  EXPECT_EQ(view->imageRectInFrame({0, 0, 600, 400}, {100, 50}), QRectF(0, 0, 100, 50));

  // Scale-to-fit hides the horizontal scroll bar and lets the area resize the view.
  view->setScaleToFit(true);
  EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(area.widgetResizable());
  // The ratios are 300/100 = 3 and 200/50 = 4; the smaller one, 3, gives 300×150, centred at y =
  // 25.
  EXPECT_EQ(view->imageRectInFrame({0, 0, 300, 200}, {100, 50}), QRectF(0, 25, 300, 150))
      << "the smaller ratio";
  view->setKeepAspectRatio(false);
  EXPECT_EQ(view->imageRectInFrame({0, 0, 300, 200}, {100, 50}), QRectF(0, 0, 300, 200));
  view->setScaleToFit(false);
  EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  // Turning scale-to-fit off restores the scroll-bar policy and the 600×400 content size.
  EXPECT_EQ(view->size(), QSize(600, 400));

  // The image is set from another thread; join() ensures the swap is done before the current image
  // is read.
  std::jthread worker([view] { view->drawImage(filled({10, 10}, Qt::cyan)); });
  worker.join();
  EXPECT_EQ(view->currentImage().pixelColor(0, 0), QColor(Qt::cyan));
}

class CountingPanel : public ProgressPanel {
 public:
  int started = 0, updates = 0, ended = 0;
  int finishAfter = 3;

 protected:
  void startProgress() override { ++started; }
  void updateProgress() override {
    // The run ends when the count reaches finishAfter; with −1 it never does, because counting
    // starts at 1.
    if (++updates == finishAfter) finish();
  }
  void endProgress() override { ++ended; }
};

TEST(ProgressPanel, RunsUntilFinishedOrCancelled) {
  CountingPanel panel;
  panel.panel().setPanelTitle("Copying");
  panel.panel().setTextTitleWithMnemonic("&Copying files");
  // showPanel returns only after the run ends, so every counter is final once it returns.
  panel.showPanel();
  EXPECT_EQ(panel.started, 1);
  EXPECT_EQ(panel.updates, 3);
  EXPECT_EQ(panel.ended, 1);
  EXPECT_FALSE(panel.panel().isVisible());
  EXPECT_EQ(panel.panel().windowTitle(), "Copying");

  CountingPanel cancelled;
  cancelled.finishAfter = -1;
  // The zero-delay timer fires only once showPanel is processing events, and clicking Cancel then
  // ends the run.
  QTimer::singleShot(0, &cancelled.panel(), [&] { cancelled.panel().cancelButton()->click(); });
  cancelled.showPanel();
  EXPECT_TRUE(cancelled.isCancelled());
  EXPECT_EQ(cancelled.ended, 1);
}

}  // namespace
}  // namespace vesk
