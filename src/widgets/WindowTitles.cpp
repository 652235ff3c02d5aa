/*
 * Turns internal object names into titles a person reads. listedTitle() looks a name up in a fixed
 * table and localizes the text it finds; any name starting with "FieldTooltip-" gets the tooltip
 * title. words() splits a name the table lacks into lower-case words with a capital first letter.
 * readableTitle() prefers the table and falls back to words(). name() also installs the
 * accessibility interfaces, sets the window's object name and title, and logs an error for each
 * window left to the fallback.
 */
#include "widgets/WindowTitles.h"

#include "core/Localization.h"
#include "log/HVLog.h"
#include "widgets/WidgetAccessibility.h"

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace vesk::WindowTitles {
namespace {

// Object name -> title. Frameless windows (toasts, bars, overlays) are never shown a title bar but
// are still listed by window managers and read out by screen readers.
const QHash<QString, const char *> &table() {
  // The table is built once, on the first call, and never changes. Its values are source strings
  // passed to localizedString at every lookup, so each call translates them afresh.
  static const QHash<QString, const char *> titles = {
      // launcher
      {QStringLiteral("SunLauncher"), "Vesk"},
      {QStringLiteral("SplashWindow"), "Vesk Is Starting"},
      {QStringLiteral("MoreBall"), "Vesk Menu"},
      {QStringLiteral("Credits"), "Credits"},
      {QStringLiteral("UploadStatus"), "Upload Status"},
      {QStringLiteral("AlreadyRunningSun"), "Vesk Is Already Running"},
      {QStringLiteral("AlreadyRunningStatMenu"), "Vesk Is Already Running"},
      // capture
      {QStringLiteral("RegionSelector"), "Select Capture Area"},
      {QStringLiteral("CaptureSelector"), "Capture Controls"},
      {QStringLiteral("VideoControl"), "Recording Controls"},
      {QStringLiteral("RecordingFrameLeft"), "Recording Frame"},
      {QStringLiteral("RecordingFrameRight"), "Recording Frame"},
      {QStringLiteral("RecordingFrameBottom"), "Recording Frame"},
      {QStringLiteral("RecordingFrameTop"), "Recording Frame"},
      {QStringLiteral("VideoCountdown"), "Recording Countdown"},
      {QStringLiteral("WebcamWindow"), "Webcam"},
      {QStringLiteral("HVNMonitorSelectorIndicator"), "Screen Selection"},
      {QStringLiteral("AudioDevicePopOver"), "Audio Input"},
      // editors
      {QStringLiteral("ImageEditor"), "Image Editor"},
      {QStringLiteral("VideoEditor"), "Video Editor"},
      {QStringLiteral("ToolPaletteWindow"), "Tools"},
      {QStringLiteral("ShareControl"), "Share"},
      {QStringLiteral("FontSelector"), "Fonts"},
      // history
      {QStringLiteral("Bin"), "Vesk History"},
      {QStringLiteral("BinWaitingWindow"), "Opening History"},
      {QStringLiteral("BinUpgradeProgressView"), "Upgrading History"},
      // sharing and destinations
      {QStringLiteral("ButtonBarSetup"), "Sharing Setup"},
      {QStringLiteral("ButtonEditor"), "Share Button Editor"},
      {QStringLiteral("FileShareSavePanel"), "Save Capture"},
      {QStringLiteral("ShareHandlerAlert"), "Share Failure"},
      {QStringLiteral("ProxyLogin"), "Proxy Login"},
      {QStringLiteral("usageDataMoreInfoPanel"), "About Usage Data"},
      {QStringLiteral("UsagePermission"), "Usage Reporting"},
      {QStringLiteral("UsageDetails"), "About Usage Data"},
      {QStringLiteral("BrowserUnavailable"), "No Web Browser"},
      {QStringLiteral("FileNotOpened"), "File Not Opened"},
      {QStringLiteral("internetUnreachablePanel"), "No Internet Connection"},
      // toasts and shared windows
      {QStringLiteral("VeskToastWindow"), "Vesk Notification"},
      {QStringLiteral("ToastWindow"), "Vesk Notification"},
      {QStringLiteral("TooltipView"), "Tooltip"},
      {QStringLiteral("MAAttachedWindow"), "Pop-Up"},
      {QStringLiteral("ImageAnimator"), "Animation"},
      {QStringLiteral("HVNMenuTabWindow"), "Menu"},
      {QStringLiteral("ColorPanel"), "Colors"},
      {QStringLiteral("ProgressPanelObject"), "Progress"},
      {QStringLiteral("BorderlessWindow"), "Vesk Window"},
      {QStringLiteral("ResizeableBorderlessWindow"), "Vesk Window"},
      {QStringLiteral("BlackWindow"), "Vesk Window"},
  };
  return titles;
}

// "FooBarWindow" -> "Foo bar window"; a run of capitals ("HVNMenu") is one word ("Hvn menu").
QString words(const QString &name) {
  QStringList parts;
  QString word;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    // Any character that is not a letter or digit ends the current word and is itself dropped. For
    // example, "Field_tip" gives "Field" and "tip".
    if (!c.isLetterOrNumber()) {
      if (!word.isEmpty()) parts << word;
      word.clear();
      continue;
    }
    // A capital starts a word after a lower-case letter ("FooBar" splits before B), or when a
    // lower-case letter follows it. In "HVNMenu" the M starts "Menu" because e follows it, which
    // leaves "HVN" whole. Digits are never upper case, so "Area2" stays one word. Traced:
    // "HVNMenuTabWindow" gives "HVN", "Menu", "Tab", "Window".
    const bool wordStart =
        i > 0 && c.isUpper() &&
        (name[i - 1].isLower() || (i + 1 < name.size() && name[i + 1].isLower()));
    if (wordStart && !word.isEmpty()) {
      parts << word;
      word.clear();
    }
    word += c;
  }
  if (!word.isEmpty()) parts << word;
  // Lower-casing the joined string also lowers runs of capitals, so "HVN" becomes "hvn" and the
  // example reads "Hvn menu tab window".
  QString out = parts.join(u' ').toLower();
  // A name that is empty or has no letters or digits yields an empty string, and the guard keeps
  // out[0] from being read on it.
  if (!out.isEmpty()) out[0] = out[0].toUpper();
  return out;
}

// The table's title for the name; nothing for a name it does not hold.
std::optional<QString> listedTitle(const QString &objectName) {
  // This prefix is tested before the table, so every such name maps to one title whatever follows
  // the prefix.
  if (objectName.startsWith(QStringLiteral("FieldTooltip-")))
    return localizedString("Tooltip", "Vesk");
  const auto found = table().constFind(objectName);
  if (found != table().constEnd()) return localizedString(found.value(), "Vesk");
  return std::nullopt;
}

}  // namespace

QString readableTitle(const QString &objectName) {
  return listedTitle(objectName).value_or(words(objectName));
}

void name(QWidget &window, const QString &objectName) { name(window, objectName, QString()); }

void name(QWidget &window, const QString &objectName, const QString &title) {
  // The install runs on every call, but only the first one does anything. It comes before the
  // object name and title are set.
  WidgetAccessibility::install();
  window.setObjectName(objectName);
  // A non-empty title from the owner wins outright. Neither the table nor the log is consulted.
  if (!title.isEmpty()) {
    window.setWindowTitle(title);
    return;
  }
  const std::optional<QString> listed = listedTitle(objectName);
  // Only the fallback is logged. Table hits and owner-given titles never are.
  if (!listed) {
    // Words made from a name read poorly ("You tube login"): every window belongs in the table.
    HVLogWithPrefix(LogCategory::Error, "Window %s has no title of its own; titled \"%s\"",
                    qPrintable(objectName), qPrintable(words(objectName)));
  }
  window.setWindowTitle(listed.value_or(words(objectName)));
}

}  // namespace vesk::WindowTitles
