// Every top-level window the program makes: its object name stays the internal one scripts find it
// by, its title is a phrase a person reads (window lists, task switchers, screen readers).
#include "widgets/BlackWindow.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/ResizeableBorderlessWindow.h"
#include "widgets/ToolPaletteWindow.h"
#include "widgets/WindowTitles.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// Words of letters (a hyphen or "?" allowed, "..." at the end), each capitalised or lower case:
// no CamelCase joins, no capital runs like "HVN", no underscores or digits.
::testing::AssertionResult isReadablePhrase(const QString &title) {
  static const QRegularExpression phrase(
      QStringLiteral(R"(^[A-Z][a-z]*(?:[ -](?:[A-Z]?[a-z]+|[a-z]+|[A-Z]))*\??(?:\.\.\.)?$)"));
  if (phrase.match(title).hasMatch()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << '"' << title.toStdString() << "\" is not a readable phrase";
}

// The window classes the program makes and the object name each one is made with.
struct WindowCase {
  const char *windowClass;
  const char *objectName;
  const char *title = nullptr;  // where the window's own text is fixed
};

const WindowCase kWindows[] = {
    {"SunLauncher (sun)", "SunLauncher", "Vesk"},
    {"SunLauncherForms (splash)", "SplashWindow"},
    {"MoreBall", "MoreBall"},
    {"MoreBall (credits)", "Credits"},
    {"UploadStatusView", "UploadStatus"},
    {"AlreadyRunningWindow", "AlreadyRunningSun"},
    {"AlreadyRunningWindow (status menu)", "AlreadyRunningStatMenu"},
    {"RegionSelector", "RegionSelector"},
    {"CaptureSelectorController", "CaptureSelector"},
    {"CaptureSelectorController (audio pop-over)", "AudioDevicePopOver"},
    {"RecordControl", "VideoControl"},
    {"RecordingFrameController (left)", "RecordingFrameLeft"},
    {"RecordingFrameController (right)", "RecordingFrameRight"},
    {"RecordingFrameController (bottom)", "RecordingFrameBottom"},
    {"RecordingFrameController (top)", "RecordingFrameTop"},
    {"RecordingFrameController (countdown)", "VideoCountdown"},
    {"WebcamWindow", "WebcamWindow"},
    {"HVNMonitorSelector", "HVNMonitorSelectorIndicator"},
    {"ImageEditorController", "ImageEditor"},
    {"VideoEditorController", "VideoEditor"},
    {"ImageEditorController (tools)", "ToolPaletteWindow"},
    {"ShareControlController", "ShareControl"},
    {"FontSelector", "FontSelector"},
    {"BinWindow", "Bin"},
    {"BinWaitingWindow", "BinWaitingWindow"},
    {"BinUpgradeProgressController", "BinUpgradeProgressView"},
    {"FileShareHandler2 (save panel)", "FileShareSavePanel"},
    {"ShareHandlerBase (alert)", "ShareHandlerAlert"},
    {"ButtonBarSetupController", "ButtonBarSetup", "Sharing Setup"},
    {"ButtonEditorController", "ButtonEditor", "Share Button Editor"},
    {"HostoraAccount", "HostoraAccount"},
    {"HostoraAccount (why Hostora sheet)", "whyHostoraPanel"},
    {"HostoraAccount (usage data sheet)", "usageDataMoreInfoPanel"},
    {"HostoraAccount (no Internet sheet)", "internetUnreachablePanel"},
    {"LoginWindowController (Hostora)", "HostoraLogin"},
    {"LoginWindowController (proxy)", "ProxyLogin"},
    {"UsageDataPermission", "UsagePermission", "Usage Reporting"},
    {"UsageDataPermission (details)", "UsageDetails", "About Usage Data"},
    {"RedirectManager (no browser)", "BrowserUnavailable", "No Web Browser"},
    {"FieldTooltipManager", "FieldTooltip-email", "Tooltip"},
    {"VeskToastWindow", "VeskToastWindow"},
    {"TooltipManager", "TooltipView"},
    {"MAAttachedWindow", "MAAttachedWindow"},
    {"ImageAnimator", "ImageAnimator"},
    {"HVNMenuTabWindow", "HVNMenuTabWindow"},
    {"ColorPanel", "ColorPanel"},
    {"ProgressPanelObject", "ProgressPanelObject"},
    {"BorderlessWindow (unnamed)", "BorderlessWindow"},
    {"ResizeableBorderlessWindow (unnamed)", "ResizeableBorderlessWindow"},
    {"BlackWindow (unnamed)", "BlackWindow"},
};

TEST(WindowTitles, EveryWindowOfTheProgramHasAReadableTitle) {
  for (const WindowCase &c : kWindows) {
    SCOPED_TRACE(c.windowClass);
    const QString title = WindowTitles::readableTitle(QString::fromLatin1(c.objectName));
    EXPECT_TRUE(isReadablePhrase(title));
    if (c.title) {
      EXPECT_EQ(title, c.title);
    }
  }
}

TEST(WindowTitles, AnUnlistedNameBecomesItsWordsNeverItself) {
  EXPECT_EQ(WindowTitles::readableTitle("NewFeaturePanel"), "New feature panel");
  EXPECT_TRUE(isReadablePhrase(WindowTitles::readableTitle("SomeHVNThingWindow")));
  EXPECT_FALSE(isReadablePhrase("HostoraAccount"));
  EXPECT_FALSE(isReadablePhrase("ProgressPanelObject"));
  EXPECT_FALSE(isReadablePhrase("HVN Menu"));
  EXPECT_TRUE(isReadablePhrase("Finishing recording..."));
}

// The windows themselves: title readable, object name internal (tests and scripts find it).
TEST(WindowTitles, WindowsKeepTheirObjectNameAndShowTheTitle) {
  BorderlessWindow toast({}, QStringLiteral("VeskToastWindow"));
  ResizeableBorderlessWindow unnamed;
  BlackWindow black;
  ToolPaletteWindow palette(QStringLiteral("CaptureSelector"));
  for (QWidget *window : std::initializer_list<QWidget *>{&toast, &unnamed, &black, &palette}) {
    SCOPED_TRACE(window->objectName().toStdString());
    EXPECT_TRUE(isReadablePhrase(window->windowTitle()));
    EXPECT_EQ(window->windowTitle(), WindowTitles::readableTitle(window->objectName()));
  }
  EXPECT_EQ(toast.objectName(), "VeskToastWindow");
  EXPECT_EQ(toast.windowTitle(), "Vesk Notification");
  EXPECT_EQ(palette.windowTitle(), "Capture Controls");
}

}  // namespace
}  // namespace vesk
