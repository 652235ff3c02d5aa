#include "launcher/SunLauncher.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QScreen>
#include <QSystemTrayIcon>
#include <cmath>

#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "log/HVLog.h"
#include "platform/PropertyList.h"
#include "platform/ScreenGeometry.h"
#include "platform/UserDefaults.h"
#include "platform/VisibleFrames.h"
#include "launcher/LauncherProtocol.h"
#include "launcher/LauncherResources.h"
#include "launcher/SunView.h"
#include "launcher/UploadStatusView.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/NamedImage.h"
#include "widgets/ScreenClearance.h"

namespace vesk {

namespace {

bool gSkipSplashScreen = false;

std::vector<ScreenFrame> liveScreens() {
  const std::vector<QScreen *> screens = ScreenHelper::orderedScreens();
  const std::vector<QRectF> visible = VisibleFrames::visibleFramesOfScreens(screens);
  std::vector<ScreenFrame> frames;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    frames.push_back({ScreenGeometry::frameOfScreen(screens[i]), visible[i], 0});
  }
  return frames;
}

bool askStopUpload() {
  QMessageBox box(QMessageBox::Warning, localizedString("Stop Upload", "Vesk"), localizedString("Stop Upload", "Vesk"));
  box.setInformativeText(localizedString("You can restart an upload from the History window", "Vesk"));
  QPushButton *stop = box.addButton(localizedString("Stop upload", "Vesk"), QMessageBox::AcceptRole);
  box.addButton(localizedString("Continue upload", "Vesk"), QMessageBox::RejectRole);
  box.setDefaultButton(stop);
  box.exec();
  return box.clickedButton() == static_cast<QAbstractButton *>(stop);
}

void tellStopRefused(const QString &reason) {
  QMessageBox box(QMessageBox::Information, localizedString("Upload Not Stopped", "Vesk"),
                  localizedString("Upload Not Stopped", "Vesk"), QMessageBox::Ok);
  box.setInformativeText(reason);
  box.exec();
}

qint64 uploadIdOf(const CaptureInfo::Ptr &capture) {
  return capture ? capture->uploadId().value_or(-1) : -1;
}

}  // namespace

void SunLauncher::setSkipSplashScreen(bool skip) { gSkipSplashScreen = skip; }

SunLauncher::SunLauncher(LauncherProtocol &parent, UserDefaults &defaults, HideUpdateMenuItem hideUpdateMenuItem,
                         Environment environment)
    : mParent(parent), mDefaults(defaults), mEnv(std::move(environment)), mHideUpdateMenuItem(hideUpdateMenuItem) {
  LauncherResources::ensureLoaded();
  if (!mEnv.screens) mEnv.screens = liveScreens;
  if (!mEnv.pointer) mEnv.pointer = [] { return ScreenGeometry::qtToYUp(QPointF(QCursor::pos())); };
  if (!mEnv.confirmStopUpload) mEnv.confirmStopUpload = askStopUpload;
  if (!mEnv.stopRefused) mEnv.stopRefused = tellStopRefused;
  if (!mEnv.trayAvailable) mEnv.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  gSkipSplashScreen = mDefaults.boolForKey(OvlUDSkipSplashScreen);

  mUploadStatusView = std::make_unique<UploadStatusView>(mEnv.clock, mEnv.pointer);
  mUploadStatusView->setCancelTarget([this] { cancelUploads(); });
  createStatusMenu();

  loadConfigData();
  createSunWindow();

  // The splash: 100 points larger than the sun body, centred on the main screen.
  const std::vector<ScreenFrame> frames = screens();
  const QRectF main = frames.empty() ? QRectF(0, 0, 1280, 800) : frames.front().frame;
  const QImage body = NamedImage::load(QStringLiteral("SunBody"));
  const QSizeF bodySize = body.isNull() ? QSizeF(80, 80) : QSizeF(body.size()) / body.devicePixelRatio();
  const QSizeF splashSize = bodySize + QSizeF(100, 100);
  mSplashRectEnd = QRectF(main.center().x() - splashSize.width() / 2, main.center().y() - splashSize.height() / 2,
                          splashSize.width(), splashSize.height());
  mSplashRectStart = mSplashRectEnd.adjusted(-100, -100, 100, 100);

  mRefreshTimer.setTimerType(Qt::PreciseTimer);
  connect(&mRefreshTimer, &QTimer::timeout, this, &SunLauncher::refreshTimer);
  if (!mDefaults.boolForKey(OvlUDUseStatusMenuLauncherKey)) {
    makeTimerFast(true);
  }

  // Screens come and go; the defaults decide the launcher's form.
  const auto watchScreen = [this](QScreen *screen) {
    connect(screen, &QScreen::geometryChanged, this, &SunLauncher::screenChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &SunLauncher::screenChanged);
  };
  for (QScreen *screen : QGuiApplication::screens()) watchScreen(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen *screen) {
    watchScreen(screen);
    screenChanged();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { QTimer::singleShot(0, this, &SunLauncher::screenChanged); });
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &SunLauncher::screenChanged);
  connect(&mDefaults, &UserDefaults::didChange, this, &SunLauncher::determineWhichLauncherToUse);

  setInitialSunLocation();
  determineWhichLauncherToUse();

  if (mUseStatusMenu) {
    mSplashHasFinished = true;
    mParent.splashHasFinished();
  } else if (gSkipSplashScreen) {
    showSunAtStartup();
  } else {
    animateSplashIn();
  }
}

SunLauncher::~SunLauncher() {
  mRefreshTimer.stop();
  disconnect(&mDefaults, nullptr, this, nullptr);
}

void SunLauncher::loadConfigData() { mConfig = SunLauncherConfig::Configuration::load(); }

void SunLauncher::createSunWindow() {
  mSunWindow = std::make_unique<BorderlessWindow>(QRectF(0, 0, kSunWindowSize, kSunWindowSize),
                                                  QStringLiteral("SunLauncher"));
  mSunWindow->makeTransparent(BorderlessWindow::Transparency::Transparent);
  mSunWindow->setLevel(BorderlessWindow::Level::Floating);
  mSunView = new SunView(*this, mSunWindow.get());
  mSunView->setGeometry(0, 0, int(kSunWindowSize), int(kSunWindowSize));
  // Provisionally in the main screen's top-right corner, under its top bar.
  const std::vector<ScreenFrame> frames = screens();
  if (!frames.empty()) {
    const QRectF v = frames.front().visibleFrame.isEmpty() ? frames.front().frame : frames.front().visibleFrame;
    mSunWindow->setFrameOrigin(QPointF(v.x() + v.width() - kSunWindowSize, v.y() + v.height() - kSunWindowSize));
  }
}

void SunLauncher::makeTimerFast(bool fast) {
  // Hidden while a capture runs, the sun has nothing to draw and no pointer to watch: its beat
  // waits for show() rather than waking the program each second under the region selector.
  if (mHidden) {
    mRefreshTimer.stop();
    return;
  }
  // The slow beat is allowed to drift so the system can bundle it with other wake-ups.
  mRefreshTimer.setTimerType(fast ? Qt::PreciseTimer : Qt::VeryCoarseTimer);
  mRefreshTimer.start(fast ? kFastIntervalMs : kSlowIntervalMs);
}

void SunLauncher::disableLauncherTimer(bool disable) {
  if (disable) {
    mRefreshTimer.stop();
  } else if (!mRefreshTimer.isActive()) {
    makeTimerFast(false);
  }
}

void SunLauncher::hide() {
  // Kept in the status-bar form too, so a sun that stands in for a tray that went stays out of a
  // capture.
  mHidden = true;
  if (mUseStatusMenu) {
    return;
  }
  // A capture in the first seconds must not freeze the splash into its pixels: the splash ends
  // here, and the sun waits for show().
  if (!mSplashHasFinished && mSplashAnimations) {
    mSplashAnimations->stop();
    if (mSplashWindow) mSplashWindow->hide();
    showSunAtStartup();
  }
  // Off the screen before it hides where a compositing manager would fade it out in place.
  ScreenClearance::stepAside(*mSunWindow, [launcher = QPointer<SunLauncher>(this)] {
    if (!launcher) return;
    launcher->mSunWindow->hide();
    // Shown again meanwhile: it comes back to its place.
    if (!launcher->mHidden) launcher->show();
  });
  makeTimerFast(false);
}

void SunLauncher::show() {
  mHidden = false;
  if (mUseStatusMenu) {
    return;
  }
  // Before the splash has ended, the splash brings the sun in itself.
  if (!mSplashHasFinished) {
    return;
  }
  mSunWindow->show();
  mSunWindow->raise();
  if (!mRefreshTimer.isActive()) makeTimerFast(false);
}

void SunLauncher::setOrigin(QPointF origin) {
  mOriginX = origin.x();
  mOriginY = origin.y();
}

QRectF SunLauncher::sunFrame() const { return mSunWindow->frame(); }

QPointF SunLauncher::getLauncherScreenPos(int &xOrientation, int &yOrientation) const {
  const QRectF frame = mSunWindow->frame();
  xOrientation = mXDir;
  yOrientation = -mYDir;
  return QPointF(frame.x() + frame.width() - mOriginX, frame.y() + frame.height() - mOriginY);
}

std::optional<LauncherScreenPosition> SunLauncher::getLauncherScreenPos() const {
  LauncherScreenPosition position;
  position.position = launcherAnchor(position.xOrientation, position.yOrientation);
  if (!mUseStatusMenu) position.frame = sunFrame();
  return position;
}

QPointF SunLauncher::launcherAnchor(int &xOrientation, int &yOrientation) const {
  if (mUseStatusMenu) {
    xOrientation = 0;
    yOrientation = -1;
    return SunLauncherPlacement::statusBarAnchor(screens());
  }
  return getLauncherScreenPos(xOrientation, yOrientation);
}

QPointF SunLauncher::screenLocationForProgress() const {
  int xOrientation = 0, yOrientation = 0;
  const QPointF anchor = launcherAnchor(xOrientation, yOrientation);
  return SunLauncherPlacement::screenLocationForProgress(anchor, xOrientation, yOrientation);
}

void SunLauncher::refreshTimer() {
  ++mRefreshTicks;
  mTickPointer = mEnv.pointer();
  mSunView->updateIfNecessary();
  // Back to the slow beat once nothing moves. An upload's sweep moves on every frame and keeps
  // the slow beat, so after a click the sun gets a fixed number of frames to open or close.
  if (mSettleFramesLeft > 0) {
    --mSettleFramesLeft;
  }
  const bool settled =
      mSettleFramesLeft == 0 && (mSunView->animation().totalChange() == 0 || mSunView->progress() != 0);
  if (isTimerFast() && mSplashHasFinished && settled && !mSunView->isMouseInside() && !mSunView->isMoving()) {
    makeTimerFast(false);
  }

  // The upload window opens when the pointer comes near the launcher, once it has been away.
  int xOrientation = 0, yOrientation = 0;
  const QPointF anchor = launcherAnchor(xOrientation, yOrientation);
  const QPointF pointer = *mTickPointer;
  mTickPointer.reset();
  const double dx = std::trunc(pointer.x() - anchor.x());
  const double dy = std::trunc(pointer.y() - anchor.y());
  const double distance = std::sqrt(dx * dx + dy * dy);
  if (distance < 70 && mAllowProgressHover) {
    showProgressWindow(true);
    mUploadStatusView->setLingering(UploadStatusModel::kLingerHover);
  } else if (distance > 140) {
    mAllowProgressHover = true;
  }
}

void SunLauncher::handleClick(const QString &stateName) {
  HVLogWithPrefix(LogCategory::UI, "SunLauncher: click on \"%s\"", qPrintable(stateName));
  mAllowProgressHover = false;
  showProgressWindow(false);
  if (stateName == QLatin1String("near 22")) {
    mClicks = 0;
    mParent.selectionShouldShow();
  } else if (stateName == QLatin1String("near 45")) {
    mClicks = 0;
    mParent.binShouldShow();
  } else if (stateName == QLatin1String("near 67")) {
    mClicks = 0;
    mParent.moreballShouldShow();
  } else {
    mClicks = (mClicks + 1) % 2;
  }
  // The sun opens or closes at full frame rate, whether the pointer is on it or not.
  if (!mUseStatusMenu && mSplashHasFinished) {
    mSettleFramesLeft = kSettleFrames;
    makeTimerFast(true);
  }
  mSunView->update();
}

void SunLauncher::cancelUploads() {
  mAllowProgressHover = false;
  showProgressWindow(false);
  if (!mEnv.confirmStopUpload()) return;
  if (const std::optional<QString> refused = mCancelUploads ? mCancelUploads() : std::nullopt) {
    mEnv.stopRefused(*refused);
    return;
  }
  mUploadStatusView->allUploadsCancelled();
}

void SunLauncher::showProgress(int percent) {
  mCurrentProgress = percent == 100 ? 0 : percent;
  mSunView->setProgress(mCurrentProgress);
}

void SunLauncher::registerUploadProgress(const CaptureInfo::Ptr &capture, const QString &destinationName) {
  mUploadStatusView->registerUploadProgress(uploadIdOf(capture), destinationName);
  if (capture && mUploadTakingTheKeys.lock() == capture) {
    mUploadTakingTheKeys.reset();
    mUploadStatusView->takeTheKeys();
  }
}

void SunLauncher::uploadWindowTakesTheKeysFor(const CaptureInfo::Ptr &capture) {
  if (mUploadStatusView->model().uploadsInProgress()) {
    // The share waits for another upload: the window of that one, which also stops it, takes the
    // keys now rather than once the keys have gone back to other work.
    mUploadTakingTheKeys.reset();
    showProgressWindow(true);
    mUploadStatusView->setLingering(UploadStatusModel::kLingerHover);
    mUploadStatusView->takeTheKeys();
    return;
  }
  mUploadTakingTheKeys = capture;
}

void SunLauncher::showUploadProgress(qint64 bytes, qint64 total, const CaptureInfo::Ptr &capture) {
  mUploadStatusView->setLocation(screenLocationForProgress());
  mUploadStatusView->updateProgressFor(uploadIdOf(capture), bytes, total);
}

void SunLauncher::showUploadProgressMessage(const QString &message, const CaptureInfo::Ptr &) {
  mUploadStatusView->setLocation(screenLocationForProgress());
  mUploadStatusView->displayMessage(message);
}

void SunLauncher::unRegisterUploadProgress(const CaptureInfo::Ptr &capture) {
  if (capture && mUploadTakingTheKeys.lock() == capture) mUploadTakingTheKeys.reset();
  mUploadStatusView->unRegisterUploadProgress(uploadIdOf(capture));
}

void SunLauncher::showProgressWindow(bool show) {
  if (show) {
    mUploadStatusView->setLocation(screenLocationForProgress());
  }
  mUploadStatusView->showProgressWindow(show);
}

void SunLauncher::determineAcceptableAreas() {
  SunLauncherPlacement::determineAcceptableAreas(mAreas, screens());
}

std::optional<ValidArea::Placement> SunLauncher::sunPlaceForMouse(QPointF point) const {
  return SunLauncherPlacement::sunPlaceForMouse(mAreas, point);
}

void SunLauncher::setInitialSunLocation() {
  determineAcceptableAreas();
  const std::vector<ScreenFrame> frames = screens();
  std::optional<SunLocation> location = SunLocation::fromDictionary(mDefaults.objectForKey(OvlUDSunLocationKey));
  if (location) {
    const std::optional<QPointF> point = SunLauncherPlacement::findScreenLocation(*location, frames);
    const auto placement = point ? sunPlaceForMouse(*point) : std::nullopt;
    if (!placement || placement->weight <= 50) {
      location.reset();
    }
  }
  restoreScreenLocation(location.value_or(SunLocation::determineGoodScreenLocation()));
  mSunView->sunPositionHasBeenSet();
  mSunView->update();
}

void SunLauncher::restoreScreenLocation(const SunLocation &location) {
  const std::optional<QPointF> point = SunLauncherPlacement::findScreenLocation(location, screens());
  const auto placement = point ? sunPlaceForMouse(*point) : std::nullopt;
  if (!placement) {
    return;
  }
  setXDir(placement->newXDir);
  setYDir(placement->newYDir);
  setOrigin(placement->newOrigin);
  mSunWindow->setFrameOrigin(placement->destSpot);
}

void SunLauncher::saveSunLocation() {
  int xOrientation = 0, yOrientation = 0;
  const QPointF centre = getLauncherScreenPos(xOrientation, yOrientation);
  const auto location = SunLauncherPlacement::locationForSun(centre, mXDir, mYDir, screens());
  if (!location) {
    return;   // the sun is on no screen: keep what is stored
  }
  mDefaults.setObject(location->toDictionary(), OvlUDSunLocationKey);
  mDefaults.synchronize();
}

void SunLauncher::prepareForMoving() { determineAcceptableAreas(); }

void SunLauncher::finishMoving() {
  saveSunLocation();
  mSunView->sunPositionHasBeenSet();
  mUploadStatusView->setLocation(screenLocationForProgress());
}

void SunLauncher::screenChanged() {
  if (mSunView->isMoving()) {
    return;   // the drag's end places the sun
  }
  setInitialSunLocation();
}

void SunLauncher::trayAvailabilityChanged() {
  if (mUseStatusMenu && !mEnv.trayAvailable()) {
    HVLogWithPrefix(LogCategory::UI, "The system tray went: the sun stands in until one comes");
    // The icon is kept: the toolkit docks it again in the tray that comes. One made anew then
    // would be docked twice, once by us and once by the toolkit's own following of the tray, and
    // a click between the two would be lost.
    standInWithTheSun();
    return;
  }
  determineWhichLauncherToUse();
}

void SunLauncher::determineWhichLauncherToUse() {
  const QVariant value = mDefaults.objectForKey(OvlUDUseStatusMenuLauncherKey);
  if (value.typeId() != QMetaType::Bool && !PropertyList::isNumber(value)) {
    return;   // not a number: ignored
  }
  // Called even when the form already matches: a sun standing in for a tray that went keeps an
  // icon, which choosing the sun must drop.
  useStatusBarLauncher(UserDefaults::boolFromValue(value));
}

}  // namespace vesk
