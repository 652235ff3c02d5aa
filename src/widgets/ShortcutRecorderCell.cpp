/*
 * Holds the shortcut recorder's model: the stored combination, the recording state and the
 * modifier filter, and it turns key codes and modifier masks into the names the field shows and
 * the alerts quote. The widget feeds it clicks, held-modifier changes and key presses.
 * clickedLabel starts recording, flagsChanged tracks the held modifiers, and performKeyEquivalent
 * either stores a new combination or keeps recording after a refusal. Every stored change goes
 * through keyComboChanged, which tells the delegate and then autosaves; loadKeyCombo reads the
 * saved value back without saving it again. The taken check asks the delegate, then the
 * environment's hot-key probe, then the menu list, and stops at the first refusal.
 */
#include "widgets/ShortcutRecorderCell.h"

#include <array>

#include "core/Localization.h"
#include "platform/KeyTranslation.h"
#include "platform/UserDefaults.h"

namespace vesk {

namespace {

// Every user-visible string is looked up in the "ShortcutRecorder" localization context.
QString text(const char *source) { return localizedString(source, "ShortcutRecorder"); }

struct FixedName {
  int code;
  const char16_t *name;
};

// Keys whose name is not the character they type.
constexpr std::array<FixedName, 32> kFixedNames{{
    {122, u"F1"},     {120, u"F2"},     {99, u"F3"},      {118, u"F4"},     {96, u"F5"},
    {97, u"F6"},      {98, u"F7"},      {100, u"F8"},     {101, u"F9"},     {109, u"F10"},
    {103, u"F11"},    {111, u"F12"},    {105, u"F13"},    {107, u"F14"},    {113, u"F15"},
    {106, u"F16"},    {114, u"?"},      {48, u"\u21E5"},  {76, u"\u2305"},  {36, u"\u21A9"},
    {116, u"\u21DE"}, {121, u"\u21DF"}, {53, u"\u238B"},  {115, u"\u2196"}, {119, u"\u2198"},
    {125, u"\u2193"}, {126, u"\u2191"}, {124, u"\u2192"}, {123, u"\u2190"}, {71, u"\u2327"},
    {117, u"\u2326"}, {51, u"\u232B"},
}};
constexpr int kSpaceKey = 49;
// Keys whose character name gets the "Pad %1" prefix, so a keypad digit reads differently from the
// same digit on the main row.
constexpr std::array<int, 16> kPadKeys{65, 67, 69, 75, 78, 81, 82, 83,
                                       84, 85, 86, 87, 88, 89, 91, 92};
// A key from this list with no Command, Option or Control held ends recording instead of being
// recorded.
constexpr std::array<int, 3> kCancelKeys{117, 51, 53};  // forward delete, delete, escape

// Generic over the fixed arrays above; a linear search, which is enough for these short lists.
bool contains(const auto &list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Each empty function in the environment switches off its check, alert or beep; nothing is
// substituted for it here.
ShortcutRecorderCell::ShortcutRecorderCell(Environment environment)
    : mEnv(std::move(environment)) {}

// Required bits are always added and other bits are kept only if allowed. For example, with
// Command required and all allowed, Option|Shift becomes Command|Option|Shift. Bits outside the
// four modifiers are always dropped.
std::uint32_t ShortcutRecorderCell::filteredCocoaFlags(std::uint32_t cocoaFlags) const {
  std::uint32_t result = 0;
  for (std::uint32_t bit : {CocoaModifier::Command, CocoaModifier::Option, CocoaModifier::Control,
                            CocoaModifier::Shift}) {
    if ((mRequiredFlags & bit) != 0 || ((cocoaFlags & bit) != 0 && (mAllowedFlags & bit) != 0)) {
      result |= bit;
    }
  }
  return result;
}

// Shift alone does not count, so a combination needs at least one of Command, Option or Control.
bool ShortcutRecorderCell::validModifierFlags(std::uint32_t cocoaFlags) {
  return (cocoaFlags & (CocoaModifier::Command | CocoaModifier::Option | CocoaModifier::Control)) !=
         0;
}

// The fixed table is searched first, so those keys never reach the keysym translation; Space gets
// a localized word.
std::optional<QString> ShortcutRecorderCell::stringForKeyCode(int keyCode) {
  if (keyCode < 0) {
    return std::nullopt;
  }
  for (const FixedName &fixed : kFixedNames) {
    if (fixed.code == keyCode) {
      return QString::fromUtf16(fixed.name);
    }
  }
  if (keyCode == kSpaceKey) {
    return text("Space");
  }
  const std::optional<std::uint32_t> keySym = KeyTranslation::keySymForKeyCode(keyCode);
  if (!keySym) {
    return std::nullopt;
  }
  QString character;
  if (const std::optional<char32_t> typed = KeyTranslation::characterForKeySym(*keySym)) {
    // Upper-casing makes the name match what menu items use; the menu check also upper-cases their
    // key names.
    character = QString::fromUcs4(&*typed, 1).toUpper();
  } else if (*keySym >= 0xffaa && *keySym <= 0xffbd) {
    character = QChar(char16_t(*keySym - 0xff80));  // keypad digits and operators
  } else {
    return std::nullopt;
  }
  if (contains(kPadKeys, keyCode)) {
    return text("Pad %1").arg(character);
  }
  return character;
}

// The stored flags name the keys of the one key table (Command = Ctrl, Option = Alt, Control =
// Super); the user sees the names printed on a PC keyboard, in the order Linux desktops write them.
QString ShortcutRecorderCell::glyphsForFlags(std::uint32_t cocoaFlags) {
  QString glyphs;
  if (cocoaFlags & CocoaModifier::Command) glyphs += text("Ctrl+");
  if (cocoaFlags & CocoaModifier::Option) glyphs += text("Alt+");
  if (cocoaFlags & CocoaModifier::Shift) glyphs += text("Shift+");
  if (cocoaFlags & CocoaModifier::Control) glyphs += text("Super+");
  return glyphs;
}

// This uses the same modifier order as glyphsForFlags, spelled out with spaces, e.g. Command|Shift
// with "1" gives "Ctrl + Shift + 1".
QString ShortcutRecorderCell::readableStringForCombo(std::uint32_t cocoaFlags,
                                                     const QString &keyName) {
  QString readable;
  if (cocoaFlags & CocoaModifier::Command) readable += text("Ctrl + ");
  if (cocoaFlags & CocoaModifier::Option) readable += text("Alt + ");
  if (cocoaFlags & CocoaModifier::Shift) readable += text("Shift + ");
  if (cocoaFlags & CocoaModifier::Control) readable += text("Super + ");
  return readable + keyName;
}

// A combination with only Shift, or with code -1 (which stringForKeyCode refuses as negative),
// counts as empty, so the field shows the prompt rather than a partial name.
bool ShortcutRecorderCell::isEmpty() const {
  return !validModifierFlags(mKeyCombo.flags) || !stringForKeyCode(mKeyCombo.code);
}

QString ShortcutRecorderCell::keyComboString() const {
  if (isEmpty()) {
    return {};
  }
  return glyphsForFlags(mKeyCombo.flags) + *stringForKeyCode(mKeyCombo.code);
}

// While recording, the held modifiers replace the stored combination as soon as they are valid,
// e.g. "Ctrl+Alt+". A disabled, empty field shows nothing.
QString ShortcutRecorderCell::labelText(bool enabled, bool overSnapback) const {
  if (mIsRecording) {
    if (validModifierFlags(mRecordingFlags)) {
      return glyphsForFlags(mRecordingFlags);
    }
    return overSnapback ? text("Use old shortcut") : text("Type shortcut");
  }
  if (isEmpty()) {
    return enabled ? text("Click to record shortcut") : QString();
  }
  return keyComboString();
}

void ShortcutRecorderCell::setKeyCombo(KeyCombo combo) {
  // Filtering here means required modifiers are added even to a cleared combination; the code is
  // stored as given.
  mKeyCombo = {filteredCocoaFlags(combo.flags), combo.code};
  keyComboChanged();
}

// The delegate hears of the change before it is written to the defaults.
void ShortcutRecorderCell::keyComboChanged() {
  if (mDelegate.keyComboDidChange) {
    mDelegate.keyComboDidChange(mKeyCombo);
  }
  saveKeyCombo();
}

QString ShortcutRecorderCell::autosaveKey(const QString &name) {
  return QStringLiteral("ShortcutRecorder %1").arg(name);
}

UserDefaults &ShortcutRecorderCell::defaults() const {
  // A defaults object set with setUserDefaults is used through a raw pointer, so it must outlive
  // this cell.
  return mDefaults ? *mDefaults : UserDefaults::standard();
}

void ShortcutRecorderCell::saveKeyCombo() {
  if (mAutosaveName.isEmpty()) {
    return;
  }
  // The code goes in as an int and the flags as a 64-bit integer; loadKeyCombo reads back exactly
  // these two keys.
  defaults().setObject(QVariantMap{{QStringLiteral("keyCode"), int(mKeyCombo.code)},
                                   {QStringLiteral("modifierFlags"), qint64(mKeyCombo.flags)}},
                       autosaveKey(mAutosaveName));
}

void ShortcutRecorderCell::loadKeyCombo() {
  if (mAutosaveName.isEmpty()) {
    return;
  }
  const QVariantMap saved = defaults().dictionaryForKey(autosaveKey(mAutosaveName));
  bool codeOk = false, flagsOk = false;
  const int code = saved.value(QStringLiteral("keyCode")).toInt(&codeOk);
  const qint64 flags = saved.value(QStringLiteral("modifierFlags")).toLongLong(&flagsOk);
  // A hand-edited value that is no key code (outside a short) is left alone, not wrapped.
  if (!codeOk || !flagsOk || code < -1 || code > 32767) {
    return;
  }
  // Unlike setKeyCombo, this does not save, so loading does not rewrite the stored value; the
  // delegate is still told.
  mKeyCombo = {filteredCocoaFlags(std::uint32_t(flags)), std::int16_t(code)};
  if (mDelegate.keyComboDidChange) {
    mDelegate.keyComboDidChange(mKeyCombo);
  }
}

void ShortcutRecorderCell::setIsRecording(bool recording) {
  mIsRecording = recording;
  if (mDelegate.recordingStateDidChange) {
    mDelegate.recordingStateDidChange(recording);
  }
}

// While recording, only the held modifiers are re-filtered and the stored combination is left
// until recording ends. Otherwise, a change to the stored flags is announced and saved only when a
// key is set.
void ShortcutRecorderCell::setAllowedFlags(std::uint32_t flags) {
  mAllowedFlags = flags;
  if (mIsRecording) {
    mRecordingFlags = filteredCocoaFlags(mRecordingFlags);
    return;
  }
  const std::uint32_t filtered = filteredCocoaFlags(mKeyCombo.flags);
  if (filtered != mKeyCombo.flags) {
    mKeyCombo.flags = filtered;
    if (mKeyCombo.code >= 0) {
      keyComboChanged();
    }
  }
}

void ShortcutRecorderCell::setRequiredFlags(std::uint32_t flags) {
  mRequiredFlags = flags;
  // Re-running the allowed-flags path applies the new required bits to the stored or held flags.
  setAllowedFlags(mAllowedFlags);
}

void ShortcutRecorderCell::flagsChanged(std::uint32_t cocoaFlags) {
  if (mIsRecording) {
    mRecordingFlags = filteredCocoaFlags(cocoaFlags);
  }
}

void ShortcutRecorderCell::clickedLabel(bool enabled) {
  if (!mIsRecording && enabled) {
    // Recording starts showing the required modifiers only, which appear in the label once they
    // include Command, Option or Control.
    mRecordingFlags = filteredCocoaFlags(0);
    setIsRecording(true);
  }
}

void ShortcutRecorderCell::clickedButton() {
  if (mIsRecording) {
    endRecording();  // snap back: the old combination stays
  } else {
    // Clearing goes through setKeyCombo, so the delegate is told and the cleared value is
    // autosaved too.
    setKeyCombo({0, -1});
  }
}

void ShortcutRecorderCell::endRecording() {
  mRecordingFlags = 0;
  setIsRecording(false);
}

ShortcutRecorderCell::KeyResult ShortcutRecorderCell::performKeyEquivalent(std::uint32_t cocoaFlags,
                                                                           int keyCode,
                                                                           bool charactersEmpty) {
  const std::uint32_t flags = filteredCocoaFlags(cocoaFlags);
  // The cancel test looks at the raw flags, not the filtered ones, so a required modifier cannot
  // turn a bare Escape into a recordable combination. Ctrl+Backspace, however, has a valid raw
  // flag and is recorded like any other key.
  const bool cancel = contains(kCancelKeys, keyCode);
  const bool valid = validModifierFlags(cancel ? cocoaFlags : flags);
  // When not recording, or when no Command, Option or Control is held, the key is left for other
  // handlers.
  if (!mIsRecording || (!cancel && !valid)) {
    return KeyResult::Declined;
  }
  if (cancel && !valid) {
    endRecording();
    return KeyResult::Handled;
  }
  // A key that types nothing ends recording with a beep and keeps the old combination.
  if (charactersEmpty) {
    if (mEnv.beep) mEnv.beep();
    endRecording();
    return KeyResult::Handled;
  }
  if (isKeyCodeAndFlagsTaken(keyCode, flags)) {
    // After a refusal, recording goes on and the label shows the modifiers that were tried.
    mRecordingFlags = flags;
    return KeyResult::Handled;  // still recording
  }
  // The combination is stored first, so the delegate, notified through keyComboChanged, sees the
  // new value before the recording-state notice.
  mKeyCombo = {flags, std::int16_t(keyCode)};
  keyComboChanged();
  endRecording();
  return KeyResult::Handled;
}

bool ShortcutRecorderCell::isKeyCodeAndFlagsTaken(int keyCode, std::uint32_t cocoaFlags) {
  const std::optional<QString> keyName = stringForKeyCode(keyCode);
  if (!keyName) {
    // A key without a name cannot be shown or recorded; say so with a beep rather than nothing.
    if (mEnv.beep) mEnv.beep();
    return true;
  }
  const QString glyphName = glyphsForFlags(cocoaFlags) + *keyName;
  const QString readable = readableStringForCombo(cocoaFlags, *keyName);
  const auto refuse = [&](const QString &informative) {
    if (mEnv.beep) mEnv.beep();
    if (mEnv.alert) {
      mEnv.alert(text("The key combination %1 couldn't be used!").arg(glyphName), informative);
    }
    return true;
  };

  // An empty reason from the delegate is replaced by a generic phrase, so the alert sentence
  // always has a cause.
  if (mDelegate.isKeyCodeAndFlagsTaken) {
    QString reason;
    if (mDelegate.isKeyCodeAndFlagsTaken(std::int16_t(keyCode), cocoaFlags, reason)) {
      if (reason.isEmpty()) {
        reason = text("it's already used");
      }
      return refuse(
          text("The key combination \"%1\" couldn't be used, because %2.").arg(readable, reason));
    }
  }
  // The probe takes Carbon-style flags, so the mask is translated; only Taken refuses, and Unknown
  // is treated like Free.
  if (mEnv.systemShortcut &&
      mEnv.systemShortcut(std::int16_t(keyCode), KeyTranslation::cocoaToCarbonFlags(cocoaFlags)) ==
          SystemAvailability::Taken) {
    return refuse(text("The key combination \"%1\" couldn't be used, because it's already used by "
                       "a system-wide "
                       "keyboard shortcut. (If you really want to use this key combination, change "
                       "that shortcut in "
                       "your desktop's keyboard settings, or quit the program that holds it.)")
                      .arg(readable));
  }
  if (mEnv.menuShortcuts) {
    for (const MenuShortcut &item : mEnv.menuShortcuts()) {
      // A menu item matches only with exactly the same modifier set, so Ctrl+S and Ctrl+Shift+S
      // are different.
      if (item.keyName.toUpper() == *keyName && item.cocoaFlags == cocoaFlags) {
        return refuse(text("The key combination \"%1\" couldn't be used, because it's already used "
                           "by the menu "
                           "item \"%2\".")
                          .arg(readableStringForCombo(item.cocoaFlags, *keyName), item.title));
      }
    }
  }
  return false;
}

}  // namespace vesk
