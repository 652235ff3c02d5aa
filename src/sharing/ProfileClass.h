#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sharing/LoginWindowLayout.h"
#include "sharing/ProfileSetting.h"

namespace vesk {

class Profile;
class ProfileViewControllerProtocol;
class UserDefaults;

// Capture kinds a destination takes (bit mask of supportsFileTypes).
namespace FileTypes {
inline constexpr unsigned Image = 1;   // PNG
inline constexpr unsigned SWF = 2;     // Flash video
inline constexpr unsigned MPEG4 = 4;   // MPEG-4 video
inline constexpr unsigned All = Image | SWF | MPEG4;
}  // namespace FileTypes

// Which result type a destination's successful share hands its result dictionary to. The share
// handler base turns the kind into the result-type object (ClipboardStringResultType puts the
// "clipboardContents" text on the clipboard, ClipboardImageResultType the image at that path).
enum class ResultTypeKind { None, ClipboardString, ClipboardImage };

// The texts of the toast that says a share to the destination succeeded, looked up in the "Vesk"
// string table when shown. A text left null takes the common one.
struct SuccessToastTexts {
  const char *title = nullptr;             // null: "Uploaded to " and the destination's name
  const char *linkDescription = nullptr;   // null: "Your capture has been successfully uploaded."
  const char *embedDescription = nullptr;  // for an embed-code profile; null: the link description
  const char *linkText = nullptr;          // the link's text; null: the link shows the address
};

// A destination's part of the program's first start, alive until it has called its `done`.
class FirstRunStep {
 public:
  virtual ~FirstRunStep() = default;
};

// The class-level description of one destination's profile class: what the program knows about a
// destination before any profile of it exists. Each destination defines its own next to its profile
// class. Stable names (serialization key, handler class name, setting keys, button image) are stored
// in profile and button files and must never change.
struct ProfileClass {
  QString className;              // "FileProfile"
  QString serializationKey;       // key in profile dictionaries, "fpProfile"
  QString profileName;            // display name, usage-data and keychain share type, "Save"
  QString shareHandlerName;       // class name of the share handler, "FileShareHandler2"
  QString defaultIconPath;        // icon resource in the button editor
  QString defaultButtonIconPath;  // image name of a new share button, "bSave"
  unsigned supportsFileTypes = 0;
  ResultTypeKind resultType = ResultTypeKind::None;
  bool requiresInternetAccess = true;
  // The class's own settings, beside the base's "isEmbed" (Profile::baseSettings()).
  std::vector<ProfileSetting> settings;
  // A profile of this class from its dictionary, and one with the destination's default settings.
  std::function<std::shared_ptr<Profile>(const QVariantMap &dictionary)> make;
  std::function<std::shared_ptr<Profile>()> makeDefault;

  // Optional hooks, each filled in the destination's own folder.
  // The setup pane of the sharing set-up, made when it is first shown; empty: the destination has
  // no settings to show.
  std::function<std::unique_ptr<ProfileViewControllerProtocol>()> makeSetupPane = {};
  // The button editor offers the setup pane only while the user default "MoreSharing" is on.
  bool setupPaneNeedsMoreSharing = false;
  // The success toast's texts.
  SuccessToastTexts successToast = {};
  // The sign-in window of a destination that asks for a name and password; its texts name the
  // service.
  std::optional<LoginWindowLayout> loginWindow = {};
  // Run once at start-up, after every destination is registered and before any profile is read:
  // reads the destination's own user defaults.
  std::function<void(const UserDefaults &defaults)> startUp = {};
  // The first start (before the set-up, while there is no "LaunchCount"): what the destination asks
  // the user first, such as an introduction and an account. The step calls `done(true)` to go on
  // to the set-up, `done(false)` when the program is quitting.
  std::function<std::unique_ptr<FirstRunStep>(std::function<void(bool goOn)> done)> firstRun = {};
};

}  // namespace vesk
