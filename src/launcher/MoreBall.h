#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "widgets/ShortcutRecorder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace vesk {

class BorderlessWindow;
class MoreBallProtocol;
class MoreBallView;
class UserDefaults;
class VeskButton;

// The launcher's secondary window: a round window that grows out of the sun with five floating
// buttons (Done, Send Feedback, Preferences, Help, Quit) around the logo, and tabs for the
// preferences (capture hot key, launcher kind, video format, sound input, launch at login,
// sharing setup, hosting account), the help links and a quit confirmation. Escape is Done, or the
// quit confirmation's No. GUI thread.
class MoreBall : public QObject {
  Q_OBJECT
 public:
  enum class HideUpdateButton { No, Yes };

  // Windows built elsewhere; a control whose hook is absent is hidden.
  struct Hooks {
    std::function<void()> sharingSetup;                  // "Set Up Sharing..."
    std::function<bool()> changeDefaultHostingAccount;   // true when an account was chosen
    std::function<QString()> defaultEmailAddress;        // the default hosting account's e-mail
    std::function<void()> selectAudioDevice;             // "Select Audio Input..."
    std::function<void()> usageReporting;                // "Usage Reporting..." (the ball stays open)
    // Whether a system tray runs now, for the status-menu check box; absent, the desktop is asked.
    std::function<bool()> trayAvailable;
  };

  static constexpr int kRefreshIntervalMs = 33;   // about 1/30 s
  static constexpr double kSize = 460;

  MoreBall(MoreBallProtocol &parent, UserDefaults &defaults, HideUpdateButton hideUpdateButton, Hooks hooks = {});
  ~MoreBall() override;

  // Opens the ball (or brings it to the front).
  void showWindow();
  void closeMoreBall();
  // Hides the window at once, without animation; answers whether it was showing.
  bool hideIfShowing();
  void unhide();
  bool isShowing() const;
  void setLoginName(const QString &email);

  // Actions of the buttons and links.
  void quitApp();
  void videoFormatPopupChanged(int index);
  void launchOnStartupClicked(bool enable);
  void useStatusMenuChanged(bool use);
  void manageDefaultHostingAccount();
  void openRedirect(const char *tag, bool closeFirst);
  // A system tray came or went: the status-menu box and its note follow, also while shown.
  void trayAvailabilityChanged() { updateStatusMenuChoice(); }

  BorderlessWindow *window() const { return mWindow.get(); }
  MoreBallView *view() const { return mView; }
  ShortcutRecorder *shortcutRecorder() const { return mShortcutRecorder; }
  QComboBox *videoFormatMenu() const { return mVideoFormatMenu; }
  QCheckBox *useStatusMenuCheckBox() const { return mUseStatusMenu; }
  // Shown under the check box while no system tray runs.
  QLabel *noTrayNote() const { return mNoTrayNote; }
  QCheckBox *launchAtLoginCheckBox() const { return mLaunchAtLogin; }
  VeskButton *usageReportingButton() const { return mUsageReportingButton; }
  bool isTimerRunning() const { return mRefreshTimer.isActive(); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QWidget *buildPrefsTab();
  QWidget *buildHelpTab();
  QWidget *buildQuitTab();
  VeskButton *yellowButton(QWidget *parent, const QString &title, std::function<void()> action);
  void initializeVideoFormat();
  // Without a system tray the status menu would be nowhere: the check box says so, and can only
  // be unticked.
  void updateStatusMenuChoice();
  void keyComboDidChange(ShortcutRecorder::KeyCombo combo);
  void recordingStateDidChange(bool recording);
  void animateMoreBallOut();
  void animateMoreBallToLauncher();
  void showCredits();
  void centreWindow();
  void tick();

  MoreBallProtocol &mParent;
  UserDefaults &mDefaults;
  HideUpdateButton mHideUpdateButton;
  Hooks mHooks;
  std::unique_ptr<BorderlessWindow> mWindow;
  MoreBallView *mView = nullptr;   // owned by the window
  ShortcutRecorder *mShortcutRecorder = nullptr;
  QCheckBox *mUseStatusMenu = nullptr;
  QLabel *mNoTrayNote = nullptr;
  QCheckBox *mLaunchAtLogin = nullptr;
  QComboBox *mVideoFormatMenu = nullptr;
  QLabel *mVideoFormatTitle = nullptr;
  QLabel *mHostingLogin = nullptr;
  VeskButton *mCheckForUpdateButton = nullptr;
  VeskButton *mUsageReportingButton = nullptr;
  std::unique_ptr<BorderlessWindow> mCreditsPanel;
  QImage mImage;   // the snapshot the animations fly
  QTimer mRefreshTimer;
};

}  // namespace vesk
