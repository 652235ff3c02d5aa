/*
 * Owns the panel's ToolPaletteWindow from construction and finishes its setup in
 * interfaceLoaded(), which a subclass calls once its controls exist. It translates button titles,
 * then places the window from the live screen frames, shows it and hides it.
 */
#include "widgets/ButtonPanelController.h"

#include "core/Localization.h"
#include "widgets/ButtonPanelPlacement.h"
#include "widgets/NamedImage.h"
#include "widgets/ScreenHelper.h"
#include "widgets/ToolPaletteWindow.h"

#include <QPushButton>

namespace vesk {

ButtonPanelController::ButtonPanelController(const QString &nibName, QObject *parent)
    : QObject(parent), mWindow(std::make_unique<ToolPaletteWindow>(nibName)) {}

// Defaulted here, where ToolPaletteWindow is a complete type, so the unique_ptr can delete it; the
// header only forward-declares it.
ButtonPanelController::~ButtonPanelController() = default;

QWidget *ButtonPanelController::frameView() const { return mWindow->frameView(); }

void ButtonPanelController::interfaceLoaded() {
  // Above the region selector's full-screen windows, and never managed or focused by the window
  // manager, so the selector keeps the keys (Escape) while the panel is up.
  mWindow->setLevel(BorderlessWindow::Level::Status);
  localize();
  mWindow->setTheImage(NamedImage::load(QStringLiteral("ShareCancel"), mWindow->devicePixelRatioF()));
}

void ButtonPanelController::localize() {
  for (QPushButton *button : mWindow->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
    // The exact metaObject test skips every QPushButton subclass. The English title itself, as
    // UTF-8, is the lookup key.
    if (button->metaObject() != &QPushButton::staticMetaObject || button->text().isEmpty()) continue;
    const QByteArray key = button->text().toUtf8();
    button->setText(localizedString(key.constData(), "Common"));
  }
}

QRectF ButtonPanelController::positionForCaptureRect(const QRectF &captureRect, Display display) {
  const std::vector<ScreenFrame> screens = ScreenHelper::currentScreenFrames();
  const QRectF frame =
      ButtonPanelPlacement::frameForCaptureRect(QSizeF(mWindow->size()), captureRect, screens);
  mWindow->setFrame(frame);
  // With Later, or while hidden, painting waits for the next ordinary update.
  if (display == Display::Now && mWindow->isVisible()) mWindow->repaint();
  return frame;
}

void ButtonPanelController::showWindow() {
  mWindow->show();
  mWindow->raise();
}

// Hides only: the window stays owned and can be shown again.
void ButtonPanelController::close() { mWindow->hide(); }

}  // namespace vesk
