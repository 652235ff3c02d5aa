// The Hostora share button on the road a capture travels, against the loopback fake of the
// service: the capture goes into the history, the share manager shares it with the default Hostora
// button's profile, the history item takes the link and the media set, and a delete through the
// share manager removes the set at the service and the item from the history. The hooks below do
// what the application controller does at those points; its own road test drives the controller.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include "destinations/BuiltinDestinations.h"
#include "destinations/hostora/HostoraProfile.h"
#include "history/Bin.h"
#include "platform/MainThread.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareManager2.h"
#include "sharing/ShareManagerObserver.h"
#include "sharing/ShareMonitor.h"
#include "sharing/ShareMonitorPresenter.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/destinations/HostoraRoadSupport.h"

namespace vesk {
namespace {

using test::kEmail;
using test::kPassword;
using test::kUserName;

// The controller's part at the ends of a share and of a delete: record the share in the history,
// remove a capture deleted at its destination from the history.
class ControllerHooks : public ShareManagerObserver {
 public:
  void shareCompleted(const CaptureInfo::Ptr &capture) override {
    ASSERT_TRUE(bin->historyIsAvailable());
    EXPECT_TRUE(bin->updateBinInfoAfterShare(capture->filePath()));
    ++sharesCompleted;
  }
  void shareCompletedMainThread(const CaptureInfo::Ptr &capture) override {
    MainThread::run([this, capture] { shareCompleted(capture); }, MainThread::Wait::Yes);
  }
  void shareFailed(const CaptureInfo::Ptr &) override {}
  void deleteItemWithCapture(const CaptureInfo::Ptr &capture) override {
    ASSERT_TRUE(bin->historyIsAvailable());
    bin->deleteBinItemWithCaptureInfo(capture);
    ++itemsDeleted;
  }
  void deleteItemWithCaptureInfoMainThread(const CaptureInfo::Ptr &capture) override {
    MainThread::run([this, capture] { deleteItemWithCapture(capture); }, MainThread::Wait::Yes);
  }

  Bin *bin = nullptr;
  int sharesCompleted = 0;
  int itemsDeleted = 0;
};

// What the user would have been shown.
class RecordingPresenter : public ShareMonitorPresenter {
 public:
  void displayFailureToast(const QString &title, const QString &description) override {
    shown.append(title + ": " + description);
  }
  void showAlertMessage(const QString &message, const QString &title) override {
    shown.append(title + ": " + message);
  }
  BatchDeleteChoice runBatchDeleteAlert(const QString &title, const QString &text) override {
    shown.append(title + ": " + text);
    return BatchDeleteChoice::Cancel;
  }
  QStringList shown;
};

class HostoraHistoryRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::makeAliceTheDefaultAccount(t);
    ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
    profiles = std::make_unique<ProfileManager>(loader);
    ButtonConfigManager::sharedButtonConfigManager().installDefaultButtons(*profiles);
    const test::HostoraButton button = test::defaultHostoraButton(*profiles);
    ASSERT_TRUE(button.profile) << "the default buttons have a Hostora button";
    hostoraButton = button.profile;
    hostoraGuid = button.guid;
    ASSERT_EQ(hostoraButton->userEmailAddress(), kEmail);
    openHistory();
    monitor = std::make_unique<ShareMonitor>(hooks, presenter);
    manager = std::make_unique<ShareManager2>(*profiles, handlers);
    QGuiApplication::clipboard()->clear();
  }

  void openHistory() {
    hooks.bin = nullptr;
    bin.reset();
    bin = std::make_unique<Bin>();
    ASSERT_TRUE(bin->historyIsAvailable());
    hooks.bin = bin.get();
  }

  // A new capture as the editor hands it over: a PNG in "New Captures", carrying the button's
  // profile, added to the history as the controller does before it shares.
  CaptureInfo::Ptr newSharedCapture() {
    const auto path = bin->tempImageFilepath();
    EXPECT_TRUE(path);
    if (!path) return nullptr;
    QImage image(300, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y, (x ^ y) % 256));
    EXPECT_TRUE(image.save(*path, "PNG"));
    auto capture = CaptureInfo::create();
    capture->setFilePath(*path);
    capture->setSize(image.size());
    capture->setTitle(QStringLiteral("Road capture"));
    capture->setIsDirty(true);
    // What the editor's button row records for the button pressed.
    capture->setProfileGUID(hostoraGuid);
    capture->setProfileDictionary(ProfileManager::dictionaryFromProfile(*hostoraButton));
    EXPECT_TRUE(bin->addItemWithCaptureInfo(capture));
    return capture;
  }

  void shareAndWait(const CaptureInfo::Ptr &capture) {
    const int before = hooks.sharesCompleted;
    manager->share(capture);
    ASSERT_TRUE(test::waitUntil(
        [&] { return hooks.sharesCompleted > before || !presenter.shown.isEmpty(); }))
        << "the share never ended";
    ASSERT_TRUE(presenter.shown.isEmpty()) << qPrintable(presenter.shown.join('\n'));
  }

  std::vector<test::FakeHostoraService::MediaSet> setsInVeskFolder() const { return test::setsInFolder(t.bed.fake); }

  test::HostoraDestinationTestBed t;
  ProfileLoader loader;
  ShareHandlerRegistry handlers;
  std::unique_ptr<ProfileManager> profiles;
  std::shared_ptr<HostoraProfile> hostoraButton;
  QString hostoraGuid;
  ControllerHooks hooks;
  RecordingPresenter presenter;
  std::unique_ptr<Bin> bin;
  // The manager's threads post to the monitor, so it goes first.
  std::unique_ptr<ShareMonitor> monitor;
  std::unique_ptr<ShareManager2> manager;
};

TEST_F(HostoraHistoryRoadTest, ASharedCaptureIsInTheVeskFolderOnTheClipboardAndInTheHistoryUntilDeleted) {
  const struct {
    const char *name;
    bool embed;
  } rows[] = {{"link", false}, {"embed code", true}};
  test::forEachRow(rows, [&](const auto &row) {
    hostoraButton->setIsEmbed(row.embed);
    const CaptureInfo::Ptr capture = newSharedCapture();
    ASSERT_TRUE(capture);
    const QString mediaPath = capture->filePath();
    ASSERT_TRUE(bin->fileIsInBin(mediaPath));
    shareAndWait(capture);

    // The service holds the capture's bytes in the account's "Vesk" folder.
    // The clipboard holds the link, or the embed code with embedding on.
    const QString link = test::expectSharedToVeskFolder(t.bed.fake, mediaPath, row.embed);
    ASSERT_FALSE(link.isEmpty());
    const auto sets = test::setsInFolder(t.bed.fake);
    const QString clipboard = QGuiApplication::clipboard()->text();

    // The history item, read back from disk, records the result and the media set.
    openHistory();
    const BinItem::Ptr item = bin->existingItemForMedia(mediaPath);
    ASSERT_TRUE(item);
    const CaptureInfo::Ptr stored = item->captureInfo();
    EXPECT_EQ(stored->url(), clipboard);
    EXPECT_EQ(stored->profileSpecificInfo().value("mediaSetId").toString(), sets[0].id);
    EXPECT_EQ(stored->profileSpecificInfo().value("userName").toString(), kUserName);
    EXPECT_TRUE(stored->isAlreadyShared());
    EXPECT_EQ(stored->profileGUID(), hostoraGuid);

    // Shared again from the history, unchanged: the service's set is reused, nothing is uploaded.
    const auto uploads = t.bed.fake.requestsFor("Hostora.Upload.BeginUpload").size();
    shareAndWait(stored);
    EXPECT_EQ(t.bed.fake.requestsFor("Hostora.Upload.BeginUpload").size(), uploads);
    EXPECT_EQ(setsInVeskFolder().size(), 1u);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), clipboard);

    // Deleted as the history window asks: gone at the service and from the history.
    const int deletedBefore = hooks.itemsDeleted;
    const auto deletes = t.bed.fake.requestsFor("Hostora.MediaSet.Delete").size();
    manager->deleteCaptures({stored});
    ASSERT_TRUE(test::waitUntil([&] { return hooks.itemsDeleted > deletedBefore || !presenter.shown.isEmpty(); }));
    EXPECT_TRUE(presenter.shown.isEmpty()) << qPrintable(presenter.shown.join('\n'));
    EXPECT_EQ(t.bed.fake.requestsFor("Hostora.MediaSet.Delete").size(), deletes + 1);
    EXPECT_TRUE(setsInVeskFolder().empty());
    EXPECT_TRUE(t.bed.fake.mediaSets().empty());
    EXPECT_FALSE(bin->existingItemForMedia(mediaPath));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(mediaPath).path()));
    presenter.shown.clear();
  });
  t.bed.expectEveryRequestSignedAndClean();
}

}  // namespace
}  // namespace vesk
