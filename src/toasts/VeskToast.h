#pragma once

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>
#include <QTimer>
#include <functional>

#include "toasts/VeskToastAutoHide.h"
#include "toasts/VeskToastWindow.h"

namespace vesk {

class VeskToastAnchor;

// One toast: the program's own notification panel beside the launcher (title, description, an
// optional link, the auto-hide check box), which fades in and, when the user lets it, out again by
// itself; and, as class operations, the program's plain alerts. At most one toast is current
// (VeskToastManager). The toast belongs to its window, which is deleted once it has closed (or
// when the application quits). GUI thread.
class VeskToast : public QObject {
  Q_OBJECT
 public:
  enum class AutoHideControl { Hidden, Shown };

  // Creates a toast, places it beside the launcher (at the primary screen's bottom-right corner
  // while there is none), shows it and makes it current. The link shows only when both its text and
  // its target are given; the target is a web link (http or https) or a local file's path.
  static QPointer<VeskToast> displayToastWithTitle(const QString &title, const QString &description,
                                                   const QString &linkText, const QString &linkTarget,
                                                   AutoHideControl autoHideControl,
                                                   const VeskToastAnchor *launcher);
  // A modal critical alert with "OK", the title as its message and the message as its details;
  // nothing when either is empty. False when nothing was shown.
  static bool showAlertMessage(const QString &message, const QString &title);

  // Dresses the window of every toast that shows the auto-hide box (the marketing strip); set at
  // start-up by the part of the program that owns the marketing messages, empty for none.
  using WindowDecorator = std::function<void(VeskToastWindow &)>;
  static void setAutoHideToastDecorator(WindowDecorator decorator);

  // Made with `new`: the toast is owned by the window it makes.
  VeskToast(const QString &title, const QString &description, const QString &linkText,
            const QString &linkTarget);

  VeskToastWindow &toastWindow() { return *mWindow; }
  bool showAutoHideControl() const;
  void setShowAutoHideControl(AutoHideControl control);
  // The "AutoHideToasts" default.
  bool autoHide() const;
  void setAutoHide(bool autoHide);
  QString actionTarget() const { return mActionTarget; }
  VeskToastAutoHide::AnimationState animationState() const { return mState.animationState(); }

  // Shows the window, fading in from transparent.
  void showWindow();
  // Opens the link's target (web links and local files only), then dismisses the toast.
  void actionTextWasClicked();
  // Fades out quickly and closes; a dismissed toast does not come back.
  void dismiss();
  // Closes the window at once, without fading.
  void closeNow();

 Q_SIGNALS:
  void closed();

 private:
  void perform(const VeskToastAutoHide::Actions &actions);
  void fadeTo(qreal opacity, int durationMs);
  void marketingURLWasClicked();

  VeskToastWindow *mWindow;   // owns this toast
  VeskToastAutoHide mState;
  QString mActionTarget;
  QTimer mTimeout;
  QPropertyAnimation mFade;
  bool mClosed = false;
};

}  // namespace vesk
