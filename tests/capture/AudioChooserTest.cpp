// The sound-input chooser over a fake sound server: sorted list with the stored, else default, else
// first input selected; meters from decibels; hot-plug keeping the selection; mute toggling; the
// capture-type panel's video button opening it only when the stored input is missing, and storing
// the choice.
#include "capture/CaptureSelectorController.h"
#include "capture/audio/AudioDeviceListController.h"
#include "capture/audio/AudioLevelIndicator.h"
#include "capture/audio/AudioPopOverPlacement.h"
#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "widgets/MAAttachedWindow.h"
#include "widgets/VeskButton.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace vesk {
namespace {

// What the fake sound server holds; the directories and meters the chooser makes read it.
struct FakeServer {
  // Replaced wholesale by plug(). Every directory made by services() reads this same vector.
  std::vector<AudioSource> sources;
  QString defaultID;
  // Inputs with no entry report kNoLevel from the meters.
  std::map<QString, float> decibels;
  // One callback per watch() call. plug() runs them all before it returns, so the chooser has
  // handled a change by the time the next expectation runs. The QObject passed to watch() is
  // ignored, so callbacks are never removed.
  std::vector<std::function<void()>> watchers;
  // Holds the last id list the chooser asked to meter.
  std::vector<QString> metered;
  // Counts how many directories the services factory has made.
  int directoriesMade = 0;

  void plug(std::vector<AudioSource> now) {
    sources = std::move(now);
    for (auto &watcher : watchers) watcher();
  }

  // Both factories capture this FakeServer by reference, so it must outlive every chooser or panel
  // built from the returned services.
  AudioDeviceServices services() {
    struct Directory : AudioSourceDirectory {
      FakeServer &server;
      explicit Directory(FakeServer &s) : server(s) {}
      std::vector<AudioSource> sources() override { return server.sources; }
      QString defaultSourceID() override { return server.defaultID; }
      void watch(QObject *, std::function<void()> changed) override { server.watchers.push_back(std::move(changed)); }
    };
    struct Meters : AudioLevelMeters {
      FakeServer &server;
      explicit Meters(FakeServer &s) : server(s) {}
      void setSources(const std::vector<QString> &ids) override { server.metered = ids; }
      float maxDecibels(const QString &id) const override {
        const auto found = server.decibels.find(id);
        return found == server.decibels.end() ? kNoLevel : found->second;
      }
    };
    return {[this] {
              ++directoriesMade;
              return std::make_unique<Directory>(*this);
            },
            [this] { return std::make_unique<Meters>(*this); }};
  }
};

// Keeps every delegate answer in order. std::nullopt stands for a cancel or an empty selection, so
// tests read answers.back().
struct Answer : AudioDeviceListControllerDelegate {
  std::vector<std::optional<QString>> answers;
  void audioDeviceSelected(const std::optional<QString> &id) override { answers.push_back(id); }
};

// The display names sort as "Built-in Audio", "Monitor of Null Output", "USB Microphone", which
// differs from the order the tests list the sources in.
const AudioSource kUsb{"alsa_input.usb-mic", "USB Microphone"};
const AudioSource kBuiltIn{"alsa_input.pci.analog", "Built-in Audio"};
const AudioSource kMonitor{"vesk_null.monitor", "Monitor of Null Output"};

class Chooser : public ::testing::Test {
 protected:
  test::TempHome home;
  UserDefaults defaults{home.file("defaults.plist")};
  FakeServer server;
  Answer answer;

  // Loading is asynchronous. Right after construction the progress animates and the buttons are
  // disabled, then the helper waits up to 2000 ms for the buttons to be enabled. A chooser is
  // returned even if the wait failed.
  std::unique_ptr<AudioDeviceListController> open(std::optional<QString> stored) {
    auto chooser = std::make_unique<AudioDeviceListController>(stored, AudioDeviceListController::Style::PopOver,
                                                               defaults, server.services());
    chooser->setDelegate(&answer);
    EXPECT_TRUE(chooser->parameters().animateProgress);
    EXPECT_FALSE(chooser->parameters().enabledButtons);
    EXPECT_TRUE(vesk::test::waitUntil([&] { return chooser->parameters().enabledButtons; }, 2000));
    return chooser;
  }
  // The chooser's list is taken to be the first QListWidget below its view.
  static QListWidget *list(AudioDeviceListController &chooser) { return chooser.view()->findChild<QListWidget *>(); }
};

TEST_F(Chooser, SelectsTheStoredElseTheDefaultElseTheFirstInput) {
  server.sources = {kUsb, kMonitor, kBuiltIn};
  server.defaultID = kMonitor.uniqueID;
  struct Case {
    std::optional<QString> stored;
    QString defaultID;
    QString selected;
  };
  // Row one: the stored input is present and is kept. Row two: "gone" is missing, so the default
  // (the monitor) is chosen. Row three: nothing is stored and the default is missing, so the first
  // input by name is chosen, which is Built-in Audio and not kUsb even though kUsb comes first in
  // server.sources.
  const Case cases[] = {Case{kUsb.uniqueID, kMonitor.uniqueID, kUsb.uniqueID},
                        Case{QString("gone"), kMonitor.uniqueID, kMonitor.uniqueID},
                        Case{std::nullopt, QString("also-gone"), kBuiltIn.uniqueID}};
  // Each row opens a fresh chooser. Answers pile up across rows, so only the last one belongs to
  // the current row.
  test::forEachRow(cases, [&](const Case &c) {
    server.defaultID = c.defaultID;
    auto chooser = open(c.stored);
    EXPECT_EQ(chooser->selectedDeviceID(), c.selected);
    chooser->finishedSelectingDevice();
    ASSERT_FALSE(answer.answers.empty());
    EXPECT_EQ(answer.answers.back(), c.selected);
  });
  auto chooser = open(std::nullopt);
  ASSERT_EQ(list(*chooser)->count(), 3);
  EXPECT_EQ(list(*chooser)->item(0)->text(), "Built-in Audio") << "sorted by name";
  EXPECT_EQ(list(*chooser)->item(2)->text(), "USB Microphone");
  // Every listed input is handed to the meters, including the monitor source.
  EXPECT_EQ(server.metered.size(), 3u);
  chooser->cancelSelectingDevice();
  EXPECT_EQ(answer.answers.back(), std::nullopt) << "cancel reports no device";
}

TEST_F(Chooser, MetersFollowTheDecibels) {
  // The three points lie on one line: -36 dB shows 0, -18 dB shows 7.5 and 0 dB shows 15. No
  // reading at all gives no value.
  EXPECT_EQ(DecibelToAudioLevelTransformer::transformedValue(-36.0), 0.0);
  EXPECT_EQ(DecibelToAudioLevelTransformer::transformedValue(-18.0), 7.5);
  EXPECT_EQ(DecibelToAudioLevelTransformer::transformedValue(0.0), 15.0);
  EXPECT_FALSE(DecibelToAudioLevelTransformer::transformedValue(std::nullopt));

  server.sources = {kUsb, kBuiltIn};
  server.decibels[kUsb.uniqueID] = -18;
  auto chooser = open(std::nullopt);
  // Meters are polled asynchronously, so the test waits for the level to pass 7 before checking it
  // against 7.5.
  EXPECT_TRUE(vesk::test::waitUntil([&] { return chooser->levelIndicatorFor(kUsb.uniqueID)->level() > 7; }, 2000));
  EXPECT_NEAR(chooser->levelIndicatorFor(kUsb.uniqueID)->level(), 7.5, 0.1);
  // kBuiltIn has no decibels entry, so its meter reads kNoLevel and shows 0.
  EXPECT_EQ(chooser->levelIndicatorFor(kBuiltIn.uniqueID)->level(), 0) << "nothing to measure shows nothing";
  server.decibels[kUsb.uniqueID] = 0;
  EXPECT_TRUE(vesk::test::waitUntil([&] { return chooser->levelIndicatorFor(kUsb.uniqueID)->level() == 15; }, 2000));
}

TEST_F(Chooser, UnpluggingTheSelectedInputSelectsTheDefaultAndKeepsOthers) {
  server.sources = {kUsb, kBuiltIn, kMonitor};
  server.defaultID = kBuiltIn.uniqueID;
  auto chooser = open(kMonitor.uniqueID);
  ASSERT_FALSE(server.watchers.empty());
  // Adding an input keeps the stored selection. Removing the selected monitor falls back to the
  // default, kBuiltIn. An empty list leaves no selection and clears devicesFound.
  server.plug({kUsb, kBuiltIn, kMonitor, AudioSource{"new", "Another"}});
  EXPECT_EQ(chooser->selectedDeviceID(), kMonitor.uniqueID) << "a new input keeps the selection";
  EXPECT_EQ(list(*chooser)->count(), 4);
  server.plug({kUsb, kBuiltIn});
  EXPECT_EQ(chooser->selectedDeviceID(), kBuiltIn.uniqueID);
  server.plug({});
  EXPECT_FALSE(chooser->parameters().devicesFound);
  EXPECT_EQ(chooser->selectedDeviceID(), std::nullopt);
  chooser->finishedSelectingDevice();
  EXPECT_EQ(answer.answers.back(), std::nullopt) << "continuing with no input reports none";
  chooser->invalidate();
  // The list still shows the 0 rows from the empty plug above, so the count proves this later plug
  // was not taken in.
  server.plug({kUsb});   // after invalidate the chooser no longer listens
  EXPECT_EQ(list(*chooser)->count(), 0);
}

TEST_F(Chooser, MuteSwitchStoresZeroOrOneAndShowsTheBox) {
  server.sources = {kUsb};
  // Pairs are the stored value before and after one toggle. Any non-zero value, 2 included, counts
  // as muted and toggles to 0. An unmuted value toggles to 1.
  for (const auto &[before, after] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 0}}) {
    defaults.setInteger(before, QLatin1String(OvlUDMuteAudio));
    auto chooser = open(std::nullopt);
    EXPECT_EQ(chooser->parameters().mutedAudio, before != 0);
    chooser->toggleMutedAudio();
    EXPECT_EQ(defaults.integerForKey(QLatin1String(OvlUDMuteAudio)), after);
    EXPECT_EQ(chooser->parameters().mutedAudio, after != 0);
    EXPECT_EQ(chooser->levelIndicatorFor(kUsb.uniqueID)->mutedDisplay(), after != 0);
  }
}

TEST_F(Chooser, ButtonsHaveAccessibleNames) {
  server.sources = {kUsb};
  auto chooser = open(std::nullopt);
  QStringList names;
  for (VeskButton *button : chooser->view()->findChildren<VeskButton *>()) names << button->accessibleName();
  // Sorting makes the check independent of the order the buttons were created in.
  names.sort();
  EXPECT_EQ(names, (QStringList{"Cancel", "Continue", "Mute"}));
}

TEST(AudioPopOverPlacementTable, AboveUnlessTheTopPassesTheFrameRightwardNearTheLeftEdge) {
  const QRectF frame(0, 0, 1280, 776);
  struct Case {
    QPointF button;
    AttachedSide side;
  };
  // The frame is 1280 by 776 and the pop-over 320 by 260. The cases vary the button centre between
  // x 640 and x 50 and between y 100 and y 700; a centre near the left edge gets the Rightward
  // variant of the same side.
  for (const Case c : {Case{QPointF(640, 100), AttachedSide::Above}, Case{QPointF(640, 700), AttachedSide::Below},
                       Case{QPointF(50, 100), AttachedSide::AboveRightward},
                       Case{QPointF(50, 700), AttachedSide::BelowRightward}}) {
    EXPECT_EQ(AudioPopOverPlacement::sideForButtonCentre(c.button, QSizeF(320, 260), 4, 10, frame), c.side)
        << c.button.x() << "," << c.button.y();
  }
}

// --- The panel's video button --------------------------------------------------------------------

struct VideoCounter : CaptureSelectorProtocol {
  int videos = 0;
  void captureSelectorImage() override {}
  void captureSelectorVideo() override { ++videos; }
  void captureSelectorRedo() override {}
  void captureSelectorCancel() override {}
  bool selectionSpansDisplays() override { return false; }
  bool canUseWebcam(bool) override { return false; }
  void toggleWebcam() override {}
  bool webcamOn() override { return false; }
};

// Reuses the Chooser fixture's server, defaults and list() helper for the capture panel's tests.
class VideoButton : public Chooser {
 protected:
  VideoCounter control;
};

TEST_F(VideoButton, StoredInputPresentOrNoInputsStartsAtOnce) {
  server.sources = {kUsb};
  // The stored input is among the sources, so the click records at once without opening a chooser.
  defaults.setString(kUsb.uniqueID, QLatin1String(OvlUDAudioDeviceID));
  CaptureSelectorController panel(&control, defaults, server.services());
  panel.showWindow();
  panel.mVideoButton->click();
  EXPECT_EQ(control.videos, 1);
  EXPECT_EQ(panel.audioDeviceSelector(), nullptr);
  // With no inputs and nothing stored, the click also records at once.
  server.sources.clear();
  defaults.setString(QString(), QLatin1String(OvlUDAudioDeviceID));
  panel.showWindow();
  panel.mVideoButton->click();
  EXPECT_EQ(control.videos, 2);
  EXPECT_EQ(panel.audioDeviceSelector(), nullptr);
  panel.close();
}

TEST_F(VideoButton, MissingStoredInputOpensTheChooserWhoseChoiceIsStored) {
  server.sources = {kUsb, kBuiltIn};
  // The stored id matches no source, so the click opens the chooser instead of recording.
  defaults.setString(QStringLiteral("unplugged"), QLatin1String(OvlUDAudioDeviceID));
  CaptureSelectorController panel(&control, defaults, server.services());
  panel.showWindow();
  panel.mVideoButton->click();
  EXPECT_EQ(control.videos, 0);
  ASSERT_NE(panel.audioDeviceSelector(), nullptr);
  ASSERT_NE(panel.audioDevicePopOverWindow(), nullptr);
  EXPECT_TRUE(panel.audioDevicePopOverWindow()->isVisible());
  EXPECT_FALSE(panel.mVideoButton->isEnabled()) << "the panel waits for the chooser";
  AudioDeviceListController *chooser = panel.audioDeviceSelector();
  ASSERT_TRUE(vesk::test::waitUntil([&] { return chooser->parameters().enabledButtons; }, 2000));
  // Row 1 after sorting by name is "USB Microphone", with "Built-in Audio" at row 0. Both the
  // selection and the current row are set before finishing.
  list(*chooser)->item(1)->setSelected(true);   // "USB Microphone"
  list(*chooser)->setCurrentRow(1);
  chooser->finishedSelectingDevice();
  // Finishing stores the chosen id, records once, drops the chooser and enables the panel's
  // buttons again.
  EXPECT_EQ(defaults.stringForKey(QLatin1String(OvlUDAudioDeviceID)), kUsb.uniqueID);
  EXPECT_EQ(control.videos, 1);
  EXPECT_EQ(panel.audioDeviceSelector(), nullptr);
  EXPECT_TRUE(panel.mImageButton->isEnabled());
  panel.close();
}

TEST_F(VideoButton, CancelKeepsTheStoredInputAndStillRecords) {
  server.sources = {kUsb};
  defaults.setString(QStringLiteral("unplugged"), QLatin1String(OvlUDAudioDeviceID));
  CaptureSelectorController panel(&control, defaults, server.services());
  panel.showWindow();
  panel.mVideoButton->click();
  ASSERT_NE(panel.audioDeviceSelector(), nullptr);
  // A cancel leaves the stored "unplugged" as it was, yet the recording still starts.
  panel.audioDeviceSelector()->cancelSelectingDevice();
  EXPECT_EQ(defaults.stringForKey(QLatin1String(OvlUDAudioDeviceID)), "unplugged");
  EXPECT_EQ(control.videos, 1);
  panel.close();
}

}  // namespace
}  // namespace vesk
