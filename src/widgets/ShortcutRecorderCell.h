#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vesk {

class UserDefaults;

// What the shortcut recorder records and decides, without drawing: the combination in the stored
// form (Cocoa modifier flags and the positional key code), the recording state, the
// allowed and required modifiers, the names of keys and the "already taken" checks. The recorder
// widget feeds it events and draws what it says. GUI thread.
class ShortcutRecorderCell {
 public:
  struct KeyCombo {
    std::uint32_t flags = 0;  // Cocoa modifier mask
    std::int16_t code = -1;   // -1: no combination
    friend bool operator==(const KeyCombo &, const KeyCombo &) = default;
  };

  // The delegate's three questions and notices; each may be left empty.
  struct Delegate {
    // True to refuse the combination; `reason` goes into the alert.
    std::function<bool(std::int16_t code, std::uint32_t cocoaFlags, QString &reason)>
        isKeyCodeAndFlagsTaken;
    std::function<void(KeyCombo)> keyComboDidChange;
    std::function<void(bool recording)> recordingStateDidChange;
  };

  // Another program's hold on a combination, as the hot-key probe answers it.
  enum class SystemAvailability { Free, Taken, Unknown };
  // A keyboard shortcut of one of the program's menus.
  struct MenuShortcut {
    QString keyName;  // the key's name as the recorder names keys
    std::uint32_t cocoaFlags = 0;
    QString title;
  };
  // Where the taken check looks besides the delegate. Empty functions check nothing.
  struct Environment {
    std::function<SystemAvailability(std::int16_t code, std::uint32_t carbonFlags)> systemShortcut;
    std::function<std::vector<MenuShortcut>()> menuShortcuts;
    // Shows a refusal (message, informative text) and waits for OK.
    std::function<void(const QString &message, const QString &informative)> alert;
    std::function<void()> beep;
  };

  // What a key press did.
  enum class KeyResult { Declined, Handled };

  static constexpr std::uint32_t kAllModifiers = 0x1E0000;

  explicit ShortcutRecorderCell(Environment environment = {});

  void setDelegate(Delegate delegate) { mDelegate = std::move(delegate); }

  // With a name, each change of the combination is saved in the user defaults under
  // "ShortcutRecorder <name>" as {"keyCode", "modifierFlags"}. Setting the name neither loads nor
  // saves; loadKeyCombo() takes a saved combination back.
  QString autosaveName() const { return mAutosaveName; }
  void setAutosaveName(const QString &name) { mAutosaveName = name; }
  // The defaults the autosave uses (the standard ones when none is set).
  void setUserDefaults(UserDefaults *defaults) { mDefaults = defaults; }
  void loadKeyCombo();
  static QString autosaveKey(const QString &name);

  KeyCombo keyCombo() const { return mKeyCombo; }
  // Stores the combination with its flags filtered and tells the delegate.
  void setKeyCombo(KeyCombo combo);
  bool isRecording() const { return mIsRecording; }
  void setIsRecording(bool recording);
  void setAllowedFlags(std::uint32_t flags);
  void setRequiredFlags(std::uint32_t flags);
  // The modifiers held while recording changed (`cocoaFlags` of the event).
  void flagsChanged(std::uint32_t cocoaFlags);

  // A click in the label area starts recording (when enabled); on the button, snaps back while
  // recording and clears the combination otherwise.
  void clickedLabel(bool enabled);
  void clickedButton();

  // A key press while recording. `charactersEmpty`: the key types no character at all.
  KeyResult performKeyEquivalent(std::uint32_t cocoaFlags, int keyCode, bool charactersEmpty);

  // The combination as modifier names and key name ("Ctrl+Shift+1"); empty for none.
  QString keyComboString() const;
  // What the field shows. `overSnapback`: the pointer is on the snap-back button.
  QString labelText(bool enabled, bool overSnapback) const;
  bool isEmpty() const;

  std::uint32_t filteredCocoaFlags(std::uint32_t cocoaFlags) const;
  static bool validModifierFlags(std::uint32_t cocoaFlags);
  // The key's name: the fixed names of function, navigation and editing keys, else the character
  // of the key (upper-case), keypad keys as "Pad %1"; none for a key we do not know.
  static std::optional<QString> stringForKeyCode(int keyCode);
  static QString glyphsForFlags(std::uint32_t cocoaFlags);
  // "Ctrl + Shift + 1" style, for alerts.
  static QString readableStringForCombo(std::uint32_t cocoaFlags, const QString &keyName);

 private:
  // Refuses a taken combination with its alert; answers whether it is taken.
  bool isKeyCodeAndFlagsTaken(int keyCode, std::uint32_t cocoaFlags);
  void endRecording();
  void saveKeyCombo();
  void keyComboChanged();
  UserDefaults &defaults() const;

  Environment mEnv;
  Delegate mDelegate;
  KeyCombo mKeyCombo;
  bool mIsRecording = false;
  std::uint32_t mAllowedFlags = kAllModifiers;
  std::uint32_t mRequiredFlags = 0;
  std::uint32_t mRecordingFlags = 0;
  QString mAutosaveName;
  UserDefaults *mDefaults = nullptr;
};

}  // namespace vesk
