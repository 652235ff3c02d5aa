#pragma once

// Names of the notifications that cross subsystems (posted on the default NotificationCenter).
// Plain C strings: usable in static initialisers, converting to QString where a name is expected.
namespace vesk {

// Posted by a share handler on its share thread; the object is the handler.
inline constexpr const char *SHShareCompletedSuccessfully = "SHShareCompletedSuccessfully";
inline constexpr const char *SHShareFailed = "SHShareFailed";
inline constexpr const char *SHShareUpdateProgress = "SHShareUpdateProgress";
inline constexpr const char *SHShareUpdateWithMessage = "SHShareUpdateWithMessage";
inline constexpr const char *SHDeleteCompletedSuccessfully = "SHDeleteCompletedSuccessfully";
inline constexpr const char *SHDeleteFailed = "SHDeleteFailed";

// The batch-delete worker.
inline constexpr const char *SMBatchDeleteBegan = "SMBatchDeleteBegan";
inline constexpr const char *SMBatchDeleteEnded = "SMBatchDeleteEnded";

// The sharing setup's button changes.
inline constexpr const char *PrefsAddButton = "PrefsAddButton";
inline constexpr const char *PrefsDeleteButton = "PrefsDeleteButton";
inline constexpr const char *PrefsUpdateButton = "PrefsUpdateButton";
inline constexpr const char *PrefsMoveButton = "PrefsMoveButton";

// The default hosting account changed after it was first set (object: the hosting client's
// account record).
inline constexpr const char *PrefsAccountChanged = "PrefsAccountChanged";

// A custom button's hover (user info "superview", "entering", "xcenter", "text").
inline constexpr const char *VeskButtonMouseNotification = "VeskButtonMouseNotification";

// The image model and its graphics, observed by the editor's canvas.
inline constexpr const char *ModelUpdated = "ModelUpdated";
inline constexpr const char *GraphicUpdated = "GraphicUpdated";

}  // namespace vesk
