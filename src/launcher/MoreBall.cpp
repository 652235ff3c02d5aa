/*
 * Builds and drives the launcher's round secondary window. The constructor makes a floating,
 * transparent BorderlessWindow and puts a MoreBallView in it, wiring the five button actions and
 * the three tab pages. It then restores the stored capture hot key and launcher choice and hooks
 * the shortcut recorder's delegate. showWindow centres the window, refreshes the controls from the
 * desktop and the stored defaults, and animates the ball out of the rectangle the controller gives
 * near the sun; closeMoreBall animates it back. While the window shows, a 33 ms timer passes the
 * pointer to the view, and the event filter starts and stops that timer on show and hide. Every
 * settings change is written to UserDefaults and synchronized at once, and hot key changes reach
 * the controller through MoreBallProtocol.
 */
#include "launcher/MoreBall.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QColor>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "core/ApplicationDefaults.h"
#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "log/HVLog.h"
#include "platform/KeyTranslation.h"
#include "platform/ScreenGeometry.h"
#include "platform/UserDefaults.h"
#include "sharing/RedirectManager.h"
#include "launcher/LoginItems.h"
#include "launcher/MoreBallProtocol.h"
#include "launcher/MoreBallView.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/ImageAnimator.h"
#include "widgets/LinkButton.h"
#include "widgets/VeskButton.h"
#include "widgets/ViewSnapshot.h"

namespace vesk {

namespace {

// Parented to the page, which then owns and deletes it; the white text is set on each widget by
// its own style sheet.
QLabel *label(const QString &title, QWidget *parent) {
  auto *l = new QLabel(title, parent);
  l->setStyleSheet(QStringLiteral("color: white;"));
  return l;
}

// Same as label(): owned by the parent page, white text by style sheet.
QCheckBox *checkBox(const QString &title, QWidget *parent) {
  auto *box = new QCheckBox(title, parent);
  box->setStyleSheet(QStringLiteral("QCheckBox { color: white; }"));
  return box;
}

}  // namespace

MoreBall::MoreBall(MoreBallProtocol &parent, UserDefaults &defaults, HideUpdateButton hideUpdateButton, Hooks hooks)
    : mParent(parent), mDefaults(defaults), mHideUpdateButton(hideUpdateButton), mHooks(std::move(hooks)) {
  // An absent trayAvailable hook is filled in here, so updateStatusMenuChoice can call it without
  // checking; callers may pass their own answer instead.
  if (!mHooks.trayAvailable) mHooks.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  // A kSize square (460 by 460) at the origin; centreWindow moves it before every opening.
  mWindow = std::make_unique<BorderlessWindow>(QRectF(0, 0, kSize, kSize), QStringLiteral("MoreBall"));
  mWindow->makeTransparent(BorderlessWindow::Transparency::Transparent);
  mWindow->setLevel(BorderlessWindow::Level::Floating);
  // The filter starts and stops the pointer timer, turns Escape into Done, and catches key
  // presses; the destructor removes it again.
  mWindow->installEventFilter(this);

  // The view is a child of the window, which owns and deletes it. Quit sets the confirming state
  // before switching pages, so the floating buttons stop acting and dim while the question shows.
  mView = new MoreBallView(mWindow.get(),
                           {
                               .done = [this] { closeMoreBall(); },
                               .feedback = [this] { openRedirect(kRedirectTagVeskFeedback, true); },
                               .prefs = [this] { mView->switchToTab(QStringLiteral("prefs")); },
                               .help = [this] { mView->switchToTab(QStringLiteral("help")); },
                               .quit =
                                   [this] {
                                     mView->setQuitConfirming(true);
                                     mView->switchToTab(QStringLiteral("quit"));
                                   },
                               .about =
                                   [this] {
                                     QMessageBox::about(
                                         mWindow.get(), veskText("About Vesk"),
                                         veskText("Vesk %1").arg(QStringLiteral(VESK_VERSION)));
                                   },
                           });
  // The view covers the whole window, so its y-up coordinates span 0..460 on both axes.
  mView->setGeometry(0, 0, int(kSize), int(kSize));
  // The tabs must be built before the hot key and check box code below: buildPrefsTab creates
  // mShortcutRecorder and mUseStatusMenu, which are null until then.
  mView->addTab(QStringLiteral("prefs"), buildPrefsTab());
  mView->addTab(QStringLiteral("help"), buildHelpTab());
  mView->addTab(QStringLiteral("quit"), buildQuitTab());

  // The recorder starts from the stored combination, and the controller registers it. A key code is
  // a signed 16-bit number: one out of that range is refused, never cast into another key.
  const qint64 code = mDefaults.integerForKey(OvlUDHotkeyCaptureCodeKey);
  // On refusal the recorder keeps its initial combination and no hot key is registered with the
  // controller.
  if (!applicationDefault(OvlUDHotkeyCaptureCodeKey).accepts(code)) {
    HVLogWithPrefix(LogCategory::Error, "Stored capture hot key code %lld is out of range; no capture hot key",
                    static_cast<long long>(code));
  } else {
    // The flags are stored in the recorder's own form. The code is narrowed to 16 bits only after
    // the range check above.
    mShortcutRecorder->setKeyCombo({std::uint32_t(mDefaults.integerForKey(OvlUDHotkeyCaptureFlagsKey)),
                                    std::int16_t(code)});
    // The combination is read back from the recorder, so the controller registers what the
    // recorder actually holds.
    const ShortcutRecorder::KeyCombo stored = mShortcutRecorder->keyCombo();
    // The controller takes Carbon modifier flags, so the recorder's flags are converted here and
    // again in keyComboDidChange.
    mParent.registerHotKey({KeyTranslation::cocoaToCarbonFlags(stored.flags), stored.code});
  }
  // The delegate is set only after the stored combination is restored, so that restoring cannot
  // reach keyComboDidChange and write the defaults back.
  ShortcutRecorder::Delegate delegate;
  delegate.keyComboDidChange = [this](ShortcutRecorder::KeyCombo combo) { keyComboDidChange(combo); };
  delegate.recordingStateDidChange = [this](bool recording) { recordingStateDidChange(recording); };
  mShortcutRecorder->setDelegate(delegate);

  // Only a stored value changes the box; with none, it keeps its unchecked default.
  if (mDefaults.objectForKey(OvlUDUseStatusMenuLauncherKey).isValid()) {
    mUseStatusMenu->setChecked(mDefaults.boolForKey(OvlUDUseStatusMenuLauncherKey));
  }
  // Connected after the restore above, so restoring neither writes the default again nor calls
  // menuBarSettingChanged.
  connect(mUseStatusMenu, &QCheckBox::toggled, this, &MoreBall::useStatusMenuChanged);

  // Command-W hides the ball at once.
  auto *closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), mWindow.get());
  // hideIfShowing hides at once, without the closing animation; the Hide event then stops the
  // timer.
  connect(closeShortcut, &QShortcut::activated, this, [this] { hideIfShowing(); });

  // Not started here: the Show event in eventFilter starts the timer, and Hide stops it.
  mRefreshTimer.setInterval(kRefreshIntervalMs);
  connect(&mRefreshTimer, &QTimer::timeout, this, &MoreBall::tick);
}

// The filter is removed before the members go. Destroying mWindow could otherwise send a Hide
// event into eventFilter after mRefreshTimer, declared later, has been destroyed.
MoreBall::~MoreBall() {
  mRefreshTimer.stop();
  if (mWindow) {
    mWindow->removeEventFilter(this);
  }
}

// The title doubles as the accessible name. Using this as the connection context ends the action's
// connection when MoreBall is destroyed.
VeskButton *MoreBall::yellowButton(QWidget *parent, const QString &title, std::function<void()> action) {
  auto *button = new VeskButton(parent);
  button->cell().setIsYellow(true);
  button->setText(title);
  button->setAccessibleName(title);
  connect(button, &VeskButton::clicked, this, std::move(action));
  return button;
}

// Builds the preferences page as a two-column grid. row counts up as widgets are added; a label
// takes column 0 and its control column 1, and wide items span both.
QWidget *MoreBall::buildPrefsTab() {
  auto *page = new QWidget;
  auto *grid = new QGridLayout(page);
  grid->setContentsMargins(4, 0, 4, 0);
  grid->setVerticalSpacing(2);
  int row = 0;

  grid->addWidget(label(veskText("Capture Shortcut:"), page), row, 0);
  mShortcutRecorder = new ShortcutRecorder(page);
  mShortcutRecorder->setAccessibleName(veskText("Capture Shortcut"));
  // row++ comes only after the second column is filled, so the label and the recorder share a row.
  grid->addWidget(mShortcutRecorder, row++, 1);

  mVideoFormatTitle = label(veskText("Video Format"), page);
  grid->addWidget(mVideoFormatTitle, row, 0);
  mVideoFormatMenu = new QComboBox(page);
  // Index 0 is SWF and index 1 is MPEG-4. initializeVideoFormat and videoFormatPopupChanged both
  // rely on this order.
  mVideoFormatMenu->addItems({veskText("Flash (SWF)"), veskText("MPEG-4")});
  mVideoFormatMenu->setAccessibleName(veskText("Video Format"));
  // activated fires only on a user's choice, not on setCurrentIndex, so filling the menu when the
  // ball opens never rewrites the stored format.
  connect(mVideoFormatMenu, &QComboBox::activated, this, &MoreBall::videoFormatPopupChanged);
  grid->addWidget(mVideoFormatMenu, row++, 1);
  // Under the format's title: which format suits what.
  auto *formatLink = new LinkButton(veskText("Which format should I choose?"), page);
  formatLink->setAccessibleName(formatLink->text());
  formatLink->setLinkColor(QColor(248, 207, 0));
  connect(formatLink, &LinkButton::clicked, this,
          [this] { openRedirect("m_moreBall_vidFormat_pro", false); });
  // Spans both columns, left-aligned, so the link sits under the format's title.
  grid->addWidget(formatLink, row++, 0, 1, 2, Qt::AlignLeft);

  mUseStatusMenu = checkBox(veskText("Use the status menu instead of the sun"), page);
  grid->addWidget(mUseStatusMenu, row++, 0, 1, 2);
  mNoTrayNote = label(veskText("No system tray runs on this desktop, so the sun stays."), page);
  mNoTrayNote->setStyleSheet(QStringLiteral("color: rgb(248, 207, 0); font-size: 10px;"));
  mNoTrayNote->setAccessibleName(mNoTrayNote->text());
  // Starts hidden; updateStatusMenuChoice shows it whenever no system tray runs.
  mNoTrayNote->hide();
  grid->addWidget(mNoTrayNote, row++, 0, 1, 2);
  mLaunchAtLogin = checkBox(veskText("Launch Vesk at login"), page);
  // Toggled, not clicked: a screen reader toggles a check box without clicking it.
  connect(mLaunchAtLogin, &QCheckBox::toggled, this, &MoreBall::launchOnStartupClicked);
  grid->addWidget(mLaunchAtLogin, row++, 0, 1, 2);

  // Two buttons a row, so the page keeps inside the ball.
  auto *selectAudio =
      yellowButton(page, veskText("Select Audio Input..."), [this] { mHooks.selectAudioDevice(); });
  // Each optional button is shown only when its hook is set, so its lambda never calls an empty
  // function through a visible button.
  selectAudio->setVisible(bool(mHooks.selectAudioDevice));
  // Sharing setup first starts the closing animation, then opens the setup window.
  auto *setupSharing = yellowButton(page, veskText("Set Up Sharing..."), [this] {
    closeMoreBall();
    mHooks.sharingSetup();
  });
  setupSharing->setVisible(bool(mHooks.sharingSetup));
  auto *inputAndSharing = new QHBoxLayout;
  inputAndSharing->addWidget(selectAudio);
  inputAndSharing->addWidget(setupSharing);
  grid->addLayout(inputAndSharing, row++, 0, 1, 2);
  auto *account =
      yellowButton(page, veskText("Hosting Account..."), [this] { manageDefaultHostingAccount(); });
  // The account button and the e-mail label share the changeDefaultHostingAccount hook: both show
  // or both hide.
  account->setVisible(bool(mHooks.changeDefaultHostingAccount));
  // Empty at first; showWindow and manageDefaultHostingAccount fill it from defaultEmailAddress.
  mHostingLogin = label(QString(), page);
  mHostingLogin->setAccessibleName(veskText("Hosting account e-mail"));
  mHostingLogin->setVisible(bool(mHooks.changeDefaultHostingAccount));
  grid->addWidget(account, row, 0);
  grid->addWidget(mHostingLogin, row++, 1);

  auto *lastRow = new QHBoxLayout;
  mCheckForUpdateButton = yellowButton(page, veskText("Check for Update"), [this] {
    closeMoreBall();
    mParent.userCheckForUpdate();
  });
  mUsageReportingButton =
      yellowButton(page, veskText("Usage Reporting..."), [this] { mHooks.usageReporting(); });
  lastRow->addWidget(mCheckForUpdateButton);
  lastRow->addWidget(mUsageReportingButton);
  grid->addLayout(lastRow, row++, 0, 1, 2);
  // With the update button hidden, the usage button takes the middle of the space of both.
  mCheckForUpdateButton->setVisible(mHideUpdateButton == HideUpdateButton::No);
  mUsageReportingButton->setVisible(bool(mHooks.usageReporting));
  // The stretch on the empty row below the last one keeps the rows packed at the top of the page.
  grid->setRowStretch(row, 1);
  return page;
}

QWidget *MoreBall::buildHelpTab() {
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setSpacing(5);
  box->addWidget(yellowButton(page, veskText("Vesk Help Center"),
                              [this] { openRedirect(kRedirectTagVeskHelp, true); }));
  box->addWidget(yellowButton(page, veskText("Getting Started"), [this] {
    openRedirect(kRedirectTagVeskGetStarted, false);
    closeMoreBall();
  }));
  box->addWidget(yellowButton(page, veskText("How Do I...?"), [this] {
    openRedirect(kRedirectTagVeskHowDoI, false);
    closeMoreBall();
  }));
  box->addWidget(yellowButton(page, veskText("Trouble with audio?"),
                              [this] { openRedirect("helpaudiofaq", true); }));
  box->addWidget(yellowButton(page, veskText("Don't like the sun?"),
                              [this] { openRedirect("helpmovesun", true); }));
  box->addWidget(yellowButton(page, veskText("Need embed code?"),
                              [this] { openRedirect("helpembedhtml", true); }));
  box->addWidget(yellowButton(page, veskText("Credits"), [this] { showCredits(); }));
  box->addStretch(1);
  return page;
}

QWidget *MoreBall::buildQuitTab() {
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->addStretch(1);
  auto *question = label(veskText("Do you really want to quit Vesk?"), page);
  question->setAlignment(Qt::AlignCenter);
  box->addWidget(question);
  auto *row = new QHBoxLayout;
  row->addWidget(yellowButton(page, veskText("Yes"), [this] { quitApp(); }));
  // No undoes the quit action's two steps: buttons enabled again, title page back.
  row->addWidget(yellowButton(page, veskText("No"), [this] {
    mView->setQuitConfirming(false);
    mView->switchToTitleTab();
  }));
  box->addLayout(row);
  box->addStretch(1);
  return page;
}

// closeFirst decides whether the closing animation starts before the redirect is launched. The tag
// is read as Latin-1 text.
void MoreBall::openRedirect(const char *tag, bool closeFirst) {
  if (closeFirst) {
    closeMoreBall();
  }
  RedirectManager::launchRedirectTag(QString::fromLatin1(tag));
}

// Centres the ball on the primary screen's visible frame; with no primary screen, the window stays
// where it was. Example: a visible frame 1440 by 900 at (0, 0) has its centre at (720, 450),
// giving the origin (490, 220).
void MoreBall::centreWindow() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const QRectF visible = ScreenGeometry::visibleFrameOfScreen(screen);
  mWindow->setFrameOrigin(QPointF(visible.center().x() - kSize / 2, visible.center().y() - kSize / 2));
}

// An already visible ball is only centred and raised. Otherwise the old snapshot is dropped and
// every control is refreshed before the opening animation.
void MoreBall::showWindow() {
  centreWindow();
  if (mWindow->isVisible()) {
    mWindow->raise();
    return;
  }
  mImage = QImage();
  if (mHooks.defaultEmailAddress) {
    setLoginName(mHooks.defaultEmailAddress());
  }
  // Follows the desktop's login items. launchOnStartupClicked sees the same state and returns at
  // once, so opening the ball never changes the login items.
  mLaunchAtLogin->setChecked(LoginItems::bundlePathEnabledInLoginItems());
  updateStatusMenuChoice();
  initializeVideoFormat();
  animateMoreBallOut();
  mRefreshTimer.start();
}

// Any stored value that does not map to MPEG-4 selects index 0, SWF.
void MoreBall::initializeVideoFormat() {
  mVideoFormatMenu->setCurrentIndex(
      videoFormatFromStored(mDefaults.integerForKey(OvlUDPrefFormat)) == VideoFormat::MPEG4 ? 1 : 0);
  mVideoFormatMenu->show();
  mVideoFormatTitle->setText(veskText("Video Format"));
}

// openBall runs first so the art is loaded and the title page shows in the snapshot. A zero-sized
// rectangle from the controller means no animation, so the window is shown directly.
void MoreBall::animateMoreBallOut() {
  const QRectF near = mParent.animationDestFrameNearSun();
  mView->openBall();
  if (near.width() == 0 && near.height() == 0) {
    mWindow->show();
    mWindow->raise();
    return;
  }
  // The snapshot flies from the rectangle near the sun to the window's frame over 500 ms without
  // blocking. The Show event, and with it the timer, comes only when the window itself shows.
  mImage = ViewSnapshot::snapshot(*mView);
  ImageAnimator &animator = ImageAnimator::sharedAnimator();
  animator.setImage(mImage);
  animator.setAnimatedWindow(mWindow.get());
  animator.setDuration(500);
  animator.setAnimationBlockingMode(ImageAnimator::BlockingMode::NonBlocking);
  animator.setAnimation({near, mWindow->frame(), ImageAnimator::Animation::Effect::None});
  animator.setComingOut(ImageAnimator::ComingOut::Yes);
  animator.startAnimation();
}

// With no target rectangle or an already hidden window, the window is simply hidden. Otherwise a
// 250 ms snapshot flies from the frame into the rectangle near the sun.
void MoreBall::animateMoreBallToLauncher() {
  const QRectF near = mParent.animationDestFrameNearSun();
  if ((near.width() == 0 && near.height() == 0) || !mWindow->isVisible()) {
    mWindow->hide();
    return;
  }
  mImage = ViewSnapshot::snapshot(*mView);
  ImageAnimator &animator = ImageAnimator::sharedAnimator();
  animator.setImage(mImage);
  animator.setAnimatedWindow(mWindow.get());
  animator.setDuration(250);
  animator.setAnimationBlockingMode(ImageAnimator::BlockingMode::NonBlocking);
  animator.setAnimation({mWindow->frame(), near, ImageAnimator::Animation::Effect::None});
  animator.setComingOut(ImageAnimator::ComingOut::No);
  animator.startAnimation();
}

// Ends any recording, hides the credits panel and turns the tool tips off before the shrink
// starts. The timer is stopped directly, so the ball stops tracking the pointer during the shrink,
// before the window actually hides.
void MoreBall::closeMoreBall() {
  mShortcutRecorder->setIsRecording(false);
  if (mCreditsPanel) {
    mCreditsPanel->hide();
  }
  mView->closeMoreBall();
  animateMoreBallToLauncher();
  mRefreshTimer.stop();
}

bool MoreBall::hideIfShowing() {
  const bool showing = mWindow->isVisible();
  mWindow->hide();   // the hide stops the timer (eventFilter)
  return showing;
}

// Shows without animation. The Show event restarts the timer too; starting an active QTimer just
// restarts it.
void MoreBall::unhide() {
  mWindow->show();
  mWindow->raise();
  mRefreshTimer.start();
}

bool MoreBall::isShowing() const { return mWindow->isVisible(); }

// Installed on both the ball window and the credits panel, so each branch checks which object sent
// the event.
bool MoreBall::eventFilter(QObject *watched, QEvent *event) {
  // However the window goes (Command-W, the close animation, the controller), the pointer
  // tracking stops with it; it starts whenever the window shows (the opening animation keeps it
  // hidden for half a second after showWindow()).
  if (watched == mWindow.get() && event->type() == QEvent::Hide) {
    mRefreshTimer.stop();
  } else if (watched == mWindow.get() && event->type() == QEvent::Show) {
    mRefreshTimer.start();
    // The keys come here (Escape, Command-W) once it shows, however it was opened.
    mWindow->activateWindow();
  } else if (watched == mWindow.get() && event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
    // Escape (that no control took, such as the shortcut field recording) is the quit question's
    // No, elsewhere the ball's Done.
    if (mView->isQuitConfirming()) {
      mView->setQuitConfirming(false);
      mView->switchToTitleTab();
    } else {
      closeMoreBall();
    }
    // Returning true consumes the Escape, so it goes no further.
    return true;
  } else if (mCreditsPanel && watched == mCreditsPanel.get() &&
             event->type() == QEvent::MouseButtonPress) {
    mCreditsPanel->hide();
    // Any click on the credits panel closes it and is consumed.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// Runs every 33 ms while shown. The global pointer is mapped into the view, then flipped into the
// y-up view coordinates the buttons use.
void MoreBall::tick() {
  if (!mWindow->isVisible()) return;
  const QPoint local = mView->mapFromGlobal(QCursor::pos());
  mView->setBallPos(ScreenGeometry::flipInView(QPointF(local), mView->height()));
}

void MoreBall::setLoginName(const QString &email) { mHostingLogin->setText(email); }

void MoreBall::quitApp() { QApplication::quit(); }

// Index 1 stores MPEG-4 and any other index SWF; synchronize writes it at once.
void MoreBall::videoFormatPopupChanged(int index) {
  mDefaults.setInteger(storedVideoFormat(index == 1 ? VideoFormat::MPEG4 : VideoFormat::SWF), OvlUDPrefFormat);
  mDefaults.synchronize();
}

void MoreBall::launchOnStartupClicked(bool enable) {
  // The box also follows the desktop's state when the ball opens: nothing to change then.
  if (enable == LoginItems::bundlePathEnabledInLoginItems()) return;
  // On failure the box is reset to the real state. That setChecked fires toggled again, but the
  // equality check above returns early, so no loop follows.
  if (auto changed = LoginItems::enableBundlePathInLoginItems(enable); !changed) {
    HVLogWithPrefix(LogCategory::Error, "Launch at login could not be changed: %s",
                    qPrintable(changed.error().text));
    mLaunchAtLogin->setChecked(LoginItems::bundlePathEnabledInLoginItems());
  }
}

// Stores, synchronizes, tells the controller, then refreshes the box: an unchecked box with no
// tray becomes disabled.
void MoreBall::useStatusMenuChanged(bool use) {
  mDefaults.setBool(use, OvlUDUseStatusMenuLauncherKey);
  mDefaults.synchronize();
  mParent.menuBarSettingChanged();
  updateStatusMenuChoice();
}

// With no tray, the box stays enabled only while checked, so it can be unchecked but not checked.
// Example: no tray and checked gives enabled; after unticking, useStatusMenuChanged calls this
// again and the box becomes disabled.
void MoreBall::updateStatusMenuChoice() {
  const bool tray = mHooks.trayAvailable();
  mNoTrayNote->setVisible(!tray);
  mUseStatusMenu->setEnabled(tray || mUseStatusMenu->isChecked());
  mUseStatusMenu->setAccessibleDescription(tray ? QString() : mNoTrayNote->text());
}

// The ball hides while the hook's window is up. If an account was chosen, closeMoreBall finds the
// window hidden and takes the plain hide path. Otherwise the ball comes back with its e-mail
// refreshed. Only reachable through the button that the hook's presence shows.
void MoreBall::manageDefaultHostingAccount() {
  hideIfShowing();
  if (mHooks.changeDefaultHostingAccount()) {
    closeMoreBall();
    return;
  }
  unhide();
  if (mHooks.defaultEmailAddress) {
    setLoginName(mHooks.defaultEmailAddress());
  }
}

// Registers with the controller first, then stores the flags in the recorder's own form and the
// code, synchronizing at once.
void MoreBall::keyComboDidChange(ShortcutRecorder::KeyCombo combo) {
  mParent.registerHotKey({KeyTranslation::cocoaToCarbonFlags(combo.flags), combo.code});
  mDefaults.setInteger(combo.flags, OvlUDHotkeyCaptureFlagsKey);
  mDefaults.setInteger(combo.code, OvlUDHotkeyCaptureCodeKey);
  mDefaults.synchronize();
}

// When recording ends, the recorder's combination is registered and stored again, whether it
// changed or not, which re-registers the hot key unregistered when recording began.
void MoreBall::recordingStateDidChange(bool recording) {
  if (recording) {
    mParent.unregisterHotKey();   // so the old keys reach the recorder
  } else {
    keyComboDidChange(mShortcutRecorder->keyCombo());
  }
}

// The credits panel is built once, on first use, then reused. Its 320 by 180 frame is centred on
// the ball by subtracting half its size. Example: a ball centre of (720, 450) gives the origin
// (560, 360).
void MoreBall::showCredits() {
  if (!mCreditsPanel) {
    mCreditsPanel = std::make_unique<BorderlessWindow>(QRectF(0, 0, 320, 180), QStringLiteral("Credits"));
    mCreditsPanel->makeTransparent(BorderlessWindow::Transparency::Opaque);
    mCreditsPanel->setLevel(BorderlessWindow::Level::Status);
    auto *box = new QVBoxLayout(mCreditsPanel.get());
    auto *credits = label(
        veskText("Vesk\n\nMade with Qt, FFmpeg, libcurl, libplist and libxml2.\n\nClick to close."),
        mCreditsPanel.get());
    credits->setAlignment(Qt::AlignCenter);
    box->addWidget(credits);
    // Escape hides the panel through this shortcut; clicks are caught in eventFilter.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), mCreditsPanel.get());
    connect(close, &QShortcut::activated, mCreditsPanel.get(), &QWidget::hide);
    mCreditsPanel->installEventFilter(this);
  }
  const QRectF ball = mWindow->frame();
  mCreditsPanel->setFrameOrigin(QPointF(ball.center().x() - 160, ball.center().y() - 90));
  mCreditsPanel->show();
  mCreditsPanel->raise();
  mCreditsPanel->activateWindow();
}

}  // namespace vesk
