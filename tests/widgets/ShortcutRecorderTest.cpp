// The shortcut recorder: recording, cancelling, the taken checks and what the field shows.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "platform/KeyTranslation.h"
#include "widgets/ShortcutRecorder.h"
#include "widgets/ShortcutRecorderCell.h"

namespace vesk {
namespace {

using Cell = ShortcutRecorderCell;
// Modifier flags in the recorder's own bit set. Command is shown as Ctrl and Option as Alt.
constexpr std::uint32_t kCmd = CocoaModifier::Command;
constexpr std::uint32_t kShift = CocoaModifier::Shift;
constexpr std::uint32_t kOpt = CocoaModifier::Option;
// Key codes in the recorder's numbering. The naming test below shows 0 as A and 18 as 1.
constexpr int kKey1 = 18;
constexpr int kKeyA = 0;
constexpr int kEscape = 53;

// The fixture logs every environment and delegate callback into vectors, so a test can check
// counts and order. The lambdas read system, menus and delegateReason when they are called, so a
// test sets these before it records.
class ShortcutRecorderCellTest : public ::testing::Test {
 protected:
  Cell::SystemAvailability system = Cell::SystemAvailability::Free;
  std::vector<Cell::MenuShortcut> menus;
  std::vector<std::pair<QString, QString>> alerts;
  int beeps = 0;
  std::vector<Cell::KeyCombo> changes;
  std::vector<bool> recordingChanges;
  std::optional<QString> delegateReason;   // set: the delegate refuses with it

  Cell cell{{.systemShortcut = [this](std::int16_t, std::uint32_t) { return system; },
             .menuShortcuts = [this] { return menus; },
             .alert = [this](const QString &m, const QString &i) { alerts.emplace_back(m, i); },
             .beep = [this] { ++beeps; }}};

  void SetUp() override {
    // The delegate refuses only when delegateReason holds a value. It hands that text back through
    // the reason out-parameter.
    cell.setDelegate({.isKeyCodeAndFlagsTaken =
                          [this](std::int16_t, std::uint32_t, QString &reason) {
                            if (!delegateReason) return false;
                            reason = *delegateReason;
                            return true;
                          },
                      .keyComboDidChange = [this](Cell::KeyCombo c) { changes.push_back(c); },
                      .recordingStateDidChange = [this](bool r) { recordingChanges.push_back(r); }});
  }
};

TEST_F(ShortcutRecorderCellTest, ClickRecordsAValidCombinationAndEndsRecording) {
  EXPECT_EQ(cell.labelText(true, false), "Click to record shortcut");
  cell.clickedLabel(true);
  EXPECT_TRUE(cell.isRecording());
  EXPECT_EQ(cell.labelText(true, false), "Type shortcut");
  EXPECT_EQ(cell.labelText(true, true), "Use old shortcut");
  // While recording, pressing modifiers alone changes the label to the partial combination.
  cell.flagsChanged(kCmd | kShift);
  EXPECT_EQ(cell.labelText(true, false), QString("Ctrl+Shift+"));
  // A key with an accepted modifier finishes recording. The delegate hears one change, and the
  // recording state goes true then false.
  EXPECT_EQ(cell.performKeyEquivalent(kCmd | kShift, kKey1, false), Cell::KeyResult::Handled);
  EXPECT_FALSE(cell.isRecording());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (Cell::KeyCombo{kCmd | kShift, kKey1}));
  EXPECT_EQ(recordingChanges, (std::vector<bool>{true, false}));
  EXPECT_EQ(cell.keyComboString(), QString("Ctrl+Shift+1"));
}

// Shift is not an accepted modifier on its own. The key is declined and recording continues with
// nothing changed.
TEST_F(ShortcutRecorderCellTest, ShiftAloneIsNotEnoughAndIsDeclined) {
  cell.clickedLabel(true);
  EXPECT_EQ(cell.performKeyEquivalent(kShift, kKeyA, false), Cell::KeyResult::Declined);
  EXPECT_TRUE(cell.isRecording());
  EXPECT_TRUE(changes.empty());
}

TEST_F(ShortcutRecorderCellTest, EscapeAloneCancelsAndKeepsTheOldCombination) {
  cell.setKeyCombo({kCmd | kShift, kKey1});
  changes.clear();
  cell.clickedLabel(true);
  // Escape with no modifiers is handled as a cancel. No change is reported and the earlier
  // combination stays.
  EXPECT_EQ(cell.performKeyEquivalent(0, kEscape, false), Cell::KeyResult::Handled);
  EXPECT_FALSE(cell.isRecording());
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(cell.keyCombo(), (Cell::KeyCombo{kCmd | kShift, kKey1}));
  // With a modifier, Escape is a key like any other.
  cell.clickedLabel(true);
  // With Command held, Escape is recorded as an ordinary key.
  cell.performKeyEquivalent(kCmd, kEscape, false);
  EXPECT_EQ(cell.keyCombo(), (Cell::KeyCombo{kCmd, kEscape}));
}

// The same button snaps back while recording and clears when idle. Two clicks here do one of each.
TEST_F(ShortcutRecorderCellTest, ButtonSnapsBackWhileRecordingAndClearsOtherwise) {
  cell.setKeyCombo({kCmd, kKeyA});
  cell.clickedLabel(true);
  cell.clickedButton();
  EXPECT_FALSE(cell.isRecording());
  EXPECT_EQ(cell.keyCombo(), (Cell::KeyCombo{kCmd, kKeyA}));
  cell.clickedButton();
  EXPECT_EQ(cell.keyCombo().code, -1);
  EXPECT_EQ(changes.back().code, -1);   // clearing is a change too
  EXPECT_EQ(cell.labelText(true, false), "Click to record shortcut");
  // With false as the first argument the label is empty, even though nothing is recorded.
  EXPECT_EQ(cell.labelText(false, false), "");
}

// One row per check: what the system reports, whether the delegate refuses, whether a menu item
// holds Ctrl+Alt+A, whether the combination is refused, and the start of the expected informative
// text.
struct TakenCase {
  const char *name;
  Cell::SystemAvailability system;
  bool delegateRefuses;
  bool inMenu;
  bool refused;
  const char *informativeStart;
};

class TakenTest : public ShortcutRecorderCellTest, public ::testing::WithParamInterface<TakenCase> {};

TEST_P(TakenTest, TakenCheck) {
  const TakenCase &c = GetParam();
  system = c.system;
  // The delegate refuses whenever the optional holds a value, whatever the reason text.
  if (c.delegateRefuses) delegateReason = "";
  // A menu item holding the same key and flags that the test types below.
  if (c.inMenu) menus.push_back({"A", kCmd | kOpt, "Select All"});
  cell.clickedLabel(true);
  cell.performKeyEquivalent(kCmd | kOpt, kKeyA, false);
  // A refused combination leaves the cell recording so another can be typed.
  EXPECT_EQ(cell.isRecording(), c.refused);   // a refused combination keeps recording
  if (!c.refused) {
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(cell.keyCombo(), (Cell::KeyCombo{kCmd | kOpt, kKeyA}));
    return;
  }
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].first, QString("The key combination Ctrl+Alt+A couldn't be used!"));
  EXPECT_TRUE(alerts[0].second.startsWith(c.informativeStart)) << alerts[0].second.toStdString();
  // Nothing was set before the refusal, so the code stays at -1.
  EXPECT_EQ(cell.keyCombo().code, -1);
}

// Only the delegate, a system Taken result and a menu item refuse. Free and Unknown both accept.
// The name field becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Checks, TakenTest,
    ::testing::Values(
        TakenCase{"free", Cell::SystemAvailability::Free, false, false, false, ""},
        TakenCase{"delegate", Cell::SystemAvailability::Free, true, false, true,
                  "The key combination \"Ctrl + Alt + A\" couldn't be used, because it's already used."},
        TakenCase{"another_client", Cell::SystemAvailability::Taken, false, false, true,
                  "The key combination \"Ctrl + Alt + A\" couldn't be used, because it's already used by a "
                  "system-wide keyboard shortcut."},
        // When nothing can be checked, nothing is refused.
        TakenCase{"unknown", Cell::SystemAvailability::Unknown, false, false, false, ""},
        TakenCase{"menu", Cell::SystemAvailability::Free, false, true, true,
                  "The key combination \"Ctrl + Alt + A\" couldn't be used, because it's already used by the "
                  "menu item \"Select All\"."}),
    [](const auto &info) { return std::string(info.param.name); });

// Codes are named from one table, covering letters, digits, function keys, the space bar, arrows
// and keypad keys.
TEST_F(ShortcutRecorderCellTest, KeysAreNamedFromTheOneKeyTable) {
  EXPECT_EQ(Cell::stringForKeyCode(kKeyA), "A");
  EXPECT_EQ(Cell::stringForKeyCode(kKey1), "1");
  EXPECT_EQ(Cell::stringForKeyCode(122), "F1");
  EXPECT_EQ(Cell::stringForKeyCode(49), "Space");
  EXPECT_EQ(Cell::stringForKeyCode(126), QString::fromUtf16(u"\u2191"));
  EXPECT_EQ(Cell::stringForKeyCode(83), "Pad 1");
  EXPECT_EQ(Cell::stringForKeyCode(67), "Pad *");
  // No name comes back for -1 or for a code the table does not hold.
  EXPECT_FALSE(Cell::stringForKeyCode(-1));
  EXPECT_FALSE(Cell::stringForKeyCode(10));   // no key there
}

TEST(ShortcutRecorderNames, ModifiersAreNamedAsOnAPcKeyboard) {
  // Command is Ctrl, Option Alt and Control Super, whatever order they were pressed in.
  EXPECT_EQ(Cell::glyphsForFlags(CocoaModifier::All), "Ctrl+Alt+Shift+Super+");
  // The readable form spaces the + signs and puts the flags in a fixed order, here Ctrl before
  // Super.
  EXPECT_EQ(Cell::readableStringForCombo(CocoaModifier::Control | CocoaModifier::Command, "F5"), "Ctrl + Super + F5");
  EXPECT_EQ(Cell::glyphsForFlags(0), "");
}

// Allowed flags mask out every other bit, including Option and the stray 0x1. Required flags are
// added even when nothing is pressed.
TEST_F(ShortcutRecorderCellTest, AllowedAndRequiredFlagsFilterTheModifiers) {
  cell.setAllowedFlags(kCmd | kShift);
  EXPECT_EQ(cell.filteredCocoaFlags(kCmd | kOpt | kShift | 0x1), kCmd | kShift);
  cell.setRequiredFlags(kOpt);
  EXPECT_EQ(cell.filteredCocoaFlags(0), kOpt);
}

// A Qt key event goes through the widget into the cell. Control+Alt arrives as Command+Option, and
// the 2 key as code 19.
TEST(ShortcutRecorderWidget, KeyEventsRecordThroughTheWidget) {
  std::vector<Cell::KeyCombo> changes;
  Cell::Environment environment;
  environment.systemShortcut = [](std::int16_t, std::uint32_t) { return Cell::SystemAvailability::Free; };
  ShortcutRecorder recorder(nullptr, environment);
  Cell::Delegate delegate;
  delegate.keyComboDidChange = [&](Cell::KeyCombo c) { changes.push_back(c); };
  recorder.setDelegate(delegate);
  recorder.resize(160, 22);
  // The height asked for is kept.
  EXPECT_EQ(recorder.height(), 22);
  recorder.click();   // as an assistive tool presses it
  EXPECT_TRUE(recorder.isRecording());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier, "2");
  QApplication::sendEvent(&recorder, &press);
  EXPECT_FALSE(recorder.isRecording());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (Cell::KeyCombo{kCmd | kOpt, 19}));
  // After recording, the accessible description carries the combination in its glyph form.
  EXPECT_EQ(recorder.accessibleDescription(), "Ctrl+Alt+2");
}

}  // namespace
}  // namespace vesk
