// The shortcut recorder's autosave and its walk of the program's menus (submenus first).
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "platform/KeyTranslation.h"
#include "platform/UserDefaults.h"
#include "widgets/ShortcutRecorder.h"
#include "widgets/ShortcutRecorderCell.h"

namespace vesk {
namespace {

using Cell = ShortcutRecorderCell;
// Command plus Option, which the recorder shows as Ctrl+Alt.
constexpr std::uint32_t kCtrlAlt = CocoaModifier::Command | CocoaModifier::Option;

// Each test gets a fresh temporary directory, so the prefs file starts with no saved combination,
// and a cell whose environment reports every system shortcut as free.
class ShortcutRecorderAutosave : public ::testing::Test {
 protected:
  QTemporaryDir home;
  // Members are built in declaration order, so home exists before its path is handed to defaults;
  // reordering these fields would build defaults from a directory not yet created.
  UserDefaults defaults{home.filePath("prefs.plist")};
  Cell cell{{.systemShortcut = [](std::int16_t,
                                  std::uint32_t) { return Cell::SystemAvailability::Free; },
             .menuShortcuts = {},
             .alert = {},
             .beep = {}}};
  // The cell holds a pointer to defaults. Because cell is declared after defaults, it is destroyed
  // first, so the pointer never outlives what it points to.
  void SetUp() override { cell.setUserDefaults(&defaults); }
};

TEST_F(ShortcutRecorderAutosave, EveryChangeIsSavedUnderTheNameAndTakenBack) {
  cell.setKeyCombo({kCtrlAlt, 21});
  // A combination set before any autosave name is given writes nothing under the key
  // "ShortcutRecorder " plus the name.
  EXPECT_FALSE(defaults.objectForKey("ShortcutRecorder Cap").isValid()) << "no name: nothing saved";
  cell.setAutosaveName("Cap");
  EXPECT_FALSE(defaults.objectForKey("ShortcutRecorder Cap").isValid())
      << "naming alone saves nothing";

  // Recording a combination by clicking the label and typing a key is a change, so it is saved as
  // a map of keyCode and modifierFlags, with the flags stored as qint64.
  cell.clickedLabel(true);
  ASSERT_EQ(cell.performKeyEquivalent(kCtrlAlt, 20, false), Cell::KeyResult::Handled);
  EXPECT_EQ(defaults.dictionaryForKey("ShortcutRecorder Cap"),
            (QVariantMap{{"keyCode", 20}, {"modifierFlags", qint64(kCtrlAlt)}}));
  // The button clears when not recording, and the cleared combination is saved with keyCode -1.
  cell.clickedButton();  // clears
  EXPECT_EQ(defaults.dictionaryForKey("ShortcutRecorder Cap").value("keyCode").toInt(), -1);
  cell.setKeyCombo({kCtrlAlt | CocoaModifier::Shift, 18});
  // Narrowing the allowed flags drops Shift from the stored combination. That counts as a change,
  // so the map is rewritten with Ctrl+Alt only.
  cell.setAllowedFlags(kCtrlAlt);  // filters Shift out: saved again
  EXPECT_EQ(defaults.dictionaryForKey("ShortcutRecorder Cap").value("modifierFlags").toLongLong(),
            kCtrlAlt);

  // Another recorder of the same name starts from what was saved; its filters apply.
  Cell other;
  // This cell has a default environment. It shares only the defaults object and the name with the
  // first cell.
  other.setUserDefaults(&defaults);
  other.setAutosaveName("Cap");
  std::vector<Cell::KeyCombo> told;
  other.setDelegate({.isKeyCodeAndFlagsTaken = {},
                     .keyComboDidChange = [&](Cell::KeyCombo c) { told.push_back(c); },
                     .recordingStateDidChange = {}});
  // Loading reads the map saved from code 18 and reports the result to the delegate exactly once.
  other.loadKeyCombo();
  EXPECT_EQ(other.keyCombo(), (Cell::KeyCombo{kCtrlAlt, 18}));
  EXPECT_EQ(told.size(), 1u);
}

// When a saved value cannot be read as a combination, loading keeps the combination the cell
// already had.
TEST_F(ShortcutRecorderAutosave, AHandEditedValueOutOfRangeIsLeftAlone) {
  cell.setKeyCombo({kCtrlAlt, 21});
  // The four saved values are a code too large for the 16-bit key code, a code that is a string, a
  // map with no keyCode, and a value that is not a map at all.
  for (const QVariant &saved :
       {QVariant(QVariantMap{{"keyCode", 70000}, {"modifierFlags", qint64(kCtrlAlt)}}),
        QVariant(QVariantMap{{"keyCode", "x"}, {"modifierFlags", qint64(kCtrlAlt)}}),
        QVariant(QVariantMap{{"modifierFlags", qint64(kCtrlAlt)}}), QVariant("not a dictionary")}) {
    // Each value overwrites the same key before the cell is pointed at it and reloads.
    defaults.setObject(saved, "ShortcutRecorder Odd");
    cell.setAutosaveName("Odd");
    cell.loadKeyCombo();
    EXPECT_EQ(cell.keyCombo(), (Cell::KeyCombo{kCtrlAlt, 21}));
  }
}

// The walk lists a submenu's items before the items that follow that submenu in its parent menu.
TEST(ShortcutRecorderMenus, SubmenusAreWalkedBeforeTheirItem) {
  QMenuBar bar;
  QMenu *file = bar.addMenu("File");
  QMenu *recent = file->addMenu("Recent");
  // Both actions share one shortcut. Duplicates are all listed, so this test checks only their
  // order.
  recent->addAction("Open Last")->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
  file->addAction("Open Other")->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
  file->addAction("Umlaut")->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Odiaeresis));
  const auto shortcuts = ShortcutRecorder::applicationMenuShortcuts();
  // Guards the indexing below.
  ASSERT_GE(shortcuts.size(), 3u);
  EXPECT_EQ(shortcuts[0].title, "Open Last");
  EXPECT_EQ(shortcuts[1].title, "Open Other");
  EXPECT_EQ(shortcuts[2].keyName, QString::fromUtf8("Ö"));
  // Qt's Ctrl+Alt comes back as the Command and Option flags.
  EXPECT_EQ(shortcuts[0].cocoaFlags, kCtrlAlt);
  // A walk that reached the submenu both as a menu and through its action would list its item
  // twice.
  EXPECT_EQ(std::count_if(shortcuts.begin(), shortcuts.end(),
                          [](const auto &s) { return s.title == "Open Last"; }),
            1)
      << "a submenu is walked once";
}

// The clear and snapback buttons are real child widgets. They can be shown, named and clicked like
// any other control.
TEST(ShortcutRecorderWidget, PaintedButtonsAreControlsOfTheirOwn) {
  ShortcutRecorder recorder(nullptr, {.systemShortcut = [](std::int16_t,
                                                           std::uint32_t) {
                                        return Cell::SystemAvailability::Free;
                                      },
                                      .menuShortcuts = {},
                                      .alert = {},
                                      .beep = {}});
  recorder.resize(160, 22);
  // With no combination set, the clear button is hidden.
  EXPECT_FALSE(recorder.clearButton()->isVisibleTo(&recorder)) << "nothing to clear";
  recorder.setKeyCombo({kCtrlAlt, 21});
  EXPECT_TRUE(recorder.clearButton()->isVisibleTo(&recorder));
  EXPECT_EQ(recorder.clearButton()->accessibleName(), "Clear Shortcut");
  recorder.clearButton()->click();
  EXPECT_EQ(recorder.keyCombo().code, -1);

  recorder.setKeyCombo({kCtrlAlt, 21});
  // A plain click starts recording, just as clicking the label does.
  recorder.click();
  ASSERT_TRUE(recorder.isRecording());
  EXPECT_TRUE(recorder.snapbackButton()->isVisibleTo(&recorder));
  EXPECT_EQ(recorder.snapbackButton()->accessibleName(), "Use Old Shortcut");
  // Snapback ends recording and restores the combination held before recording began.
  recorder.snapbackButton()->click();
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(recorder.keyCombo(), (Cell::KeyCombo{kCtrlAlt, 21}));
}

}  // namespace
}  // namespace vesk
