#include "history/BinUpgradeProgressController.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "widgets/WindowTitles.h"

namespace vesk {

BinUpgradeProgressController::BinUpgradeProgressController(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  WindowTitles::name(*this, QStringLiteral("BinUpgradeProgressView"));
  auto *layout = new QVBoxLayout(this);
  auto *label = new QLabel(localizedString("Upgrading your History...", "Vesk"), this);
  label->setAlignment(Qt::AlignCenter);
  auto *progress = new QProgressBar(this);
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setAccessibleName(label->text());
  layout->addWidget(label);
  layout->addWidget(progress);
  setFixedWidth(320);
}

void BinUpgradeProgressController::showWindow() {
  adjustSize();
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    setGeometry(frame);
  }
  show();
  raise();
}

}  // namespace vesk
