/*
 * Turns decibel readings into meter steps and draws a 15-step meter on a progress bar whose value
 * holds the level in tenths of a step, so setLevel() and level() round-trip through value(). The
 * muted look draws a named background image under steps that are all the same grey.
 */
#include "capture/audio/AudioLevelIndicator.h"

#include "widgets/NamedImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vesk {

std::optional<double> DecibelToAudioLevelTransformer::transformedValue(std::optional<double> decibels) {
  if (!decibels || std::isnan(*decibels)) return std::nullopt;
  // For example, -12 dB gives (24 / 36) x 15 = 10 steps. Readings below -36 dB come out negative
  // and readings above 0 dB come out past 15; setLevel clamps them.
  return (*decibels + 36.0) / 36.0 * kMaximumLevel;
}

AudioLevelIndicator::AudioLevelIndicator(QWidget *parent) : QProgressBar(parent) {
  setRange(0, int(DecibelToAudioLevelTransformer::kMaximumLevel * 10));
  setValue(0);
  setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
}

QSize AudioLevelIndicator::sizeHint() const { return QSize(120, 12); }

int AudioLevelIndicator::litSteps(double steps) {
  if (!(steps > 0)) return 0;
  // The small epsilon keeps a level a hair above a whole number from lighting an extra step: 7.0
  // lights 7 steps and 7.3 lights 8.
  return int(std::min(DecibelToAudioLevelTransformer::kMaximumLevel, std::ceil(steps - 1e-9)));
}

void AudioLevelIndicator::setLevel(double steps) {
  const double clamped = std::isfinite(steps) ? std::clamp(steps, 0.0, DecibelToAudioLevelTransformer::kMaximumLevel) : 0.0;
  const int tenths = int(std::lround(clamped * 10));
  if (tenths != value()) setValue(tenths);
}

void AudioLevelIndicator::setMutedDisplay(bool muted) {
  if (muted == mMutedDisplay) return;
  mMutedDisplay = muted;
  update();
}

void AudioLevelIndicator::mousePressEvent(QMouseEvent *event) { event->ignore(); }

void AudioLevelIndicator::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int steps = int(DecibelToAudioLevelTransformer::kMaximumLevel);
  const double stepWidth = double(width()) / steps;
  if (mMutedDisplay) {
    const QImage background = NamedImage::load(QStringLiteral("mutedAudioMeter_background"), devicePixelRatioF());
    painter.drawImage(QRectF(0, 0, width(), height()), background);
  }
  const int lit = mMutedDisplay ? 0 : litSteps(level());
  for (int i = 0; i < steps; ++i) {
    const QRectF step(i * stepWidth + 1, 1, stepWidth - 2, height() - 2);
    QColor colour(70, 70, 70);
    if (mMutedDisplay) {
      colour = QColor(90, 90, 90, 110);
    } else if (i < lit) {
      // With 15 steps, lit indices 13 and 14 are red, 10 to 12 are yellow, and the rest are green.
      colour = i >= steps - 2 ? QColor(235, 60, 50) : i >= steps - 5 ? QColor(240, 200, 40) : QColor(70, 200, 80);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(step, 1.5, 1.5);
  }
}

}  // namespace vesk
