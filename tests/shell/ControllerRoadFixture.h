#pragma once

// What the application controller's road tests share: a controller started in a temporary home
// without a display, with a folder and a clipboard button, and what the user would have been shown.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "NoProxyPrompt.h"
#include "FakeHotKeys.h"
#include "core/DefaultsKeys.h"
#include "destinations/copy/CopyProfile.h"
#include "destinations/file/FileProfile.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/controller/ImageEditorController.h"
#include "history/Bin.h"
#include "history/BinFileHelper.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerBase.h"
#include "sharing/ShareManager2.h"
#include "sharing/ShareMonitorPresenter.h"
#include "shell/OrvaneController.h"
#include "shell/VeskUpdater.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/history/HistoryFiles.h"
#include "toasts/VeskToastManager.h"

namespace vesk::test {

// What the user would have been shown: failure toasts and alerts.
struct RecordingPresenter : ShareMonitorPresenter {
  QStringList failureToasts;
  QStringList alerts;
  void displayFailureToast(const QString &title, const QString &description) override {
    failureToasts << title + ": " + description;
  }
  void showAlertMessage(const QString &message, const QString &title) override { alerts << title + ": " + message; }
  BatchDeleteChoice runBatchDeleteAlert(const QString &title, const QString &) override {
    alerts << title;
    return BatchDeleteChoice::Cancel;
  }
};

class ControllerRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Paths::ensurePrivateDir(Paths::preferencesDir()));
    // A start after the first run (whose account window is FirstRunTest's).
    defaults.setInteger(0, OvlUDLaunchCount);
    ASSERT_TRUE(OrvaneController::initialize(defaults, false));
    controller = std::make_unique<OrvaneController>(OrvaneController::Environment{
        defaults, hotKeys, prompt, [] { return false; }, [] {}, [this] { return updateOverdue || (updater && updater->needsUpdate()); },
        [this](const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
          reported.append(profile ? profile->profileName() : QString());
          reportedCaptures.append(capture);
        },
        &presenter});
    controller->applicationDidFinishLaunching();
    ASSERT_TRUE(controller->bin()->historyIsAvailable().has_value());
    out = home.file("Saved");
    ASSERT_TRUE(QDir().mkpath(out));
    saveGuid = saveButtonTo(out);
    copyGuid = controller->profileManager().registerShareProfile(CopyProfile::defaultProfile());
  }

  void TearDown() override {
    VeskToastManager::sharedManager().closeCurrentToast();
    controller.reset();
  }

  // A Save button that saves to `path` without asking; its profile's GUID.
  QString saveButtonTo(const QString &path) {
    auto save = std::make_shared<FileProfile>();
    save->setFilePath(path);
    save->setPromptForSaveLocation(false);
    return controller->profileManager().registerShareProfile(save);
  }

  Bin &bin() { return *controller->bin(); }
  QString item(int number, const QString &extension) const {
    const QString name = QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
    return controller->bin()->binRootPath() + "/" + name + "/" + name + "." + extension;
  }
  QVariantMap info(int number) const {
    return BinFileHelper::infoDictionaryFromInfoFilePath(item(number, "info2")).value_or(QVariantMap());
  }
  QStringList saved() const { return QDir(out).entryList(QDir::Files); }

  // A new image capture in "New Captures", open in an editor as the capture control leaves it.
  ImageEditorController *newCaptureInEditor(QSize size = {320, 200}) {
    const auto path = bin().tempImageFilepath();
    EXPECT_TRUE(path.has_value());
    EXPECT_TRUE(HistoryFiles::writePng(*path, size, qRgb(10, 120, 200)));
    capturePath = *path;
    const std::size_t before = controller->editors().clippingEditors().size();
    controller->editors().openImageInEditor(*path, QSizeF(size), {100, 100});
    EXPECT_EQ(controller->editors().clippingEditors().size(), before + 1);
    return static_cast<ImageEditorController *>(controller->editors().clippingEditors().back().get());
  }

  VeskToast *toast() const { return VeskToastManager::sharedManager().currentToast(); }
  QString toastTitle() const { return toast() ? toast()->toastWindow().title() : QString(); }

  // Presses a share button and waits for its outcome.
  void shareAndWait(ClippingEditorController *editor, const QString &guid, const QString &name) {
    VeskToastManager::sharedManager().closeCurrentToast();
    const qsizetype failures = presenter.failureToasts.size();
    editor->shareClickedWithProfileGUID(guid, name);
    ASSERT_TRUE(waitUntil([&] { return toast() || presenter.failureToasts.size() > failures; }));
    // The next share is taken once this one's handler has let go of its sharing flag.
    ShareManager2 &manager = controller->share().shareManager();
    const Profile::Ptr profile = manager.profileManager().profileForGUID(guid);
    ASSERT_TRUE(profile);
    const ShareHandlerBase *handler = manager.findShareHandlerForProfile(*profile, guid);
    ASSERT_TRUE(handler);
    ASSERT_TRUE(waitUntil([&] { return !handler->currentlySharing(); }));
  }

  TempHome home;
  UserDefaults defaults{Paths::preferencesFile()};
  FakeHotKeys hotKeys;
  NoPrompt prompt;
  RecordingPresenter presenter;
  bool updateOverdue = false;
  VeskUpdater *updater = nullptr;
  QStringList reported;
  QList<CaptureInfo::Ptr> reportedCaptures;
  std::unique_ptr<OrvaneController> controller;
  QString out;
  QString saveGuid;
  QString copyGuid;
  QString capturePath;
};

}  // namespace vesk::test
