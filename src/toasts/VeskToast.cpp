/*
 * Drives one notification toast. VeskToast draws nothing itself: it wires its VeskToastWindow's
 * signals into a VeskToastAutoHide state machine and carries out the returned actions with a
 * single-shot timer and an opacity animation. displayToastWithTitle builds, decorates and places a
 * toast and hands it to VeskToastManager. closeNow is the single exit; afterwards the window steps
 * aside, closes and deletes itself along with the toast it owns.
 */
#include "toasts/VeskToast.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "log/HVLog.h"
#include "platform/UserDefaults.h"
#include "toasts/VeskToastAnchor.h"
#include "toasts/VeskToastLink.h"
#include "toasts/VeskToastManager.h"
#include "toasts/VeskToastPlacement.h"
#include "toasts/VeskToastWindow.h"
#include "widgets/DesktopLinks.h"
#include "widgets/ScreenClearance.h"

namespace vesk {

namespace {

// The fade-in of a new toast, as the platform's default animation.
constexpr int kFadeInMs = 250;

// A function-local static, so it exists before any toast is made; an empty std::function means no
// decoration.
VeskToast::WindowDecorator &autoHideToastDecorator() {
  static VeskToast::WindowDecorator decorator;
  return decorator;
}

// Carries out a VeskToastLink decision: web links and files open through DesktopLinks, while a
// refusal is only logged.
void open(const VeskToastLink::Decision &decision) {
  if (const auto *web = std::get_if<VeskToastLink::OpenUrl>(&decision)) {
    DesktopLinks::openWebPage(web->url);
  } else if (const auto *file = std::get_if<VeskToastLink::OpenFile>(&decision)) {
    DesktopLinks::openFile(file->path);
  } else {
    HVLogWithPrefix(LogCategory::UI, "Toast link not opened: %s",
                    qPrintable(std::get<VeskToastLink::Refuse>(decision).reason));
  }
}

}  // namespace

QPointer<VeskToast> VeskToast::displayToastWithTitle(const QString &title, const QString &description,
                                                     const QString &linkText, const QString &linkTarget,
                                                     AutoHideControl autoHideControl,
                                                     const VeskToastAnchor *launcher) {
  auto *toast = new VeskToast(title, description, linkText, linkTarget);
  toast->setShowAutoHideControl(autoHideControl);
  VeskToastWindow &window = toast->toastWindow();
  // Decoration comes before placement, so the frame is computed from the size of the decorated
  // window.
  if (autoHideControl == AutoHideControl::Shown && autoHideToastDecorator()) {
    autoHideToastDecorator()(window);
  }
  const std::optional<LauncherScreenPosition> position =
      launcher ? launcher->getLauncherScreenPos() : std::nullopt;
  const std::vector<ScreenFrame> screens = ScreenHelper::currentScreenFrames();
  window.setFrame(VeskToastPlacement::toastFrame(QSizeF(window.size()), position, screens));
  // The returned QPointer turns null once the window has deleted the toast.
  const QPointer<VeskToast> result(toast);
  VeskToastManager::sharedManager().setCurrentToast(toast);
  return result;
}

void VeskToast::setAutoHideToastDecorator(WindowDecorator decorator) {
  autoHideToastDecorator() = std::move(decorator);
}

bool VeskToast::showAlertMessage(const QString &message, const QString &title) {
  if (message.isEmpty() || title.isEmpty()) {
    return false;
  }
  // The title serves as both the window title and the main text; the message becomes the
  // informative text.
  QMessageBox alert(QMessageBox::Critical, title, title, QMessageBox::NoButton);
  alert.setObjectName(QStringLiteral("VeskToastAlert"));
  alert.setTextFormat(Qt::PlainText);
  // setTextFormat covers only the main text, so the informative label is looked up by its object
  // name and set to plain text too; when it is not found, that step is skipped.
  alert.setInformativeText(message);
  // Texts from a destination are shown as they stand, never read as markup.
  if (auto *details = alert.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
    details->setTextFormat(Qt::PlainText);
  }
  QPushButton *ok = alert.addButton(localizedString("OK", "Common"), QMessageBox::AcceptRole);
  ok->setAccessibleName(ok->text());
  alert.setDefaultButton(ok);
  alert.exec();
  return true;
}

// The state machine starts with the auto-hide control off; displayToastWithTitle sets it
// afterwards through setShowAutoHideControl.
VeskToast::VeskToast(const QString &title, const QString &description, const QString &linkText,
                     const QString &linkTarget)
    : mWindow(new VeskToastWindow()),
      mState(false, VeskToastManager::sharedManager().defaults().boolForKey(OvlUDAutoHideToasts)) {
  setParent(mWindow);
  mWindow->setTitle(title);
  mWindow->setDescription(description);
  // A link needs both text and target; when either is empty, the window shows no action text and
  // mActionTarget stays empty.
  if (!linkText.isEmpty() && !linkTarget.isEmpty()) {
    mWindow->setActionText(linkText);
    mActionTarget = linkTarget;
  }
  mWindow->setAutoHideChecked(autoHide());
  mTimeout.setSingleShot(true);
  mFade.setTargetObject(mWindow);
  mFade.setPropertyName("windowOpacity");
  connect(&mTimeout, &QTimer::timeout, this, [this] { perform(mState.timeoutExpired()); });
  connect(&mFade, &QPropertyAnimation::finished, this, [this] { perform(mState.animationEnded()); });
  connect(mWindow, &VeskToastWindow::okClicked, this, &VeskToast::dismiss);
  // The window manager's close ends the toast as OK does, without the fade; hidden alone, it would
  // stay current until the next toast.
  mWindow->setCloseHandler([this] { closeNow(); });
  connect(mWindow, &VeskToastWindow::actionTextWasClicked, this, &VeskToast::actionTextWasClicked);
  connect(mWindow, &VeskToastWindow::marketingURLWasClicked, this, &VeskToast::marketingURLWasClicked);
  connect(mWindow, &VeskToastWindow::autoHideToggled, this, &VeskToast::setAutoHide);
  connect(mWindow, &VeskToastWindow::pointerEntered, this, [this] { perform(mState.pointerEntered()); });
  connect(mWindow, &VeskToastWindow::pointerLeft, this, [this] { perform(mState.pointerLeft()); });
}

bool VeskToast::showAutoHideControl() const { return mWindow->showAutoHideControl(); }

void VeskToast::setShowAutoHideControl(AutoHideControl control) {
  const bool show = control == AutoHideControl::Shown;
  mWindow->setShowAutoHideControl(show);
  mState.setShowAutoHideControl(show);
}

bool VeskToast::autoHide() const {
  return VeskToastManager::sharedManager().defaults().boolForKey(OvlUDAutoHideToasts);
}

void VeskToast::setAutoHide(bool autoHide) {
  UserDefaults &defaults = VeskToastManager::sharedManager().defaults();
  // The default is written and synchronised only when it changes. Turning auto-hide on starts no
  // fade by itself: once the 4-second wait is over, the fade begins when the pointer next leaves
  // the toast.
  if (defaults.boolForKey(OvlUDAutoHideToasts) != autoHide) {
    defaults.setBool(autoHide, OvlUDAutoHideToasts);
    defaults.synchronize();
  }
  mWindow->setAutoHideChecked(autoHide);
  perform(mState.setAutoHide(autoHide));
}

void VeskToast::showWindow() {
  if (mClosed) {
    return;
  }
  // Made transparent before it is shown, so the first frame does not appear at full opacity; the
  // state answers with a 250 ms fade-in.
  mWindow->setWindowOpacity(0.0);
  mWindow->show();
  perform(mState.start());
}

void VeskToast::actionTextWasClicked() {
  if (!mActionTarget.isEmpty()) {
    open(VeskToastLink::decide(mActionTarget));
  }
  // The toast is dismissed even when the target was refused.
  dismiss();
}

void VeskToast::marketingURLWasClicked() {
  if (const QString target = mWindow->marketingURL(); !target.isEmpty()) {
    // Marketing links accept only web addresses and leave the toast open.
    open(VeskToastLink::decideWebOnly(target));
  }
}

void VeskToast::dismiss() {
  // A window that was never shown has no fade to finish, so it closes at once.
  if (!mWindow->isVisible()) {
    closeNow();
    return;
  }
  perform(mState.dismiss());
}

void VeskToast::closeNow() {
  // mClosed makes closing happen once; the timer and the fade are stopped so neither feeds the
  // state machine afterwards.
  if (mClosed) {
    return;
  }
  mClosed = true;
  mTimeout.stop();
  mFade.stop();
  // Off the screen before it closes where a compositing manager would fade it out in place.
  ScreenClearance::stepAside(*mWindow, [window = QPointer<VeskToastWindow>(mWindow)] {
    // The window may already have been deleted when the step-aside finishes; then nothing is done.
    if (!window) return;
    window->close();
    window->deleteLater();  // and this toast with it
  });
  Q_EMIT closed();
}

void VeskToast::fadeTo(qreal opacity, int durationMs) {
  mFade.stop();
  // Starting from the current opacity lets a reversed fade continue smoothly: a toast fading out
  // at 0.4 rises back to 1.0 over 250 ms.
  mFade.setStartValue(mWindow->windowOpacity());
  mFade.setEndValue(opacity);
  mFade.setDuration(durationMs);
  mFade.start();
}

void VeskToast::perform(const VeskToastAutoHide::Actions &actions) {
  using Kind = VeskToastAutoHide::Action::Kind;
  // Actions run in the order given, so a dismissal's CancelTimeout stops the timer before its fade
  // starts. Seconds become milliseconds: 0.25 gives 250 and 4.0 gives 4000.
  for (const VeskToastAutoHide::Action &action : actions) {
    switch (action.kind) {
      case Kind::FadeIn:
        fadeTo(1.0, kFadeInMs);
        break;
      case Kind::FadeOut:
        fadeTo(0.0, int(action.seconds * 1000));
        break;
      case Kind::ScheduleTimeout:
        mTimeout.start(int(action.seconds * 1000));
        break;
      case Kind::CancelTimeout:
        mTimeout.stop();
        break;
      case Kind::Close:
        closeNow();
        break;
    }
  }
}

}  // namespace vesk
