/*
 * Drives the file destination's setup pane, and the copy pane, through their widgets:
 * updateViewWithProfile shows a profile and button, user edits are simulated on the combo boxes
 * and fields, and resultProfile and resultButtonModel build what would be saved. Save-location
 * items are identified by integer tags kept as item data, so checks read tags instead of labels. A
 * folder chooser can be injected so that picking another folder needs no dialog; one test leaves
 * it out and answers Qt's real dialog from a timer. Some tests also save screenshots of the panes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "destinations/copy/CopyProfile.h"
#include "destinations/copy/CopyProfileViewController.h"
#include "destinations/file/FileProfile.h"
#include "destinations/file/FileProfileViewController.h"
#include "support/Screenshots.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

using Pane = FileProfileViewController;

std::shared_ptr<FileProfile> fileProfile(const QVariantMap &settings) {
  return std::make_shared<FileProfile>(settings);
}

// Every button made here shares the same GUID; only the name differs.
ButtonModel button(const QString &name) {
  ButtonModel model("GUID-1");
  model.setName(name);
  return model;
}

// The tags of the save-location items, top to bottom.
QList<int> saveTags(const Pane &pane) {
  QList<int> tags;
  for (int i = 0; i < pane.saveLocationPopUp()->count(); ++i) {
    tags.append(pane.saveLocationPopUp()->itemData(i).toInt());
  }
  return tags;
}

// The tag is the current item's data.
int selectedTag(const QComboBox *popUp) { return popUp->currentData().toInt(); }

// Picks an item the way the user does.
void pick(QComboBox *popUp, int tag) { popUp->setCurrentIndex(popUp->findData(tag)); }

// The folder dialog answers from a list of answers, one per opening.
struct ScriptedFolders {
  // Answers are used front to back, one per opening; a nullopt answer or an empty list counts as a
  // cancel.
  QList<std::optional<QString>> answers;
  // Counts the openings, so a test can check that every pick of "Other" reached the chooser.
  int openings = 0;
  Pane::FolderChooser chooser() {
    // The lambda captures this, so the struct must outlive any pane that uses the chooser.
    return [this](QWidget *) {
      ++openings;
      return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    };
  }
};

// Each case gives the stored settings and the tags expected on the save-location and clipboard
// pop-ups: the Desktop, whether written with "~" or expanded, selects the Desktop item, and any
// other folder selects the chosen-folder item.
TEST(FileProfileViewControllerTest, ShowsAProfileAndBuildsAnEqualOneFromIt) {
  const struct {
    const char *name;
    QVariantMap settings;
    int saveTag;
    int clipboardTag;
  } cases[] = {
      {"asks",
       {{"promptForSaveLocation", true}, {"filePath", "~/Desktop"}},
       Pane::kTagAskEachTime,
       Pane::kTagFilePath},
      {"desktop", {{"filePath", "~/Desktop"}}, Pane::kTagDesktop, Pane::kTagFilePath},
      {"expanded desktop",
       {{"filePath", QDir::homePath() + "/Desktop"}},
       Pane::kTagDesktop,
       Pane::kTagFilePath},
      {"folder", {{"filePath", "/srv/shots"}}, Pane::kTagChosenFolder, Pane::kTagFilePath},
      {"embed",
       {{"filePath", "/srv/shots"},
        {"isEmbed", true},
        {"imageEmbedCode", "<img src=\"[filename]\">"},
        {"videoEmbedCode", "<video src=\"[filename]\">"}},
       Pane::kTagChosenFolder,
       Pane::kTagEmbedCode},
  };
  test::forEachRow(cases, [&](const auto &c) {
    Pane pane;
    auto profile = fileProfile(c.settings);
    pane.updateViewWithProfile(profile, button("Shots"));
    EXPECT_EQ(pane.nameField()->text(), "Shots");
    EXPECT_EQ(selectedTag(pane.saveLocationPopUp()), c.saveTag);
    EXPECT_EQ(selectedTag(pane.clipboardResultPopUp()), c.clipboardTag);
    // The embed-code fields are hidden exactly when the clipboard result is the file path.
    EXPECT_EQ(pane.customClipboardDetailsView()->isHidden(), c.clipboardTag == Pane::kTagFilePath);
    if (c.saveTag == Pane::kTagChosenFolder) {
      // The chosen-folder item sits at index 2 and is labelled with the folder's last path
      // component, "shots" for "/srv/shots".
      EXPECT_EQ(pane.saveLocationPopUp()->currentIndex(), 2);
      EXPECT_EQ(pane.saveLocationPopUp()->currentText(), "shots");
    }
    auto result = pane.resultProfile();
    ASSERT_TRUE(result);
    // Unchanged settings give an equal profile, so saving again registers nothing new.
    auto expected = fileProfile(c.settings);
    // A pane that is not in embed mode stores empty rather than null embed codes, so the expected
    // profile is given empty strings to compare equal.
    if (!c.settings.value("isEmbed").toBool()) {
      expected->setImageEmbedCode("");
      expected->setVideoEmbedCode("");
    }
    EXPECT_TRUE(result->isEqual(*expected))
        << QString(QVariant(result->serializeToDictionary()).toString()).toStdString();
  });
}

TEST(FileProfileViewControllerTest, ANewButtonAsksEachTimeAndTakesTheDesktopWhenPicked) {
  Pane pane;
  // A null profile and a blank button stand for a new button, which gets the default name and asks
  // each time.
  pane.updateViewWithProfile(nullptr, ButtonModel());
  EXPECT_EQ(pane.nameField()->text(), "Save");
  EXPECT_EQ(selectedTag(pane.saveLocationPopUp()), Pane::kTagAskEachTime);
  // Only three items exist until a folder has been chosen; the chosen-folder item, tag 23, is
  // added later.
  EXPECT_EQ(saveTags(pane), (QList<int>{20, 21, 22}));

  pick(pane.saveLocationPopUp(), Pane::kTagDesktop);
  // The typed text is appended to the default "Save".
  QTest::keyClicks(pane.nameField(), " it");
  auto result = std::static_pointer_cast<FileProfile>(pane.resultProfile());
  EXPECT_FALSE(result->promptForSaveLocation());
  EXPECT_EQ(result->filePath(), "~/Desktop");
  EXPECT_FALSE(result->isEmbed());
  EXPECT_EQ(pane.resultButtonModel().name(), "Save it");
  EXPECT_EQ(pane.resultButtonModel().iconPath(), "bSave");
  // The typed name went to the button being edited, which carries it to the other panes.
  EXPECT_EQ(pane.buttonBeingEdited().name(), "Save it");
}

// A folder shown from the profile and the folders chosen after it share one item: choosing twice
// leaves only the last, and choosing the Desktop selects its own item.
TEST(FileProfileViewControllerTest, OneChosenFolderItemAtATime) {
  // Four scripted answers: two folders, the Desktop's expanded path, then a cancel.
  Pane pane;
  ScriptedFolders folders{
      {QString("/srv/first"), QString("/srv/second"), QDir::homePath() + "/Desktop", std::nullopt}};
  pane.setFolderChooser(folders.chooser());
  pane.updateViewWithProfile(fileProfile({{"filePath", "/srv/shots"}}), button("Shots"));
  // A non-Desktop profile folder adds item 23 ahead of item 22.
  EXPECT_EQ(saveTags(pane), (QList<int>{20, 21, 23, 22}));

  pick(pane.saveLocationPopUp(), Pane::kTagOtherFolder);
  // Choosing another folder reuses item 23 and relabels it instead of adding an item.
  EXPECT_EQ(saveTags(pane), (QList<int>{20, 21, 23, 22}));
  EXPECT_EQ(pane.saveLocationPopUp()->currentText(), "first");
  pick(pane.saveLocationPopUp(), Pane::kTagOtherFolder);
  EXPECT_EQ(saveTags(pane), (QList<int>{20, 21, 23, 22}));
  EXPECT_EQ(pane.saveLocationPopUp()->currentText(), "second");
  EXPECT_EQ(pane.savePath(), "/srv/second");

  pick(pane.saveLocationPopUp(), Pane::kTagOtherFolder);  // the Desktop folder
  // An answer that is the Desktop's folder selects the Desktop item, and the save path takes its
  // "~" form.
  EXPECT_EQ(selectedTag(pane.saveLocationPopUp()), Pane::kTagDesktop);
  EXPECT_EQ(saveTags(pane), (QList<int>{20, 21, 23, 22}));
  EXPECT_EQ(pane.savePath(), "~/Desktop");

  // Back to the folder chosen before: its path again, not the Desktop's.
  pick(pane.saveLocationPopUp(), Pane::kTagChosenFolder);
  // The chosen-folder item still holds "/srv/second" after the Desktop was picked in between.
  EXPECT_EQ(std::static_pointer_cast<FileProfile>(pane.resultProfile())->filePath(), "/srv/second");

  pick(pane.saveLocationPopUp(), Pane::kTagOtherFolder);  // cancelled
  // After a cancel, the selection returns to the item selected before "Other" rather than staying
  // on "Other".
  EXPECT_EQ(selectedTag(pane.saveLocationPopUp()), Pane::kTagChosenFolder);
  EXPECT_EQ(pane.savePath(), "/srv/second");
  // One opening per pick of "Other": four in all, the cancel included.
  EXPECT_EQ(folders.openings, 4);
}

// "Other..." opens Qt's own folder dialog, titled "Select", which takes a typed path.
TEST(FileProfileViewControllerTest, OtherOpensTheSelectDialogWhichTakesATypedPath) {
  // A real folder, so that the dialog accepts the typed path.
  QTemporaryDir folder;
  Pane pane;
  pane.updateViewWithProfile(nullptr, button("Shots"));
  QString title;
  bool typed = false;
  // Runs from the event loop while the modal dialog blocks pick(): it retries every 20 ms until a
  // QFileDialog is the active modal widget, records its title, types the folder into the dialog's
  // file-name field and presses Return; if the field is not found it rejects the dialog so pick()
  // still returns.
  std::function<void()> answer = [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog) {
      QTimer::singleShot(20, answer);
      return;
    }
    title = dialog->windowTitle();
    auto *field = dialog->findChild<QLineEdit *>("fileNameEdit");
    if (!field) {
      dialog->reject();
      return;
    }
    field->setText(folder.path());
    QTest::keyClick(field, Qt::Key_Return);
    typed = true;
  };
  QTimer::singleShot(20, answer);
  // Returns only after the dialog has been closed by the timer callback.
  pick(pane.saveLocationPopUp(), Pane::kTagOtherFolder);
  EXPECT_EQ(title, "Select");
  EXPECT_TRUE(typed);
  EXPECT_EQ(selectedTag(pane.saveLocationPopUp()), Pane::kTagChosenFolder);
  // The save path is the typed path in its cleaned form.
  EXPECT_EQ(pane.savePath(), QDir::cleanPath(folder.path()));
}

TEST(FileProfileViewControllerTest, EmbedCodeShowsItsTemplatesAndAnEmptyNameBecomesSave) {
  Pane pane;
  pane.view()->resize(pane.view()->sizeHint());
  pane.updateViewWithProfile(fileProfile({{"filePath", "~/Desktop"}}), button("Old"));
  EXPECT_TRUE(pane.customClipboardDetailsView()->isHidden());
  pick(pane.clipboardResultPopUp(), Pane::kTagEmbedCode);
  EXPECT_FALSE(pane.customClipboardDetailsView()->isHidden());
  // Only the image template is typed, so the video template comes back empty.
  QTest::keyClicks(pane.imageEmbedCodeField(), "<img src=\"[filename]\">");
  pane.nameField()->selectAll();
  // With the name deleted, verify puts the default "Save" back in the field and the button.
  QTest::keyClick(pane.nameField(), Qt::Key_Backspace);
  ASSERT_TRUE(pane.verify());
  EXPECT_EQ(pane.nameField()->text(), "Save");
  EXPECT_EQ(pane.resultButtonModel().name(), "Save");
  auto result = std::static_pointer_cast<FileProfile>(pane.resultProfile());
  EXPECT_TRUE(result->isEmbed());
  EXPECT_EQ(result->imageEmbedCode(), "<img src=\"[filename]\">");
  EXPECT_EQ(result->videoEmbedCode(), "");
  // Resized again after the details view appears, so the screenshot includes the embed fields.
  pane.view()->adjustSize();
  EXPECT_TRUE(test::saveScreenshot(*pane.view(), "FileProfileView-embed"));

  pick(pane.clipboardResultPopUp(), Pane::kTagFilePath);
  EXPECT_TRUE(pane.customClipboardDetailsView()->isHidden());
  // Switching back to the file path clears the embed codes to empty.
  EXPECT_EQ(std::static_pointer_cast<FileProfile>(pane.resultProfile())->imageEmbedCode(), "");
}

// Both panes cap the name field at 30 characters: the 31st key press is dropped, and the field is
// named for accessibility.
TEST(FileProfileViewControllerTest, TheNameFieldRefusesA31stCharacter) {
  Pane file;
  CopyProfileViewController copy;
  for (QLineEdit *field : {file.nameField(), copy.nameField()}) {
    field->clear();
    QTest::keyClicks(field, QString(31, QLatin1Char('n')));
    EXPECT_EQ(field->text(), QString(30, QLatin1Char('n')));
    EXPECT_EQ(field->accessibleName(), "Button Name");
  }
  EXPECT_EQ(file.buttonName(), QString(30, QLatin1Char('n')));
}

// The copy pane holds only a name; its default is "Copy", and its profile serializes under
// "cpProfile".
TEST(CopyProfileViewControllerTest, TheNameOnlyAndACopyProfile) {
  CopyProfileViewController pane;
  pane.updateViewWithProfile(nullptr, ButtonModel());
  EXPECT_EQ(pane.nameField()->text(), "Copy");
  pane.nameField()->clear();
  QTest::keyClicks(pane.nameField(), "Grab");
  ASSERT_TRUE(pane.verify());
  EXPECT_EQ(pane.resultButtonModel().name(), "Grab");
  EXPECT_EQ(pane.resultButtonModel().iconPath(), "bCopy");
  EXPECT_EQ(pane.resultProfile()->serializationKey(), "cpProfile");
  pane.nameField()->clear();
  // An empty name set in code also gets the default back on verify.
  pane.setButtonName({});
  ASSERT_TRUE(pane.verify());
  EXPECT_EQ(pane.nameField()->text(), "Copy");
}

// Screenshots of both panes at their natural sizes.
TEST(SetupPanesTest, Screenshots) {
  Pane file;
  file.updateViewWithProfile(fileProfile({{"filePath", "/srv/shots"}}), button("Shots"));
  file.view()->adjustSize();
  EXPECT_TRUE(test::saveScreenshot(*file.view(), "FileProfileView"));
  CopyProfileViewController copy;
  copy.updateViewWithProfile(nullptr, ButtonModel());
  copy.view()->adjustSize();
  EXPECT_TRUE(test::saveScreenshot(*copy.view(), "CopyProfileView"));
}

}  // namespace
}  // namespace vesk
