/*
 * A movie preview widget that paints one still picture letterboxed on black: first the poster,
 * then each frame the MoviePlayer emits. play() hides the centred button and starts the player; a
 * left click while playing stops it, and the player's finished signal brings the button back.
 */
#include "editors/preview/VideoPlayerView.h"

#include "core/Localization.h"
#include "editors/preview/MoviePlayer.h"
#include "widgets/NamedImage.h"
#include "widgets/VeskButton.h"

#include <QMouseEvent>
#include <QPainter>

// Q_INIT_RESOURCE has to be called outside any namespace, so this wrapper sits at file scope.
static void initPreviewArt() { Q_INIT_RESOURCE(recording); }

namespace vesk {
namespace {
constexpr int kPlayButtonSize = 56;
}

VideoPlayerView::VideoPlayerView(const QString &moviePath, const QImage &poster, QWidget *parent)
    : QWidget(parent), mPlayer(new MoviePlayer(moviePath, this)), mPicture(poster) {
  // A function-local static, so the resource is registered once per process, when the first view
  // is made.
  static const bool artReady = (initPreviewArt(), true);
  Q_UNUSED(artReady);
  setObjectName(QStringLiteral("VideoPlayerView"));
  setAccessibleName(localizedString("Movie", "Vesk"));
  // paintEvent fills the whole rect with black first, so Qt does not need to erase the background.
  setAttribute(Qt::WA_OpaquePaintEvent);
  mPlayButton = new VeskButton(this);
  mPlayButton->setImage(QPixmap::fromImage(NamedImage::load(QStringLiteral("PlayMovie"), devicePixelRatioF())));
  mPlayButton->setToolTip(localizedString("Play", "Vesk"));
  // Tab reaches it from the picture, which has the keys when the preview opens; Space or Return plays.
  mPlayButton->setFocusPolicy(Qt::StrongFocus);
  connect(mPlayButton, &QAbstractButton::clicked, this, &VideoPlayerView::play);
  connect(mPlayer, &MoviePlayer::frameReady, this, [this](const QImage &picture) {
    mPicture = picture;
    mShowsPoster = false;
    update();
  });
  connect(mPlayer, &MoviePlayer::finished, this, [this] {
    mPlayButton->show();
    // The focus returns to the button only while the picture holds it, as play() leaves it.
    if (hasFocus()) mPlayButton->setFocus(Qt::OtherFocusReason);
  });
  placePlayButton();
}

VideoPlayerView::~VideoPlayerView() = default;

void VideoPlayerView::play() {
  // The keys stay with the picture while the button is away (Escape still closes the preview).
  if (mPlayButton->hasFocus()) setFocus(Qt::OtherFocusReason);
  mPlayButton->hide();
  mPlayer->play();
}

void VideoPlayerView::placePlayButton() {
  // The button is centred: in a 640×360 view the 56-pixel button sits at (292, 152).
  mPlayButton->setGeometry((width() - kPlayButtonSize) / 2, (height() - kPlayButtonSize) / 2, kPlayButtonSize,
                           kPlayButtonSize);
}

void VideoPlayerView::resizeEvent(QResizeEvent *) { placePlayButton(); }

void VideoPlayerView::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && mPlayer->isPlaying()) {
    mPlayer->stop();
    return;
  }
  QWidget::mousePressEvent(event);
}

void VideoPlayerView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (mPicture.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // A 1920×1080 frame in a 640×480 view becomes 640×360 at y 60, with black bars above and below.
  const QSize fitted = mPicture.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.drawImage(target, mPicture);
  // The disc is drawn whenever nothing plays, so also after the movie ends; it reaches 6 pixels
  // beyond the button on each side.
  if (!mPlayer->isPlaying()) {
    // A dark disc under the play mark, so it shows on light pictures too.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawEllipse(mPlayButton->geometry().adjusted(-6, -6, 6, 6));
  }
}

}  // namespace vesk
