/*
 * Builds a fixed-width dialog that stays on top, with a centred label above a progress bar;
 * showWindow centres it on the primary screen, then shows and raises it.
 */
#include "history/BinUpgradeProgressController.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "widgets/ScreenHelper.h"
#include "widgets/WindowTitles.h"

namespace vesk {

BinUpgradeProgressController::BinUpgradeProgressController(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  WindowTitles::name(*this, QStringLiteral("BinUpgradeProgressView"));
  auto *layout = new QVBoxLayout(this);
  auto *label = new QLabel(localizedString("Upgrading your History...", "Vesk"), this);
  label->setAlignment(Qt::AlignCenter);
  auto *progress = new QProgressBar(this);
  // A range of 0 to 0 makes the bar a busy indicator rather than a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setAccessibleName(label->text());
  layout->addWidget(label);
  layout->addWidget(progress);
  setFixedWidth(320);
}

void BinUpgradeProgressController::showWindow() {
  ScreenHelper::centreOnPrimaryScreen(*this);
  show();
  raise();
}

}  // namespace vesk
