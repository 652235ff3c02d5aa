/*
 * Paints the countdown in layers. It clears to transparent, then draws the optional still picture
 * and a 40% black veil. On top go the number and, below it, the microphone text, each with a soft
 * shadow. Setters only store strings and refresh the accessible description; the owner triggers
 * repainting.
 */
#include "capture/frame/VideoCountdownView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vesk {
namespace {

const QColor kNumberColor = QColor::fromRgbF(0.9f, 0.8f, 0.2f, 0.8f);

QFont boldFont(double pixelSize) {
  QFont font;
  font.setBold(true);
  // The size is raised to at least 1 pixel, because QFont ignores a pixel size of zero or less,
  // which a very small widget would otherwise produce.
  font.setPixelSize(std::max(1, int(pixelSize)));
  return font;
}

// The text with its shadow (offset 5 down, blurred about 10), drawn from its baseline origin.
void drawShadowedText(QPainter &painter, QPointF baseline, const QString &text, const QFont &font,
                      const QColor &color) {
  QPainterPath path;
  path.addText(baseline, font, text);
  painter.save();
  painter.setPen(Qt::NoPen);
  // A soft shadow: a few widening, fading copies under the text.
  for (int spread = 5; spread >= 1; --spread) {
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.save();
    painter.translate(0, 5);
    painter.setPen(QPen(QColor(0, 0, 0, 28), spread * 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.restore();
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(path);
  painter.restore();
}

}  // namespace

VideoCountdownView::VideoCountdownView(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setObjectName(QStringLiteral("VideoCountdownView"));
  setAccessibleName(QStringLiteral("Recording Countdown"));
}

void VideoCountdownView::setNumber(const QString &number) {
  mCount = number;
  describe();
}

void VideoCountdownView::setAdditionalText(const QString &text, long long muteAudio) {
  mAdditionalText = text;
  mMuteAudio = muteAudio;
  describe();
}

void VideoCountdownView::describe() {
  setAccessibleDescription(mAdditionalText.isEmpty() ? mCount : mCount + QStringLiteral(", ") + mAdditionalText);
}

QColor VideoCountdownView::microphoneTextColor(long long muteAudio) {
  switch (muteAudio) {
    case 0: return Qt::green;
    case 1: return Qt::yellow;
    case 2: return Qt::red;
    default: return kNumberColor;
  }
}

void VideoCountdownView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // Source mode replaces pixels instead of blending, wiping what the last paint left in the
  // translucent window.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!mUnderlay.isNull()) painter.drawImage(rect(), mUnderlay);
  painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.4f));
  if (mCount.isEmpty()) return;

  // Measured y up from the bottom as the number's and the text's boxes are placed there.
  const double w = width();
  const double h = height();
  // The number's font is capped by the width and by half the height; for example, 800×600 gives
  // 300 pixels.
  const double size = std::min(w, h * 0.5);
  const QFont numberFont = boldFont(size);
  const QFontMetricsF numberMetrics(numberFont);
  const double w1 = numberMetrics.horizontalAdvance(mCount);
  const double h1 = numberMetrics.height();
  const double x1 = std::trunc((w - w1) * 0.5);
  // Two thirds of the spare height lie below the number's box, which lifts it above centre. For
  // example, h 600 and a box 350 high give yN 166. The expression h - yN - descent then turns this
  // into a baseline in Qt's downward coordinates.
  const double yN = std::trunc((h - h1) * 2.0 / 3.0);   // bottom of the number's box, from below
  drawShadowedText(painter, QPointF(x1, h - yN - numberMetrics.descent()), mCount, numberFont, kNumberColor);

  if (mAdditionalText.isEmpty()) return;
  const double d = -std::trunc(numberMetrics.descent());
  const QFont textFont = boldFont(size * 0.25);
  const QFontMetricsF textMetrics(textFont);
  const double w2 = textMetrics.horizontalAdvance(mAdditionalText);
  const double h2 = textMetrics.height();
  const double x2 = std::trunc((w - w2) * 0.5);
  // Centres the text in the space under the number. Since d is minus the number's descent,
  // subtracting d adds the descent back before halving.
  const double y2 = std::trunc((yN - h2 - d) * 0.5);
  drawShadowedText(painter, QPointF(x2, h - y2 - textMetrics.descent()), mAdditionalText, textFont,
                   microphoneTextColor(mMuteAudio));
}

}  // namespace vesk
