// The history window's detail panel in the built program, on a server without a compositor, with
// a window manager and without one: resting on each cell shows the panel, drawn, inside the
// window, however the pointer came to rest there (moved from cell to cell, straight in from outside
// the window in one motion, or still while the window came up beneath it); after the video preview
// is cancelled, a click on a cell the panel lies over selects that cell, so Delete removes the
// capture the user clicked.
#include <QDir>
#include <QFileInfo>

#include <optional>
#include <string>

#include "support/Wait.h"
#include "support/history/HistoryFiles.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::HistoryFiles;
using vesk::test::waitFor;
using vesk::test::WindowManager;

class HistoryPanelsProgram : public vesk::test::VeskDriver {
 protected:
  // An item whose title is `title`, the `second`-th of the morning, with a picture or a movie.
  QString seed(int number, const QString &extension, const QString &title, int second) {
    const QDateTime date(QDate(2026, 11, 30), QTime(9, 0, second), Qt::UTC);
    const QString media = HistoryFiles::writeItem(
        historyDir(), number, extension,
        {{"name", title}, {"lastModificationDate", date}, {"creationDate", date},
         {"width", 160.0}, {"height", 120.0}, {"version", 2}, {"isOnline", false},
         {"isSharedToInternet", false}},
        {160, 120});
    if (extension != "png") {
      EXPECT_TRUE(HistoryFiles::writeMovie(media, {160, 120}));
    }
    return media;
  }

  void pointAt(QPoint at) {
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
  }

  // The panel's own grey fills most of what shows where it is mapped.
  bool panelDrawnAt(QRect frame) {
    const QImage shown = rootPixels(frame.adjusted(20, frame.height() / 2, -20, -20));
    if (shown.isNull()) return false;
    int grey = 0;
    for (int y = 0; y < shown.height(); y += 4)
      for (int x = 0; x < shown.width(); x += 4)
        if (qAbs(qRed(shown.pixel(x, y)) - 64) < 6 && qAbs(qBlue(shown.pixel(x, y)) - 64) < 6)
          ++grey;
    return grey * 16 * 3 > shown.width() * shown.height();
  }
};

TEST_F(HistoryPanelsProgram, AfterThePreviewIsCancelledTheNextClickSelectsAnotherCell) {
  const QString movie = seed(1, "mp4", "a movie", 2);
  const QString picture = seed(2, "png", "a picture", 1);
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHistory();
  ASSERT_FALSE(HasFatalFailure());
  click(controlFrame("a movie").center());
  ASSERT_EQ(atspi({"press", "View"}), 0);
  ASSERT_EQ(atspi({"wait", "Play", "20"}), 0) << "no preview";
  const QRect cancel = controlFrame("Cancel");
  ASSERT_FALSE(cancel.isEmpty());
  click(cancel.center());
  ASSERT_EQ(atspi({"gone", "Play", "10"}), 0) << "the preview stayed";

  // The pointer rests on the movie: its detail panel shows beside it, over the picture's cell.
  const QRect pictureCell = controlFrame("a picture");
  pointAt(controlFrame("a movie").center());
  QRect panel;
  ASSERT_TRUE(waitFor([&] { return !(panel = windowFrame("Details")).isEmpty(); }));
  ASSERT_TRUE(panel.contains(pictureCell.center())) << "the panel does not cover the picture";
  // One click on the picture, as a quick hand gives it (moving there and pressing at once),
  // selects it; Delete then removes the picture, not the movie.
  xdotool({"mousemove", QString::number(pictureCell.center().x()),
           QString::number(pictureCell.center().y()), "click", "1"});
  ASSERT_EQ(atspi({"press", "Delete"}), 0);
  ASSERT_EQ(atspi({"wait", "Delete capture", "10"}), 0);
  xdotool({"key", "Return"});  // the sheet's default button: Delete
  EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(QFileInfo(picture).path()); }))
      << "the picture was not deleted";
  EXPECT_TRUE(QFile::exists(movie)) << "the movie, selected before the preview, was deleted";
}

// No window manager, or one that frames, stacks and focuses the history window.
class HistoryPanelsUnderManagers
    : public HistoryPanelsProgram,
      public ::testing::WithParamInterface<std::optional<WindowManager>> {
 protected:
  void SetUp() override {
    if (GetParam()) startWindowManager(*GetParam());
  }
  bool detailShows() { return !windowFrame("Details").isEmpty(); }
  // For the screenshots' names.
  QString serverName() const {
    return GetParam() ? QString::fromStdString(vesk::test::windowManagerName(*GetParam()))
                      : QStringLiteral("Xvfb");
  }
};

TEST_P(HistoryPanelsUnderManagers, RestingOnEachCellShowsTheDetailPanelDrawnInsideTheWindow) {
  ASSERT_FALSE(HasFatalFailure());
  seed(1, "png", "first", 4);
  seed(2, "png", "second", 3);
  seed(3, "png", "third", 2);
  seed(4, "png", "fourth", 1);
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHistory();
  ASSERT_FALSE(HasFatalFailure());
  const QRect window = windowFrame("Vesk History");
  ASSERT_FALSE(window.isEmpty());
  // Back and forth over the cells, through the empty part of the window (the panel hides and
  // maps again) and straight from cell to cell.
  int step = 0;
  for (const char *title : {"first", "second", "third", "fourth", "third", "second", "first",
                            "fourth"}) {
    SCOPED_TRACE(title);
    const QRect cell = controlFrame(title);
    ASSERT_FALSE(cell.isEmpty());
    if (step++ % 2 == 0) {
      pointAt(window.topLeft() + QPoint(window.width() / 2, window.height() - 20));
      ASSERT_TRUE(waitFor([&] { return windowFrame("Details").isEmpty(); }));
    }
    pointAt(cell.center());
    QRect panel;
    ASSERT_TRUE(waitFor([&] { return !(panel = windowFrame("Details")).isEmpty(); }))
        << "no detail panel";
    // Beside the cell, inside the window, and drawn (a window mapped but never painted shows
    // what lies below it).
    const auto placedAndDrawn = [&] {
      panel = windowFrame("Details");
      return window.contains(panel) && !panel.intersects(cell.adjusted(10, 10, -10, -10)) &&
             panelDrawnAt(panel);
    };
    EXPECT_TRUE(waitFor(placedAndDrawn)) << panel.x() << "," << panel.y() << " " << panel.width()
                                         << "x" << panel.height() << ", drawn "
                                         << panelDrawnAt(panel);
    if (QLatin1String(title) == QLatin1String("third"))
      keepScreenshot(window, QStringLiteral("BinDetail-third-%1.png").arg(serverName()));
  }
}

TEST_P(HistoryPanelsUnderManagers, ThePanelShowsWhereverThePointerCameToRestOnACell) {
  ASSERT_FALSE(HasFatalFailure());
  seed(1, "png", "first", 2);
  seed(2, "png", "second", 1);
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHistory();
  ASSERT_FALSE(HasFatalFailure());
  const QRect window = windowFrame("Vesk History");
  ASSERT_FALSE(window.isEmpty());
  const QRect cell = controlFrame("second");
  ASSERT_FALSE(cell.isEmpty());
  // Outside the window, below or beside it, then straight onto the cell in one motion.
  const QPoint outside = window.bottom() < 780 ? QPoint(window.center().x(), 790)
                                               : QPoint(window.left() > 20 ? 5 : 1275, 400);
  ASSERT_FALSE(window.contains(outside));
  xdotool({"mousemove", "--sync", QString::number(outside.x()), QString::number(outside.y())});
  ASSERT_TRUE(waitFor([&] { return !detailShows(); }));
  xdotool({"mousemove", "--sync", QString::number(cell.center().x()),
           QString::number(cell.center().y())});
  EXPECT_TRUE(waitFor([&] { return detailShows(); }))
      << "no detail panel for a pointer come straight in";

  // The window closed and opened again from the launcher's menu beneath the pointer, which rests
  // on the cell's place all along.
  ASSERT_TRUE(closeAsWindowManager("Vesk History"));
  ASSERT_TRUE(waitFor([&] { return !windowShowing("Vesk History") && !detailShows(); }));
  openHistory();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(controlFrame("second"), cell) << "the history came up elsewhere";
  EXPECT_TRUE(waitFor([&] { return detailShows(); }))
      << "no detail panel for a pointer the window came up beneath";
}

std::string caseName(const testing::TestParamInfo<std::optional<WindowManager>> &info) {
  return info.param ? vesk::test::windowManagerName(*info.param) : "NoWindowManager";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, HistoryPanelsUnderManagers,
                         ::testing::Values(std::nullopt, WindowManager::Openbox,
                                           WindowManager::Fluxbox, WindowManager::Xfwm4),
                         caseName);

}  // namespace
