// A compose sheet that ends any way but its Tweet or Share leaves nothing on Hostora: Cancel while
// the capture goes up or once it is up, Escape, the window's close, the editor going with the
// sheet still open. While the sheet is open the journal of shares in flight names the copy, for a
// kill; a delete the service refuses leaves it there, so the sheet closes and the next start
// removes the copy. One table over both sheets, made by their profiles as the editor makes them,
// against the hosting fake and their services' fakes.

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "sharing/ShareHandlerBase.h"
#include "sharing/ShareJournal.h"
#include "support/Wait.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/destinations/SheetDestinations.h"

namespace vesk {
namespace {

// The sheet's button of that accessible name that shows.
QPushButton *shownButton(QWidget *sheet, const QString &name) {
  for (QPushButton *button : sheet->findChildren<QPushButton *>())
    if (button->accessibleName() == name && button->isVisible()) return button;
  return nullptr;
}

enum class End { CancelWhileUploading, Cancel, Escape, Close, Quit, SheetGoes, DeleteRefused };

TEST(SheetUploadTest, ASheetThatEndsWithoutSharingLeavesNothingOnHostora) {
  const struct {
    const char *name;
    End end;
  } rows[] = {
      {"Cancel while uploading", End::CancelWhileUploading},
      {"Cancel once uploaded", End::Cancel},
      {"Escape", End::Escape},
      {"the window manager's close", End::Close},
      {"a quit closes the window, then the editor goes", End::Quit},
      {"the editor goes with the sheet", End::SheetGoes},
      {"a refused delete, left to the next start", End::DeleteRefused},
  };
  test::forEachSheetDestination(rows, [&](test::SheetDestination &destination, const auto &row) {
    test::HostoraDestinationTestBed &hosting = destination.hosting();
    test::FakeHostoraService &fake = hosting.bed.fake;
    auto capture = hosting.pngCapture("sheet.png");
    if (row.end == End::CancelWhileUploading) {
      // Large and slow enough to be cancelled between its chunks.
      fake.server().setBodyPace({.bytesPerTick = 8192, .tickMs = 5});
      QFile::remove(capture->filePath());
      ASSERT_TRUE(
          QFile::copy(test::writePatternFile(*hosting.dir, "big", 8 << 20), capture->filePath()));
    }
    std::unique_ptr<SharePreflightProtocol> sheet = destination.profile()->preflightController();
    ASSERT_TRUE(sheet);
    std::vector<int> ended;
    sheet->setSheetDidEnd([&](int code) { ended.push_back(code); });
    QWidget *window = sheet->window();
    window->show();
    sheet->setCaptureInfoAndUpload(capture);

    if (row.end == End::CancelWhileUploading) {
      ASSERT_TRUE(test::waitUntil([&] { return test::appendSizes(fake).size() >= 2; }));
    } else {
      ASSERT_TRUE(test::waitUntil([&] {
        auto *confirm = shownButton(window, destination.confirmButton());
        return confirm && confirm->isEnabled();
      })) << qPrintable(destination.shownError(*sheet));
      ASSERT_EQ(fake.mediaSets().size(), 1u);
      // While the sheet is open the journal names the copy: a kill now leaves it to the next start.
      const auto entries = ShareJournal::entries();
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries.front().remote.value("mediaSetId"), fake.mediaSets().front().id);
    }
    if (row.end == End::DeleteRefused)
      fake.injectFault({.method = "Hostora.MediaSet.Delete", .code = 5});

    switch (row.end) {
      case End::Escape:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
      case End::Close:
        // As a window manager's close arrives: from the window system.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window->windowHandle());
        break;
      case End::Quit:
        // The program's own close: the window goes without a word, as a quit needs of it.
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->isVisible());
        sheet.reset();
        break;
      case End::SheetGoes:
        sheet.reset();
        break;
      default:
        shownButton(window, QStringLiteral("Cancel"))->click();
    }
    if (row.end != End::SheetGoes && row.end != End::Quit) {
      ASSERT_TRUE(test::waitUntil([&] { return !ended.empty(); }));
      EXPECT_EQ(ended, std::vector<int>{1});
      EXPECT_TRUE(capture->profileSpecificInfo().isEmpty());
    }
    if (row.end == End::DeleteRefused) {
      // The sheet closed; the copy waits in the journal, named, and the next start removes it.
      EXPECT_TRUE(destination.shownError(*sheet).isEmpty());
      ASSERT_EQ(fake.mediaSets().size(), 1u);
      const auto entries = ShareJournal::entries();
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries.front().remote.value("mediaSetId"), fake.mediaSets().front().id);
      fake.clearFaults();
      const auto settled = destination.handler().settleShareInFlight(
          entries.front(), destination.profile(), [](const QVariantMap &) { return false; }, {},
          false);
      EXPECT_TRUE(settled.settled) << qPrintable(settled.note);
      (void)ShareJournal::remove(entries.front().id);
    }
    EXPECT_TRUE(test::waitUntil([] { return ShareJournal::entries().empty(); }));
    EXPECT_TRUE(fake.mediaSets().empty());
    EXPECT_EQ(fake.unfinishedUploads(), 0);
  });
}

}  // namespace
}  // namespace vesk
