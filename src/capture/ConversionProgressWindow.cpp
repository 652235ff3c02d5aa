/*
 * A fixed-size titled window holding one text-less progress bar with range 0..100; callers push
 * fractions in and can read back the whole percent shown.
 */
#include "capture/ConversionProgressWindow.h"

#include "core/Localization.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace vesk {

ConversionProgressWindow::ConversionProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint), mBar(new QProgressBar(this)) {
  setWindowTitle(localizedString("Finishing recording...", "Vesk"));
  setAccessibleName(windowTitle());
  mBar->setRange(0, 100);
  mBar->setTextVisible(false);
  mBar->setAccessibleName(windowTitle());
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 14, 10, 14);
  layout->addWidget(mBar);
  setFixedSize(220, 40);
}

void ConversionProgressWindow::setProgress(double fraction) {
  // Out-of-range fractions are clamped before rounding: 0.456 shows 46, -0.2 shows 0 and 1.7 shows
  // 100.
  mBar->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 100)));
}

int ConversionProgressWindow::progressPercent() const { return mBar->value(); }

}  // namespace vesk
