/*
 * Builds a small always-on-top dialog with a title, an indeterminate progress bar and a count
 * label. Callers update the count with setItemsRead as items come in and bring the window forward
 * with showCentered.
 */
#include "history/BinWaitingWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "widgets/ScreenHelper.h"
#include "widgets/WindowTitles.h"

namespace vesk {

BinWaitingWindow::BinWaitingWindow(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  WindowTitles::name(*this, QStringLiteral("BinWaitingWindow"));
  // Cleared so that showing the window may activate it, which showCentered relies on when it calls
  // activateWindow.
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  auto *layout = new QVBoxLayout(this);
  auto *title = new QLabel(localizedString("Loading your History...", "Vesk"), this);
  title->setAlignment(Qt::AlignCenter);
  mCountLabel = new QLabel(this);
  mCountLabel->setAlignment(Qt::AlignCenter);
  mProgress = new QProgressBar(this);
  mProgress->setRange(0, 0);   // busy: the number of items is not known until the end
  mProgress->setTextVisible(false);
  mProgress->setAccessibleName(localizedString("Loading your History...", "Vesk"));
  layout->addWidget(title);
  layout->addWidget(mProgress);
  layout->addWidget(mCountLabel);
  setFixedWidth(320);
}

void BinWaitingWindow::setItemsRead(int count) {
  // Only the count label changes; the busy bar keeps its 0..0 range, so no percentage is ever
  // shown.
  mCountLabel->setText(localizedString("%1 items read", "Vesk").arg(count));
}

void BinWaitingWindow::showCentered() {
  ScreenHelper::centreOnPrimaryScreen(*this);
  show();
  raise();
  activateWindow();
}

}  // namespace vesk
