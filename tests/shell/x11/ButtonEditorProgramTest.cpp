// The button editor of the built program, driven as a user would: a new Save button made in the
// sharing setup window (type cell, "Save Location", a typed name), used from the capture editor,
// changed to embed code and saved again; the hosting pane signing in against the loopback fake of
// the service. Pointer and keys by xdotool, controls by their accessible names over AT-SPI; results
// read from the profile files, "ButtonConfig.plist", the log, ~/Desktop and the clipboard.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QUuid>
#include <algorithm>

#include <sys/stat.h>

#include "platform/KeyedArchive.h"
#include "platform/PropertyList.h"
#include "sharing/ButtonModel.h"
#include "sharing/PasswordKeeper.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::pauseFor;
using vesk::test::waitFor;

class ButtonEditorProgram : public vesk::test::VeskDriver {
 protected:
  QString buttonFile() const { return QDir(profilesDir()).filePath("ButtonConfig.plist"); }

  QList<vesk::ButtonModel> storedButtons() const {
    QFile file(buttonFile());
    QList<vesk::ButtonModel> buttons;
    if (!file.open(QIODevice::ReadOnly)) return buttons;
    auto root = vesk::KeyedArchive::fromData(file.readAll(), "ButtonConfiguration");
    if (!root) return buttons;
    for (const QVariant &entry : root->toList()) {
      if (auto button = vesk::ButtonModel::decode(entry)) buttons << *button;
    }
    return buttons;
  }

  std::optional<vesk::ButtonModel> storedButton(const QString &name) const {
    for (const vesk::ButtonModel &button : storedButtons()) {
      if (button.name() == name) return button;
    }
    return std::nullopt;
  }

  QSet<QString> profileFiles() const {
    const QStringList names = QDir(profilesDir()).entryList({"*.plist"}, QDir::Files);
    QSet<QString> files(names.begin(), names.end());
    files.remove("ButtonConfig.plist");
    return files;
  }

  QVariantMap profile(const QString &guid) const {
    auto read = vesk::PropertyList::readFile(QDir(profilesDir()).filePath(guid + ".plist"));
    return read ? read->toMap() : QVariantMap();
  }

  // A first start makes the profiles and the default buttons; the bar is then cut to the Copy
  // button alone (no other button called "Save") and the program started again.
  void startWithCopyButtonOnly() {
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    stopVesk();
    QVariantList buttons;
    for (const vesk::ButtonModel &button : storedButtons()) {
      if (profile(button.profileGuid()).value("serializationKey") == "cpProfile")
        buttons << button.encode();
    }
    ASSERT_EQ(buttons.size(), 1);
    auto data = vesk::KeyedArchive::toData(buttons, vesk::PlistFormat::Xml, "ButtonConfiguration");
    ASSERT_TRUE(data);
    QFile file(buttonFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(*data);
    file.close();
    startVesk();
  }

  void openSharingSetup() {
    ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
    ASSERT_EQ(atspi({"press", "More"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk Menu"); }));
    ASSERT_EQ(atspi({"press", "Preferences"}), 0);
    ASSERT_EQ(atspi({"press", "Set Up Sharing..."}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Sharing Setup"); }));
    ASSERT_TRUE(waitForControl("Create New Share Button"));
  }

  void openEditor(const QString &control) {
    ASSERT_EQ(atspi({"press", control}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Share Button Editor"); }));
    ASSERT_TRUE(waitForControl("Button Name"));
  }

  // The type cell, told from the push button "Save" by its role; its pane shows once the window
  // has grown or shrunk to it.
  void pickType(const QString &name) {
    click(controlCentre(name, "check box"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(steadyControlFrame("Button Name", "text").isEmpty())
        << "no pane for " << name.toStdString();
  }

  // From the name field, Tab `tabs` times to a pop-up and the Down key `steps` times there, as
  // with the keyboard (the closed pop-up moves to the next item), until it shows `item` (Qt names a
  // closed pop-up by the item it shows).
  void choose(int tabs, int steps, const QString &item) {
    click(controlCentre("Button Name", "text"));
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < tabs; ++i) xdotool({"key", "Tab"});
    for (int i = 0; i < steps; ++i) xdotool({"key", "Down"});
    ASSERT_TRUE(waitFor([&] { return !controlFrame(item, "combo box").isEmpty(); }))
        << "the pop-up does not show " << item.toStdString();
  }

  // Replaces the field's text by typing, as the user does.
  void typeInto(const QString &field, const QString &text) {
    click(controlCentre(field, "text"));
    ASSERT_FALSE(HasFatalFailure());
    xdotool({"key", "ctrl+a"});
    xdotool({"key", "BackSpace"});
    if (!text.isEmpty()) xdotool({"type", "--delay", "20", text});
    ASSERT_TRUE(waitFor([&] { return shownTexts(field).contains(text); }))
        << field.toStdString() << " reads " << shownTexts(field).join(", ").toStdString();
  }

  // Return in a field presses the editor's default button, Save.
  void saveWithReturn() {
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return !windowShowing("Share Button Editor"); }))
        << "the editor stayed open";
  }

  // Return in the name field, where the keys may not have been yet.
  void saveFromTheNameField() {
    click(controlCentre("Button Name", "text"));
    ASSERT_FALSE(HasFatalFailure());
    saveWithReturn();
  }

  // The editor on a new button, every destination in its row ("MoreSharing" on).
  void openEditorOnANewButtonWithEveryDestination() {
    writePrefs({{"LaunchCount", 0}, {"MoreSharing", true}});
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    openSharingSetup();
    ASSERT_FALSE(HasFatalFailure());
    openEditor("Create New Share Button");
  }

  void keepEditorScreenshot(const QString &name) {
    keepScreenshot(steadyWindowFrame("Share Button Editor"), name);
  }
};

TEST_F(ButtonEditorProgram, ANewSaveButtonSavesToTheDesktopAndEditingItKeepsOneProfile) {
  ASSERT_TRUE(QDir(home.path()).mkpath("Desktop"));
  startWithCopyButtonOnly();
  ASSERT_FALSE(HasFatalFailure());
  const QSet<QString> before = profileFiles();
  const int buttonsBefore = storedButtons().size();

  openSharingSetup();
  ASSERT_FALSE(HasFatalFailure());
  openEditor("Create New Share Button");
  ASSERT_FALSE(HasFatalFailure());
  pickType("Save");
  ASSERT_FALSE(HasFatalFailure());
  choose(1, 1, "Desktop");  // "Save Location": "Ask Each Time" -> "Desktop"
  ASSERT_FALSE(HasFatalFailure());
  typeInto("Button Name", "To Desktop");
  ASSERT_FALSE(HasFatalFailure());
  keepEditorScreenshot("ButtonEditor-Save-Xvfb.png");
  saveWithReturn();
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_TRUE(waitFor([&] { return storedButton("To Desktop").has_value(); })) << log().constData();
  EXPECT_EQ(log().count("SharingSetup: PrefsAddButton"), 1) << log().constData();
  EXPECT_EQ(storedButtons().size(), buttonsBefore + 1);
  const vesk::ButtonModel made = *storedButton("To Desktop");
  EXPECT_EQ(made.iconPath(), "bSave");
  const QSet<QString> added = profileFiles() - before;
  ASSERT_EQ(added.size(), 1) << QStringList(added.values()).join(", ").toStdString();
  const QString file = *added.begin();
  const QString guid = QFileInfo(file).completeBaseName();
  EXPECT_FALSE(QUuid::fromString(guid).isNull()) << file.toStdString();
  EXPECT_EQ(made.profileGuid(), guid);
  struct stat info {};
  ASSERT_EQ(::stat(QDir(profilesDir()).filePath(file).toLocal8Bit().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const QVariantMap saved = profile(guid);
  EXPECT_EQ(saved.value("serializationKey").toString(), "fpProfile");
  EXPECT_FALSE(saved.value("promptForSaveLocation").toBool());
  EXPECT_EQ(saved.value("filePath").toString(), "~/Desktop");
  EXPECT_TRUE(waitForControl("Edit 'To Desktop'"));
  keepScreenshot(steadyWindowFrame("Sharing Setup"), "SharingSetup-new-button-Xvfb.png");

  // The capture editor's row has it; pressing it puts the capture on the desktop, its path on the
  // clipboard.
  captureIntoEditor("Customize Vesk Buttons");
  ASSERT_FALSE(HasFatalFailure());
  QGuiApplication::clipboard()->clear();
  ASSERT_FALSE(controlFrame("To Desktop", "push button").isEmpty()) << "not in the editor's row";
  ASSERT_EQ(atspi({"press", "To Desktop"}), 0);
  const QDir desktop(home.filePath("Desktop"));
  ASSERT_TRUE(waitFor([&] { return desktop.entryList({"*.png"}, QDir::Files).size() == 1; }, 15000))
      << desktop.entryList(QDir::Files).join(", ").toStdString() << log().constData();
  const QString written = desktop.filePath(desktop.entryList({"*.png"}, QDir::Files).front());
  EXPECT_EQ(QImage(written).size(), QSize(640, 400));
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == written; }, 15000))
      << QGuiApplication::clipboard()->text().toStdString();

  // Embed code, the name cleared: the button is called "Save" and its profile embeds.
  ASSERT_EQ(atspi({"press", "Edit 'To Desktop'"}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("Share Button Editor"); }));
  ASSERT_TRUE(waitForControl("Button Name"));
  // Qt names a closed pop-up by the item it shows: the desktop, as saved.
  EXPECT_TRUE(waitFor([&] { return !controlFrame("Desktop", "combo box").isEmpty(); }));
  choose(2, 1, "Embed Code");  // "Clipboard": "File Path" -> "Embed Code"
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForControl("Image Embed Code"));
  typeInto("Image Embed Code", "<img src=\"[filename]\">");
  ASSERT_FALSE(HasFatalFailure());
  keepEditorScreenshot("ButtonEditor-Save-embed-Xvfb.png");
  typeInto("Button Name", "");
  ASSERT_FALSE(HasFatalFailure());
  saveWithReturn();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return storedButton("Save") && !storedButton("To Desktop"); }))
      << log().constData();
  EXPECT_EQ(log().count("SharingSetup: PrefsUpdateButton"), 1);
  const vesk::ButtonModel renamed = *storedButton("Save");
  EXPECT_EQ(renamed.iconPath(), "bSave");
  const QVariantMap embedding = profile(renamed.profileGuid());
  EXPECT_TRUE(embedding.value("isEmbed").toBool()) << renamed.profileGuid().toStdString();
  EXPECT_EQ(embedding.value("imageEmbedCode").toString(), "<img src=\"[filename]\">");
  EXPECT_EQ(embedding.value("filePath").toString(), "~/Desktop");

  // Saved again unchanged: the same profile, no new file, the button as it was.
  const QSet<QString> afterEmbed = profileFiles();
  const QList<vesk::ButtonModel> buttonsAfterEmbed = storedButtons();
  ASSERT_TRUE(waitForControl("Edit 'Save'"));
  openEditor("Edit 'Save'");
  ASSERT_FALSE(HasFatalFailure());
  click(controlCentre("Button Name", "text"));
  ASSERT_FALSE(HasFatalFailure());
  saveWithReturn();
  ASSERT_FALSE(HasFatalFailure());
  pauseFor(500);  // nothing more may be written for the unchanged button
  EXPECT_EQ(profileFiles(), afterEmbed);
  EXPECT_EQ(storedButtons().size(), buttonsAfterEmbed.size());
  EXPECT_EQ(storedButton("Save")->profileGuid(), renamed.profileGuid());
}

// A name a screen reader puts in the field (AT-SPI's EditableText, which emits no textEdited) is
// the name the button is saved with.
TEST_F(ButtonEditorProgram, ANameSetByAScreenReaderNamesTheButton) {
  startWithCopyButtonOnly();
  ASSERT_FALSE(HasFatalFailure());
  openSharingSetup();
  ASSERT_FALSE(HasFatalFailure());
  openEditor("Edit 'Copy'");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"set", "Button Name", "Copied Aloud"}), 0);
  saveFromTheNameField();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return storedButton("Copied Aloud").has_value(); }))
      << log().right(3000).constData();
  EXPECT_TRUE(waitForControl("Edit 'Copied Aloud'"));
}

// A name typed in a pane goes with the user to the next destination they pick, whichever pane it
// was typed in; the button is saved with the name the last pane shows.
TEST_F(ButtonEditorProgram, ATypedNameGoesWithTheUserToAnotherDestination) {
  openEditorOnANewButtonWithEveryDestination();
  ASSERT_FALSE(HasFatalFailure());
  for (const QString &type : QStringList{"FTP", "Flickr", "PhotoBucket", "Twitter", "Facebook"}) {
    SCOPED_TRACE(type.toStdString());
    pickType(type);
    ASSERT_FALSE(HasFatalFailure());
    const QString name = "Named in " + type;
    typeInto("Button Name", name);
    ASSERT_FALSE(HasFatalFailure());
    pickType("Copy");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitFor([&] { return shownTexts("Button Name").contains(name); }))
        << "Copy shows " << shownTexts("Button Name").join(", ").toStdString();
  }
  keepEditorScreenshot("ButtonEditor-name-carried-Xvfb.png");
  saveFromTheNameField();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return storedButton("Named in Facebook").has_value(); }))
      << log().right(3000).constData();
}

// A name longer than the field holds, put in by a screen reader, is cut to the field's thirty
// characters: the field shows what the button is then saved with.
TEST_F(ButtonEditorProgram, ALongNameFromAScreenReaderIsCutToWhatTheFieldShows) {
  startWithCopyButtonOnly();
  ASSERT_FALSE(HasFatalFailure());
  openSharingSetup();
  ASSERT_FALSE(HasFatalFailure());
  openEditor("Edit 'Copy'");
  ASSERT_FALSE(HasFatalFailure());
  const QString tooLong = "Copied for the whole team to see at once";
  const QString kept = tooLong.left(30);
  ASSERT_EQ(atspi({"set", "Button Name", tooLong}), 0);
  EXPECT_TRUE(waitFor([&] { return shownTexts("Button Name").contains(kept); }))
      << "the field shows " << shownTexts("Button Name").join(", ").toStdString();
  keepEditorScreenshot("ButtonEditor-long-name-Xvfb.png");
  saveFromTheNameField();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return storedButton(kept).has_value(); }))
      << log().right(3000).constData();
  EXPECT_TRUE(waitForControl("Edit '" + kept + "'"));
}

// Every pane of the type row, with the destinations shown only under "MoreSharing", for a person
// to look at; each pane shows its name field.
TEST_F(ButtonEditorProgram, EveryTypeCellShowsItsPane) {
  openEditorOnANewButtonWithEveryDestination();
  ASSERT_FALSE(HasFatalFailure());
  const QStringList row{"Hostora", "YouTube", "Twitter", "Facebook",    "Flickr",
                        "FTP",     "Copy",    "Save",    "PhotoBucket", "Evernote"};
  // The cells stand in that order, left to right.
  QList<int> xs;
  QStringList seen;
  for (const QString &type : row) {
    xs << controlFrame(type, "check box").x();
    seen << type + " at " + QString::number(xs.back());
  }
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()) && !xs.contains(0))
      << seen.join(", ").toStdString();
  int shown = 0;
  for (const QString &type : row) {
    if (controlFrame(type, "check box").isEmpty()) continue;
    pickType(type);
    ASSERT_FALSE(HasFatalFailure()) << type.toStdString();
    keepEditorScreenshot("ButtonEditor-pane-" + type + "-Xvfb.png");
    ++shown;
  }
  EXPECT_EQ(shown, row.size());
}

// The hosting pane against the loopback fake of the service: signed out it cannot be saved;
// Login and then Change sign in through the account window, and the button is made for the
// account signed in last.
class HostingPaneProgram : public ButtonEditorProgram {
 protected:
  void SetUp() override {
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
    otherEmail = QStringLiteral("other-%1@example.com")
                     .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
    bed.fake.addUser("other", otherEmail, "other-secret-5");
    QVariantMap preferences = bed.programPreferences();
    preferences.insert("LaunchCount", 1);
    writePrefs(preferences);
  }

  void TearDown() override {
    VeskDriver::TearDown();
    for (const QString &email : {vesk::test::kEmail, otherEmail}) {
      vesk::PasswordKeeper::deleteKeychainItemFor(
          vesk::PasswordKeeper::generateKeychainIdentifier({}, email, "Hostora"));
    }
  }

  // The text a control shows (a label's, a field's), as an assistive tool reads it.
  QString shownText(const QString &name) { return shownControl(name).text; }
  // What an assistive tool reads of a control besides its name.
  QString shownDescription(const QString &name) { return shownControl(name).description; }

  void signInThroughAccountWindow(const QString &email, const QString &password) {
    ASSERT_TRUE(waitFor([&] { return windowShowing("Hostora Account"); })) << "no account window";
    ASSERT_EQ(atspi({"set", "Email", email}), 0);
    ASSERT_EQ(atspi({"set", "Password", password}), 0);
    keepScreenshot(steadyWindowFrame("Hostora Account"), "ButtonEditor-Hostora-login-Xvfb.png");
    ASSERT_EQ(atspi({"press", "Login"}), 0);
    ASSERT_TRUE(waitFor([&] { return !windowShowing("Hostora Account"); }, 30000));
  }

  vesk::test::HostoraTestBed bed;
  QString otherEmail;
};

TEST_F(HostingPaneProgram, SignedOutCannotSaveChangeSignsInAndTheButtonTakesTheAccount) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const QSet<QString> before = profileFiles();
  openSharingSetup();
  ASSERT_FALSE(HasFatalFailure());
  // New opens on the first destination of the row, the hosting service.
  openEditor("Create New Share Button");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForControl("Login"));
  EXPECT_EQ(shownDescription("Account"), "Not signed in");
  EXPECT_EQ(shownText("Button Name"), "Share via Hostora");
  keepEditorScreenshot("ButtonEditor-Hostora-signed-out-Xvfb.png");

  // Signed out, Save is refused with the reason.
  click(controlCentre("Button Name", "text"));
  xdotool({"key", "Return"});
  EXPECT_EQ(atspi({"wait",
                   "You must login or create your Hostora account before creating this "
                   "button."}),
            0);
  EXPECT_EQ(atspi({"wait", "Cannot save this button yet"}), 0);
  keepScreenshot(steadyWindowFrame("Share Button Editor"),
                 "ButtonEditor-Hostora-cannot-save-Xvfb.png");
  ASSERT_EQ(atspi({"press", "OK"}), 0);
  EXPECT_TRUE(windowShowing("Share Button Editor"));
  EXPECT_EQ(log().count("SharingSetup: PrefsAddButton"), 0);

  ASSERT_EQ(atspi({"press", "Login"}), 0);
  signInThroughAccountWindow(vesk::test::kEmail, vesk::test::kPassword);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForControl("Change"));
  EXPECT_TRUE(waitFor([&] { return shownDescription("Account") == vesk::test::kEmail; }))
      << shownDescription("Account").toStdString();

  // Change signs in to another account.
  ASSERT_EQ(atspi({"press", "Change"}), 0);
  signInThroughAccountWindow(otherEmail, "other-secret-5");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return shownDescription("Account") == otherEmail; }, 30000))
      << shownDescription("Account").toStdString();
  // The folder list is loaded on a worker, the pane disabled meanwhile.
  EXPECT_TRUE(waitFor([&] { return shownControl("Refresh").enabled; }, 30000));
  keepEditorScreenshot("ButtonEditor-Hostora-Xvfb.png");

  typeInto("Button Name", "Hosted");
  saveWithReturn();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return storedButton("Hosted").has_value(); })) << log().constData();
  EXPECT_EQ(log().count("SharingSetup: PrefsAddButton"), 1);
  const QSet<QString> added = profileFiles() - before;
  ASSERT_EQ(added.size(), 1);
  const QVariantMap saved = profile(storedButton("Hosted")->profileGuid());
  EXPECT_EQ(saved.value("serializationKey").toString(), "hrProfile");
  EXPECT_EQ(saved.value("userEmailAddress").toString(), otherEmail);
  EXPECT_EQ(saved.value("destinationFolder").toString(), "Vesk");
  EXPECT_TRUE(saved.value("authCode").toString().isEmpty()) << "a sign-in code on disk";
}

}  // namespace
