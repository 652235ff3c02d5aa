// The launcher's two forms beside the docked sun: the start-up splash and the status-bar icon with
// its menu.
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QSystemTrayIcon>
#include <QVariantAnimation>

#include "core/Localization.h"
#include "launcher/LauncherProtocol.h"
#include "launcher/SplashView.h"
#include "launcher/SunLauncher.h"
#include "launcher/UploadStatusView.h"
#include "log/HVLog.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/NamedImage.h"

namespace vesk {

namespace {

QRectF interpolate(const QRectF &a, const QRectF &b, double t) {
  return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
                a.height() + (b.height() - a.height()) * t);
}
}  // namespace

// Each action only forwards to the parent. The update item is left out when asked, and
// `mUpdateMenuItem` then stays null.
void SunLauncher::createStatusMenu() {
  mStatusMenu = std::make_unique<QMenu>();
  mStatusMenu->setObjectName(QStringLiteral("StatusMenu"));
  mStatusMenu->setTitle(QStringLiteral("Vesk"));
  mStatusMenu->addAction(veskText("Capture"), [this] { mParent.selectionShouldShow(); });
  mStatusMenu->addAction(veskText("History"), [this] { mParent.binShouldShow(); });
  mStatusMenu->addAction(veskText("More..."), [this] { mParent.moreballShouldShow(); });
  if (mHideUpdateMenuItem == HideUpdateMenuItem::No) {
    mUpdateMenuItem = mStatusMenu->addAction(veskText("Check for Updates..."),
                                             [this] { mParent.userCheckForUpdate(); });
  }
  mStatusMenu->addSeparator();
  mStatusMenu->addAction(veskText("Quit Vesk"), [] { QApplication::quit(); });
  // While the menu is open the upload window shows; it lingers a little after.
  connect(mStatusMenu.get(), &QMenu::aboutToShow, this, [this] { showProgressWindow(true); });
  connect(mStatusMenu.get(), &QMenu::aboutToHide, this,
          [this] { mUploadStatusView->setLingering(UploadStatusModel::kLingerHover); });
}

void SunLauncher::useStatusBarLauncher(bool use) {
  if (!use) {
    // The sun chosen: an icon kept for a tray's return goes as well.
    mStatusItem.reset();
    standInWithTheSun();
    return;
  }
  // Already in the status form: nothing to redo.
  if (mUseStatusMenu) return;
  if (!mEnv.trayAvailable()) {
    // Without a system tray the icon would be nowhere: the sun stays.
    HVLogWithPrefix(LogCategory::Error, "No system tray on this desktop; the launcher stays a sun");
    return;
  }
  // An icon kept while the tray was gone is docked again by the toolkit itself.
  if (!mStatusItem) {
    mStatusItem = std::make_unique<QSystemTrayIcon>();
    mStatusItem->setIcon(QIcon(QPixmap::fromImage(NamedImage::load(QStringLiteral("StatusMenuTitle"), 2.0))));
    mStatusItem->setToolTip(
        veskText("little yellow sun\nlets me capture my screen quick\nand share everywhere"));
    // The icon shares `mStatusMenu`, so `createStatusMenu` must have run before this.
    mStatusItem->setContextMenu(mStatusMenu.get());
    // A left click opens the same menu as a right click.
    connect(mStatusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        HVLogWithPrefix(LogCategory::UI, "SunLauncher: click on the status item");
        mStatusMenu->popup(QCursor::pos());
      }
    });
    mStatusItem->show();
  }
  // `hide()` is called with `mUseStatusMenu` false so that it hides the sun window. `mHidden` is
  // then restored, so a capture that is running stays recorded and hiding the sun for the tray is
  // not taken for a capture hide.
  const bool hiddenForCapture = mHidden;
  mUseStatusMenu = false;   // hide() acts on the sun form only
  hide();
  mHidden = hiddenForCapture;
  mUseStatusMenu = true;
}

// Does nothing in the sun form. Otherwise it switches back to the sun, but leaves the window
// hidden during a capture.
void SunLauncher::standInWithTheSun() {
  if (!mUseStatusMenu) return;
  mUseStatusMenu = false;
  // Not in the middle of a capture: the capture's end shows it.
  if (!mHidden) show();
}

// `mSplashRectStart` and `mSplashRectEnd` must already be set. The steps run in sequence: 0.5 s
// fade-in while moving from the start to the end rectangle, 1 s logo fade-in, 3 s pause, 10 ms
// logo hide, then 1 s shrink into the sun, about 5.5 s in all.
void SunLauncher::animateSplashIn() {
  mSplashWindow = std::make_unique<BorderlessWindow>(mSplashRectStart, QStringLiteral("SplashWindow"));
  mSplashWindow->makeTransparent(BorderlessWindow::Transparency::Transparent);
  mSplashWindow->setLevel(BorderlessWindow::Level::Floating);
  mSplashWindow->setWindowOpacity(0);
  mSplashView = new SplashView(mSplashWindow.get());
  mSplashView->resize(mSplashWindow->size());
  mSplashWindow->show();

  mSplashAnimations = std::make_unique<QSequentialAnimationGroup>();
  // Each step is created without a parent; `addAnimation` below hands ownership to the group.
  auto *fadeInAndShrink = new QVariantAnimation;
  fadeInAndShrink->setDuration(500);
  fadeInAndShrink->setEasingCurve(QEasingCurve::InQuad);
  fadeInAndShrink->setStartValue(0.0);
  fadeInAndShrink->setEndValue(1.0);
  connect(fadeInAndShrink, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    const double t = value.toDouble();
    mSplashWindow->setWindowOpacity(t);
    mSplashWindow->setFrame(interpolate(mSplashRectStart, mSplashRectEnd, t));
    mSplashView->resize(mSplashWindow->size());
  });
  auto *fadeTextIn = new QVariantAnimation;
  fadeTextIn->setDuration(1000);
  fadeTextIn->setEasingCurve(QEasingCurve::InQuad);
  fadeTextIn->setStartValue(0.0);
  fadeTextIn->setEndValue(1.0);
  connect(fadeTextIn, &QVariantAnimation::valueChanged, this,
          [this](const QVariant &value) { mSplashView->setLogoOpacity(value.toDouble()); });
  auto *pause = new QPauseAnimation(3000);
  auto *hideText = new QVariantAnimation;
  hideText->setDuration(10);
  hideText->setStartValue(1.0);
  hideText->setEndValue(0.0);
  connect(hideText, &QVariantAnimation::valueChanged, this,
          [this](const QVariant &value) { mSplashView->setLogoOpacity(value.toDouble()); });
  mFinalAnim = new QVariantAnimation;
  mFinalAnim->setDuration(1000);
  mFinalAnim->setStartValue(0.0);
  mFinalAnim->setEndValue(1.0);
  connect(mFinalAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    const double t = value.toDouble();
    // The splash shrinks into the sun; most of the way there, the sun takes over.
    int xOrientation = 0, yOrientation = 0;
    const QPointF anchor = getLauncherScreenPos(xOrientation, yOrientation);
    // A 20×20 target offset 20 points into the screen from the sun's centre. For example, anchor
    // (100, 50) with orientations −1 and 1 gives (80, 70, 20, 20). It is recomputed every frame,
    // so the target follows the sun if it moves.
    const QRectF end(anchor.x() + 20 * xOrientation, anchor.y() + 20 * yOrientation, 20, 20);
    mSplashWindow->setWindowOpacity(1 - t);
    mSplashWindow->setFrame(interpolate(mSplashRectEnd, end, t));
    mSplashView->resize(mSplashWindow->size());
    // Past 70 % the sun takes over; `mSplashHasFinished` keeps later frames from repeating this.
    // The stop is deferred by a zero-length timer rather than made from inside the group's own
    // value handler.
    if (t > 0.7 && !mSplashHasFinished) {
      showSunAtStartup();
      mSplashWindow->hide();
      QTimer::singleShot(0, this, [this] { mSplashAnimations->stop(); });
    }
  });
  for (QAbstractAnimation *step : std::initializer_list<QAbstractAnimation *>{fadeInAndShrink, fadeTextIn, pause,
                                                                              hideText, mFinalAnim}) {
    mSplashAnimations->addAnimation(step);
  }
  mSplashAnimations->start();
}

// Runs once: repeated calls return at the top. When the controller has hidden the launcher for a
// capture, the window stays hidden but the splash still counts as finished. The timer is set to
// the slow rate and the parent is told.
void SunLauncher::showSunAtStartup() {
  if (mSplashHasFinished) {
    return;
  }
  mSplashHasFinished = true;
  if (!mHidden) {
    mSunWindow->show();
    mSunWindow->raise();
  }
  makeTimerFast(false);
  mParent.splashHasFinished();
}

}  // namespace vesk
