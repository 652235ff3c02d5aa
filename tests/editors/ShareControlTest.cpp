// The share control's buttons: which show for an editor's kind of capture, and how they follow the
// sharing setup's changes (offscreen).
#include <gtest/gtest.h>

#include "core/NotificationNames.h"
#include "destinations/BuiltinDestinations.h"
#include "editors/EditorArt.h"
#include "editors/share/ShareControlController.h"
#include "editors/share/ShareControlDelegate.h"
#include "platform/NotificationCenter.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileClass.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "support/TempHome.h"
#include "widgets/ToolPaletteWindow.h"
#include "widgets/WindowFocusChain.h"

#include <QCoreApplication>

namespace vesk {
namespace {

// A destination this build does not have, taking one kind of capture only.
class OneKindProfile : public Profile {
 public:
  // Passes an empty settings map; which kinds of capture the profile takes comes only from its
  // profile class.
  explicit OneKindProfile(const ProfileClass &profileClass) : Profile(profileClass, {}) {}

  // Function-local statics build each profile class once, on the first call, and hand out the same
  // reference afterwards.
  static const ProfileClass &imagesOnly() {
    static const ProfileClass flickr = describe("flickrProfile", "Flickr", FileTypes::Image);
    return flickr;
  }
  static const ProfileClass &moviesOnly() {
    static const ProfileClass youTube = describe("ytProfile", "YouTube", FileTypes::MPEG4);
    return youTube;
  }

 private:
  // For a name N, the class is named N+Profile, the handler N+ShareHandler, the icon
  // N+ShareHandlerIcon and the button icon b+N; only the kinds in fileTypes are supported.
  static ProfileClass describe(const char *key, const char *name, unsigned fileTypes) {
    // Looked up when called, after the class's own static is initialised.
    const auto self = [fileTypes]() -> const ProfileClass & {
      // Any fileTypes value other than FileTypes::Image maps to the movies-only class, so profiles
      // made from either class point back to their own class.
      return fileTypes == FileTypes::Image ? imagesOnly() : moviesOnly();
    };
    return ProfileClass{
        .className = QString::fromLatin1(name) + "Profile",
        .serializationKey = QString::fromLatin1(key),
        .profileName = QString::fromLatin1(name),
        .shareHandlerName = QString::fromLatin1(name) + "ShareHandler",
        .defaultIconPath = QString::fromLatin1(name) + "ShareHandlerIcon",
        .defaultButtonIconPath = "b" + QString::fromLatin1(name),
        .supportsFileTypes = fileTypes,
        .resultType = ResultTypeKind::ClipboardString,
        .requiresInternetAccess = true,
        .settings = {},
        .make = [self](const QVariantMap &) { return std::make_shared<OneKindProfile>(self()); },
        .makeDefault = [self] { return std::make_shared<OneKindProfile>(self()); },
    };
  }
};

// Stands in for an editor: it records each share click as "guid name", counts cancels, sums width
// changes and reports a fixed set of capture kinds, which the control uses to filter its buttons.
class FakeEditor : public ShareControlDelegate {
 public:
  explicit FakeEditor(unsigned kinds) : mKinds(kinds) {}
  void shareClickedWithProfileGUID(const QString &guid, const QString &name) override {
    shared.append(guid + " " + name);
  }
  void cancelShareClicked() override { ++cancels; }
  unsigned kindsEditorSupports() const override { return mKinds; }
  // A positive delta widens the view and a negative one narrows it; the tests expect 45 for each
  // button shown or removed.
  void adjustViewAfterResizingShareControl(double delta) override { widened += delta; }

  QStringList shared;
  int cancels = 0;
  double widened = 0;

 private:
  unsigned mKinds;
};

class ShareControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Destinations must be in the loader before the profile manager is built from it, and the
    // default buttons need that manager.
    ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
    profiles = std::make_unique<ProfileManager>(loader);
    buttons.installDefaultButtons(*profiles);
    EditorArt::image(QStringLiteral("bSave"));
  }

  // Names of the visible share buttons in their order left to right.
  static QStringList row(const ShareControlController &control) {
    // Only entries that are visible and have both a model and a button count; the cancel entry,
    // which visibleButtonCount includes, falls out here. Sorting the (x, name) pairs by x gives
    // reading order.
    QList<std::pair<int, QString>> shown;
    for (const auto &entry : control.buttonDictionaryArray()) {
      if (entry.isVisible && entry.model && entry.button) shown.append({entry.button->x(), entry.name});
    }
    std::sort(shown.begin(), shown.end());
    QStringList names;
    for (const auto &[x, name] : shown) names.append(name);
    return names;
  }
  // Uses the same filter as row but returns only the sorted x offsets; with 45-pixel slots, three
  // buttons sit at 0, 45 and 90.
  static QList<int> positions(const ShareControlController &control) {
    QList<int> xs;
    for (const auto &entry : control.buttonDictionaryArray())
      if (entry.isVisible && entry.model && entry.button) xs.append(entry.button->x());
    std::sort(xs.begin(), xs.end());
    return xs;
  }
  void post(const char *name, const QVariantMap &info) {
    // Posts with a null sender; the tests read the control straight after this call, so the
    // control must handle the notification within post.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, info);
  }
  // Flickr takes images; YouTube MPEG-4 movies only.
  ButtonModel keyedButton(const ProfileClass &profileClass, const QString &name) {
    ButtonModel model(profiles->registerShareProfile(std::make_shared<OneKindProfile>(profileClass)));
    model.setName(name);
    model.setIconPath("b" + name);
    return model;
  }
  ButtonModel ftpButton() { return keyedButton(OneKindProfile::imagesOnly(), "Flickr"); }
  ButtonModel youTubeButton() { return keyedButton(OneKindProfile::moviesOnly(), "YouTube"); }

  // Members are built in declaration order and destroyed in reverse, so the temporary home
  // outlives everything declared below it.
  test::TempHome home;
  ProfileLoader loader;
  ShareHandlerRegistry handlers;
  // Held by pointer because it can only be built in SetUp, after the destinations are registered
  // in the loader.
  std::unique_ptr<ProfileManager> profiles;
  ButtonConfigManager buttons;
};

TEST_F(ShareControlTest, AnImageEditorShowsThreeDefaultButtonsAndAVideoEditorTwo) {
  // The video editor reports SWF only, so the third default button, which the image row shows, is
  // hidden in its row.
  FakeEditor image(FileTypes::Image), video(FileTypes::SWF);
  ShareControlController imageRow(image, *profiles, buttons);
  ShareControlController videoRow(video, *profiles, buttons);
  EXPECT_EQ(row(imageRow), (QStringList{"Share via Hostora", "Save", "Copy"}));
  EXPECT_EQ(positions(imageRow), (QList<int>{0, 45, 90}));
  EXPECT_EQ(row(videoRow), (QStringList{"Share via Hostora", "Save"}));
  EXPECT_EQ(imageRow.visibleButtonCount(), 4);  // and the cancel entry
  // Cancel stays the last entry of the array, after every share button.
  EXPECT_EQ(imageRow.buttonDictionaryArray().last().name, "Cancel");
  EXPECT_EQ(imageRow.window()->objectName(), "ShareControl");
  // Each button's accessible name equals its entry's name, which is what the tab-order test reads.
  for (const auto &entry : imageRow.buttonDictionaryArray()) {
    if (entry.button) {
      EXPECT_EQ(entry.button->accessibleName(), entry.name);
    }
  }
}

TEST_F(ShareControlTest, PressingAButtonSharesWithItsProfileAfterTheClick) {
  FakeEditor editor(FileTypes::Image);
  ShareControlController control(editor, *profiles, buttons);
  const ButtonModel save = buttons.buttons()[1];
  // buttons()[1] is the second default, the Save button.
  control.buttonForModel(save)->click();
  EXPECT_TRUE(editor.shared.isEmpty());  // not from within the click
  // Processing events runs the deferred click handling; the delegate then gets the profile's guid
  // and the button name.
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.shared, QStringList{save.profileGuid() + " Save"});
  control.cancelButton()->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.cancels, 1);
}

TEST_F(ShareControlTest, AnAddedButtonShowsBeforeCancelWhenTheEditorTakesItsKind) {
  FakeEditor editor(FileTypes::Image);
  ShareControlController control(editor, *profiles, buttons);
  const double width = control.windowWidth();
  // Adding an image button to an image editor puts it at the end of the row before Cancel, widens
  // the window by one 45-pixel slot and reports the same 45 to the editor.
  post(PrefsAddButton, {{ButtonConfigManager::kButton, QVariant::fromValue(ftpButton())}});
  EXPECT_EQ(row(control), (QStringList{"Share via Hostora", "Save", "Copy", "Flickr"}));
  EXPECT_EQ(control.windowWidth(), width + 45);
  EXPECT_EQ(editor.widened, 45);
  EXPECT_EQ(control.buttonDictionaryArray().last().name, "Cancel");

  // YouTube takes MPEG-4 only: recorded, never shown.
  post(PrefsAddButton, {{ButtonConfigManager::kButton, QVariant::fromValue(youTubeButton())}});
  EXPECT_EQ(row(control).size(), 4);
  // The hidden movies-only button still gets an entry: three defaults, the images-only button,
  // this one and Cancel make six, while the row stays at four.
  EXPECT_EQ(control.buttonDictionaryArray().size(), 6);
}

TEST_F(ShareControlTest, DeletingAButtonClosesTheGap) {
  FakeEditor editor(FileTypes::Image);
  ShareControlController control(editor, *profiles, buttons);
  // Removing the first default shifts the other two left to 0 and 45, and the editor is told the
  // row narrowed by 45.
  post(PrefsDeleteButton, {{ButtonConfigManager::kButton, QVariant::fromValue(buttons.buttons()[0])}});
  EXPECT_EQ(row(control), (QStringList{"Save", "Copy"}));
  EXPECT_EQ(positions(control), (QList<int>{0, 45}));
  EXPECT_EQ(editor.widened, -45);
}

TEST_F(ShareControlTest, UpdatingAHiddenButtonIntoOneTheEditorTakesShowsIt) {
  FakeEditor editor(FileTypes::Image);
  ShareControlController control(editor, *profiles, buttons);
  // A movies-only button is hidden for an image editor, so after the add the row stays at the
  // three defaults.
  const ButtonModel youTube = youTubeButton();
  post(PrefsAddButton, {{ButtonConfigManager::kButton, QVariant::fromValue(youTube)}});
  ASSERT_EQ(row(control).size(), 3);
  const ButtonModel ftp = ftpButton();
  // The update carries the old and the new model; the entry turns into an image button, becomes
  // visible and widens the row by 45 as an add would.
  post(PrefsUpdateButton, {{ButtonConfigManager::kOldButton, QVariant::fromValue(youTube)},
                           {ButtonConfigManager::kNewButton, QVariant::fromValue(ftp)}});
  EXPECT_EQ(row(control), (QStringList{"Share via Hostora", "Save", "Copy", "Flickr"}));
  EXPECT_EQ(editor.widened, 45);
}

TEST_F(ShareControlTest, MovingAButtonReordersTheRow) {
  FakeEditor editor(FileTypes::Image);
  ShareControlController control(editor, *profiles, buttons);
  // Moves the third default from index 2 to index 0; positions are reassigned from the left, so
  // the offsets stay 0, 45 and 90.
  post(PrefsMoveButton, {{ButtonConfigManager::kButton, QVariant::fromValue(buttons.buttons()[2])},
                         {ButtonConfigManager::kOriginIndex, 2},
                         {ButtonConfigManager::kDestinationIndex, 0}});
  EXPECT_EQ(row(control), (QStringList{"Copy", "Share via Hostora", "Save"}));
  EXPECT_EQ(positions(control), (QList<int>{0, 45, 90}));
  EXPECT_EQ(control.buttonDictionaryArray().last().name, "Cancel");
}

// Tab goes along the row as it reads, then to cancel and customise; the panel takes the focus.
TEST_F(ShareControlTest, TabGoesAlongTheRowAsItReadsThenToCancelAndCustomise) {
  // Replaces the static sharing-setup action with a no-op so nothing opens during the test; the
  // last line clears it again because the setting belongs to the class, not to this control.
  ShareControlController::setShowSharingSetup([] {});
  FakeEditor editor(FileTypes::Image);
  ShareControlController control(editor, *profiles, buttons);
  const auto tabOrder = [&control] {
    QStringList names;
    // Reads the accessible names of the window's tab stops in focus-chain order.
    for (QWidget *stop : WindowFocusChain::tabStops(*control.window())) names << stop->accessibleName();
    return names;
  };
  // The window must accept focus, or none of its buttons could be reached with Tab.
  EXPECT_FALSE(control.window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_EQ(tabOrder(), (QStringList{"Share via Hostora", "Save", "Copy", "Cancel", "Customize Vesk Buttons"}));
  post(PrefsMoveButton, {{ButtonConfigManager::kButton, QVariant::fromValue(buttons.buttons()[2])},
                         {ButtonConfigManager::kOriginIndex, 2},
                         {ButtonConfigManager::kDestinationIndex, 0}});
  // After a move and an add, the tab chain must follow the new visual order, with the added button
  // just before Cancel.
  post(PrefsAddButton, {{ButtonConfigManager::kButton, QVariant::fromValue(ftpButton())}});
  EXPECT_EQ(tabOrder(),
            (QStringList{"Copy", "Share via Hostora", "Save", "Flickr", "Cancel", "Customize Vesk Buttons"}));
  ShareControlController::setShowSharingSetup({});
}

}  // namespace
}  // namespace vesk
