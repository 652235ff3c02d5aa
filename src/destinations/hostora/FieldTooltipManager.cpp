/*
 * Builds one validation bubble as a TooltipView inside a borderless, click-through window that
 * never takes focus, then passes placement, text, direction and show or hide on to that view. The
 * window and the view are both held through QPointer, so each method checks the view first and
 * does nothing once the watched window has destroyed the bubble. The text is also kept in mText,
 * so enableTooltips(true) can put it back into the view before showing it.
 */
#include "destinations/hostora/FieldTooltipManager.h"

#include <QColor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include "widgets/BorderlessWindow.h"
#include "widgets/ShadowHelper.h"
#include "widgets/TooltipView.h"

namespace vesk {

FieldTooltipManager::FieldTooltipManager(QWidget *watchedWindow, const QString &name) {
  // The window starts at 200 by 100 and is moved to the middle of the primary screen when there is
  // one. For example, on a 1920 by 1080 screen its corner goes to (960, 540); with no screen it
  // stays at the origin.
  QRectF content(0, 0, 200, 100);
  if (const QScreen *primary = QGuiApplication::primaryScreen())
    content.moveTo(primary->geometry().width() / 2.0, primary->geometry().height() / 2.0);
  mWindow = new BorderlessWindow(content, QStringLiteral("FieldTooltip-") + name, watchedWindow);
  mWindow->setAttribute(Qt::WA_ShowWithoutActivating);
  mWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
  mWindow->setLevel(BorderlessWindow::Level::Status);
  mWindow->makeTransparent(BorderlessWindow::Transparency::Transparent);
  mView = new TooltipView(mWindow);
  // The view covers the whole window, using the window's size at this moment.
  mView->setGeometry(QRect(QPoint(0, 0), mWindow->size()));
  mView->setBubbleSpikeSize(4);
  // The bubble opens below its point (y of -1) until setXDir() is called.
  mView->setXDir(0, -1);
}

FieldTooltipManager::~FieldTooltipManager() {
  // The watched window may have taken the bubble down with it already.
  delete mWindow.data();
}

// Does nothing once the view is gone. The colours are HSV: a fully saturated red at half value and
// 0.8 alpha for the bubble, and a darker opaque red for its frame.
void FieldTooltipManager::applyValidationStyle() {
  if (!mView) return;
  auto attributes = std::make_shared<TooltipTextAttributes>();
  attributes->font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  attributes->font.setBold(true);
  attributes->font.setPointSizeF(9);
  attributes->color = Qt::white;
  attributes->shadow = ShadowStyle::shadowWithColor(Qt::black, 3, QPointF(0, -1));
  mView->setTextAttributes(attributes);
  mView->setHeavyShadow(false);
  mView->setBubbleShadow(true);
  mView->setBubbleWidth(220);
  mView->setBackgroundColor(QColor::fromHsvF(0, 1, 0.5, 0.8), QColor::fromHsvF(0, 1, 0.4, 1));
}

void FieldTooltipManager::moveTooltipTo(QPointF point) {
  if (mView) mView->setPoint(point);
}

void FieldTooltipManager::setTooltipText(const QString &text) {
  mText = text;
  if (mView) mView->setTitle(text);
}

void FieldTooltipManager::setXDir(int xDir, int yDir) {
  if (mView) mView->setXDir(xDir, yDir);
}

// Showing first sets the view's title from mText, then marks the view shown and shows its window.
// Hiding only marks the view hidden.
void FieldTooltipManager::enableTooltips(bool enable) {
  if (!mView) return;
  if (enable) {
    mView->setTitle(mText);
    mView->setShowTooltip();
    mView->showTooltipWindow();
  } else {
    mView->setHideTooltip();
  }
}

// Returns false once the window has been destroyed, as well as while it is hidden.
bool FieldTooltipManager::isShowing() const { return mWindow && mWindow->isVisible(); }

}  // namespace vesk
