#pragma once

// Keys of the user defaults that more than one part of the program reads or writes; their types,
// registered values and checks are the table of core/ApplicationDefaults.h. Plain C strings
// so they can be used in static initialisers of other files without an initialisation-order risk;
// they convert to QString where a key is expected.
namespace vesk {

// Registered at start-up.
inline constexpr const char *OvlUDHotkeyCaptureFlagsKey = "HotKeyCaptureFlags";
inline constexpr const char *OvlUDHotkeyCaptureCodeKey = "HotKeyCaptureCode";
inline constexpr const char *OvlUDFeedbackNameKey = "FeedbackName";
inline constexpr const char *OvlUDUseStatusMenuLauncherKey = "UseStatusMenuLauncher";
inline constexpr const char *OvlUDLogBin = "LogEnabled-Bin";
inline constexpr const char *OvlUDLogUI = "LogEnabled-UI";
inline constexpr const char *OvlUDLogVerbose = "LogEnabled-Verbose";
inline constexpr const char *OvlUDLogREST = "LogEnabled-REST";

// Read and written, never registered.
inline constexpr const char *OvlUDAutoHideToasts = "AutoHideToasts";
inline constexpr const char *OvlUDNotFirstShare = "NotFirstShare";
inline constexpr const char *OvlUDLaunchCount = "LaunchCount";   // absent: the first run
inline constexpr const char *OvlUDUserAllowsSendingStats = "UserAllowsSendingStats";
inline constexpr const char *OvlUDPrefFormat = "PrefFormat";     // a VideoFormat (ApplicationDefaults.h)
// The default hosting account's e-mail address (a string).
inline constexpr const char *OvlUDMasterHRAccount = "MasterHRAccount";
inline constexpr const char *OvlUDMarketingManifestURL = "MarketingManifestURL";
// 0 microphone on, 1 muted, 2 no microphone detected (never stored, but honoured when read).
inline constexpr const char *OvlUDMuteAudio = "MuteAudio";
inline constexpr const char *OvlUDAudioDeviceID = "audioDeviceID";   // unique ID of the sound input
inline constexpr const char *OvlUDSunLocationKey = "LauncherLocation";   // where the sun is docked

// Storage versions of profiles and share buttons, and the old forms the settings upgrade reads.
inline constexpr const char *OvlUDProfileConfigVersion = "ProfileConfigVersion";   // 2 is current
inline constexpr const char *OvlUDButtonConfigVersion = "ButtonConfigVersion";     // 1 is current
inline constexpr const char *OvlUDProfileConfig = "ProfileConfiguration";
inline constexpr const char *OvlUDButtonConfig = "ButtonConfiguration";

// Debug switches.
inline constexpr const char *OvlUDDebugKeys = "debugKeys";
inline constexpr const char *OvlUDSkipSplashScreen = "SkipSplashScreen";
inline constexpr const char *OvlUDAutoExpose = "AutoExpose";

}  // namespace vesk
