#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

#include "sharing/ProfileSetting.h"

namespace vesk {

class Profile;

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
};

}  // namespace vesk
