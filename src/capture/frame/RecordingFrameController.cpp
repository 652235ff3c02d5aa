/*
 * Builds and drives the five windows that frame a recording. The constructor places them from
 * RecordingFrameGeometry, gives each its art or view, and wires two timers. The countdown timer
 * feeds RecordingCountdown ticks to the view and destroys the countdown window once the countdown
 * finishes. The film timer moves both strips together. closeWindows stops both timers before
 * hiding what is left.
 */
#include "capture/frame/RecordingFrameController.h"

#include "capture/StaticScreenCapture.h"
#include "capture/audio/PulseAudioSourceDirectory.h"
#include "capture/frame/VideoCountdownView.h"
#include "core/DebugSwitches.h"
#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/NamedImage.h"
#include "widgets/ScreenHelper.h"
#include "widgets/TiledImageView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>

// Q_INIT_RESOURCE has to be used outside any namespace, so it sits in a file-scope function; it
// registers the resource that holds the recording images.
static void initRecordingArt() { Q_INIT_RESOURCE(recording); }

namespace vesk {
namespace {

constexpr int kCountdownTickMs = 50;
constexpr int kFilmTickMs = 40;

// The timer is shared, so every copy of the returned clock reads the same start. Only differences
// between readings matter to RecordingCountdown.
RecordingCountdown::Clock steadyClock() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  return [timer] { return double(timer->nsecsElapsed()) / 1e9; };
}

// Listed in the order of RecordingFrameGeometry::Window, because the window loop indexes this
// array by the same counter.
const char *kWindowNames[] = {"RecordingFrameLeft", "RecordingFrameRight", "RecordingFrameBottom",
                              "RecordingFrameTop", "VideoCountdown"};

}  // namespace

// haveSoundInput is computed once, when this constructor runs. The MuteAudio default itself is
// read again at each tick, so a change during the countdown shows on the next number.
RecordingFrameController::RecordingFrameController(const QRectF &recordingRect, QObject *parent)
    : RecordingFrameController(
          recordingRect, steadyClock(),
          // Asked once, before the countdown shows: without a sound server the list is empty.
          [haveSoundInput = !PulseAudioSourceDirectory().sources().empty()] {
            return RecordingCountdown::shownMuteAudio(
                UserDefaults::standard().integerForKey(QLatin1String(OvlUDMuteAudio)), haveSoundInput);
          },
          parent) {}

RecordingFrameController::RecordingFrameController(const QRectF &recordingRect, RecordingCountdown::Clock clock,
                                                   RecordingCountdown::MuteAudioReader muteAudio, QObject *parent)
    : QObject(parent), mRecordingRect(recordingRect), mCountdown(std::move(clock), std::move(muteAudio)) {
  // A function-local static runs the resource registration once per process, however many
  // controllers are built.
  static const bool artReady = (initRecordingArt(), true);
  Q_UNUSED(artReady);
  using namespace RecordingFrameGeometry;
  const auto frames = windowFrames(recordingRect);
  // The desktop shows through only with a compositing manager; without one the strips and lines
  // are opaque black windows (the countdown window is always see-through).
  const bool composited = ScreenHelper::screensWithRectCanUseOpenGLAcceleration(recordingRect);
  for (int i = 0; i < kWindowCount; ++i) {
    auto window = std::make_unique<BorderlessWindow>(frames[i], QString::fromLatin1(kWindowNames[i]));
    window->setLevel(BorderlessWindow::Level::Status);
    window->makeTransparent(i == Countdown || composited ? BorderlessWindow::Transparency::Transparent
                                                         : BorderlessWindow::Transparency::Opaque);
    mWindows[i] = std::move(window);
  }
  // The first window's pixel ratio is used to load the art for all windows.
  const double ratio = mWindows[0]->devicePixelRatioF();
  const auto strip = [&](Window which, const char *image) {
    // Parented to its window, so the window owns the view; the controller keeps only a raw
    // pointer.
    auto *view = new TiledImageView(mWindows[which].get());
    view->setImage(NamedImage::load(QString::fromLatin1(image), ratio));
    view->setGeometry(0, 0, int(frames[which].width()), int(frames[which].height()));
    return view;
  };
  mLeftFilmStripView = strip(LeftStrip, "recordingleftside");
  mRightFilmStripView = strip(RightStrip, "recordingrightside");
  for (Window line : {BottomLine, TopLine}) {
    auto *view = new QLabel(mWindows[line].get());
    view->setScaledContents(true);
    view->setPixmap(QPixmap::fromImage(NamedImage::load(QStringLiteral("recordingtop"), ratio)));
    view->setGeometry(0, 0, int(frames[line].width()), int(frames[line].height()));
  }
  mCountdownView = new VideoCountdownView(mWindows[Countdown].get());
  mCountdownView->setGeometry(0, 0, int(frames[Countdown].width()), int(frames[Countdown].height()));
  if (!composited) {
    // The veil cannot blend with the desktop here: it darkens a still picture of the rectangle.
    if (auto picture = StaticScreenCapture::captureScreenImageWithRect(recordingRect)) mCountdownView->setUnderlay(*picture);
  }

  mCountdownTimer.setInterval(kCountdownTickMs);
  connect(&mCountdownTimer, &QTimer::timeout, this, &RecordingFrameController::animateCountdown);
  mFilmTimer.setInterval(kFilmTickMs);
  connect(&mFilmTimer, &QTimer::timeout, this, &RecordingFrameController::animateFilmSides);
}

RecordingFrameController::~RecordingFrameController() = default;

void RecordingFrameController::showWindows() {
  for (auto &window : mWindows) {
    if (!window || (window == mWindows[RecordingFrameGeometry::Countdown] && isCountdownFinished()))
      continue;
    window->show();
    window->raise();
  }
}

void RecordingFrameController::closeWindows() {
  mCountdownTimer.stop();
  mFilmTimer.stop();
  for (auto &window : mWindows)
    if (window) window->hide();
}

void RecordingFrameController::startCountdown() {
  // Once finished the timer is never restarted, because the view it would drive is gone.
  if (!isCountdownFinished()) mCountdownTimer.start();
}

void RecordingFrameController::animateCountdown() {
  // The tick comes first because the finished check below reads the state this tick may just have
  // set.
  const auto step = mCountdown.tick();
  if (isCountdownFinished()) {
    mCountdownTimer.stop();
    // The window covers the whole rectangle: it goes now, with its backing store and the still
    // picture under the veil (each as large as a frame of the movie), not at the recording's end.
    mCountdownView = nullptr;
    mWindows[RecordingFrameGeometry::Countdown].reset();
    return;
  }
  if (!step) return;
  // The view is only touched when the number or text changes. At 50 ms ticks about twenty ticks in
  // a row show the same "3". The view starts with no number, so the first step always applies.
  if (step->number == mCountdownView->number() && step->additionalText == mCountdownView->additionalText()) return;
  mCountdownView->setNumber(step->number);
  mCountdownView->setAdditionalText(step->additionalText, step->muteAudio);
  mCountdownView->update();
}

void RecordingFrameController::startFilmAnimation() {
  if (!mFilmTimer.isActive()) mFilmTimer.start();
}

void RecordingFrameController::stopFilmAnimation() { mFilmTimer.stop(); }

void RecordingFrameController::animateFilmSides() {
  // This is an atomic switch checked on each tick; while it is off the strips stay still but the
  // timer keeps running.
  if (!animateFilmStrips.load()) return;
  // The right strip takes the left strip's offset, so the two stay in step. For example, -2
  // becomes 0, and the tick after wraps to -12.
  const double y = RecordingFrameGeometry::nextFilmOffset(mLeftFilmStripView->yOffset());
  for (TiledImageView *strip : {mLeftFilmStripView, mRightFilmStripView}) {
    strip->setYOffset(y);
    strip->update();
  }
}

}  // namespace vesk
