#pragma once

#include <QString>

namespace vesk::FramixApplication {

// The desktop entry that marks the editing application Framix as installed.
inline constexpr const char *kDesktopEntry = "com.Holvane.Framix.desktop";

// The path of Framix's desktop entry in the XDG application folders, or empty when it is not
// installed.
QString desktopEntryPath();
inline bool isInstalled() { return !desktopEntryPath().isEmpty(); }

}  // namespace vesk::FramixApplication
