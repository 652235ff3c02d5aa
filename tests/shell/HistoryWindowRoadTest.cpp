// Deleting from the history window of the application controller, as a user does: a capture
// shared to the default Hostora button (the loopback fake of the service) is deleted there and
// its folder removed; with the service unreachable it is only removed from the history.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "NoProxyPrompt.h"
#include "FakeHotKeys.h"
#include "core/DefaultsKeys.h"
#include "destinations/hostora/HostoraProfile.h"
#include "support/Wait.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/destinations/HostoraRoadSupport.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/controller/ImageEditorController.h"
#include "history/Bin.h"
#include "history/BinView.h"
#include "history/BinWindow.h"
#include "support/history/HistoryFiles.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "sharing/ShareMonitorPresenter.h"
#include "shell/OrvaneController.h"
#include "toasts/VeskToastManager.h"

namespace vesk {
namespace {

using test::NoPrompt;

struct QuietPresenter : ShareMonitorPresenter {
  QStringList messages;
  void displayFailureToast(const QString &title, const QString &d) override {
    messages << title + ": " + d;
  }
  void showAlertMessage(const QString &message, const QString &title) override {
    messages << title + ": " + message;
  }
  BatchDeleteChoice runBatchDeleteAlert(const QString &title, const QString &) override {
    messages << title;
    return BatchDeleteChoice::Cancel;
  }
};

using test::waitUntil;

class HistoryWindowRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::makeAliceTheDefaultAccount(t);
    ASSERT_TRUE(Paths::ensurePrivateDir(Paths::preferencesDir()));
    defaults.setInteger(0, OvlUDLaunchCount);
    ASSERT_TRUE(OrvaneController::initialize(defaults, false));
    controller = std::make_unique<OrvaneController>(OrvaneController::Environment{
        defaults, hotKeys, prompt, [] { return false; }, [] {}, [] { return false; },
        [](const CaptureInfo::Ptr &, const Profile::Ptr &) {}, &presenter});
    controller->applicationDidFinishLaunching();
    ASSERT_TRUE(controller->bin()->historyIsAvailable().has_value());
    hostora = test::defaultHostoraButton(controller->profileManager());
    ASSERT_TRUE(hostora.profile);
  }
  void TearDown() override {
    VeskToastManager::sharedManager().closeCurrentToast();
    controller.reset();
  }

  // A new capture shared to Hostora from its editor; its history item.
  BinItem::Ptr shareToHostora() {
    Bin &bin = *controller->bin();
    const auto path = bin.tempImageFilepath();
    EXPECT_TRUE(path.has_value());
    EXPECT_TRUE(test::HistoryFiles::writePng(*path, {200, 120}, qRgb(10, 120, 200)));
    controller->editors().openImageInEditor(*path, QSizeF(200, 120), {100, 100});
    auto *editor = static_cast<ImageEditorController *>(controller->editors().clippingEditors().back().get());
    const std::size_t sets = t.bed.fake.mediaSets().size();
    editor->shareClickedWithProfileGUID(hostora.guid, hostora.profile->profileName());
    EXPECT_TRUE(waitUntil([&] { return t.bed.fake.mediaSets().size() == sets + 1; }))
        << presenter.messages.join('\n').toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return !bin.binItems().empty() && bin.binItems().back()->isOnline(); }));
    EXPECT_TRUE(test::waitForQueuedCalls());  // and what the share's end left for the GUI thread
    return bin.binItems().empty() ? nullptr : bin.binItems().back();
  }

  // The History ball: the controller's own window, found as a user sees it.
  BinWindow *openHistory() {
    controller->binShouldShow();
    BinWindow *shown = nullptr;
    waitUntil([&] {  // it zooms out of the launcher first
      for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<BinWindow *>(widget); window && window->isVisible())
          shown = window;
      }
      return shown != nullptr;
    });
    return shown;
  }

  // Selects the item's cell and presses its Delete button, then answers the sheet.
  void deleteFromWindow(BinWindow &window, const BinItem::Ptr &item, const QString &answer) {
    BinView &view = window.binView();
    const BinItemRep *cell = view.grid().cellForItem(item.get());
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, cell->thumbnailCenter().toPoint());
    QTest::mouseClick(&view, Qt::LeftButton, {}, cell->buttonRect(2).center().toPoint());
    QMessageBox *sheet = window.deleteSheet();
    ASSERT_NE(sheet, nullptr);
    for (QAbstractButton *button : sheet->buttons()) {
      if (button->text() == answer) {
        button->click();
        return;
      }
    }
    FAIL() << "no " << answer.toStdString() << " in " << sheet->text().toStdString();
  }

  test::HostoraDestinationTestBed t;
  UserDefaults defaults{Paths::preferencesFile()};
  test::FakeHotKeys hotKeys;
  NoPrompt prompt;
  QuietPresenter presenter;
  std::unique_ptr<OrvaneController> controller;
  test::HostoraButton hostora;
};

TEST_F(HistoryWindowRoadTest, AHostoraCaptureIsDeletedAtTheServiceOrOfflineOnlyFromTheHistory) {
  const BinItem::Ptr online = shareToHostora();
  ASSERT_TRUE(online);
  const QString folder = QFileInfo(online->mediaPath()).path();
  BinWindow *window = openHistory();
  ASSERT_NE(window, nullptr);
  deleteFromWindow(*window, online, "Delete");
  EXPECT_TRUE(waitUntil([&] { return t.bed.fake.mediaSets().empty() && !QDir(folder).exists(); }))
      << presenter.messages.join('\n').toStdString();
  EXPECT_TRUE(controller->bin()->binItems().empty());

  // Unreachable: only from the history; the service keeps it.
  const BinItem::Ptr second = shareToHostora();
  ASSERT_TRUE(second);
  const QString secondFolder = QFileInfo(second->mediaPath()).path();
  t.network->online = false;
  deleteFromWindow(*window, second, "Cancel");
  EXPECT_TRUE(QDir(secondFolder).exists());
  deleteFromWindow(*window, second, "Delete from History");
  EXPECT_FALSE(QDir(secondFolder).exists());
  EXPECT_EQ(t.bed.fake.mediaSets().size(), 1u);
}

}  // namespace
}  // namespace vesk
