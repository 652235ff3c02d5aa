/*
 * Draws the button through its cell and, once hover reporting is on, posts a notification instead
 * of showing the platform tooltip. enableTooltips moves the platform tooltip text into
 * mTooltipText and records the parent in mTrackedView; while that pointer is set, enter, leave and
 * setToolTip post VeskButtonMouseNotification. A ParentChange to a widget other than the tracked
 * one ends the reports.
 */
#include "widgets/VeskButton.h"

#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "widgets/FocusRing.h"

#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>

namespace vesk {

VeskButton::VeskButton(QWidget *parent) : VeskButton(std::make_unique<VeskButtonCell>(), parent) {}

VeskButton::VeskButton(std::unique_ptr<VeskButtonCell> cell, QWidget *parent)
    : QAbstractButton(parent), mCell(std::move(cell)) {}

VeskButton::~VeskButton() = default;

void VeskButton::setImage(const QPixmap &image) {
  mImage = image;
  update();
}

void VeskButton::setTextColor(const QColor &color) {
  mCell->setTextColor(color);
  update();
}

// Putting any kept text back on the platform tooltip first lets a second call read it again;
// otherwise it would read the cleared, empty tooltip and lose the text.
void VeskButton::enableTooltips() {
  stopTracking();
  mTrackedView = parentWidget();
  if (mTooltipText) {
    QWidget::setToolTip(*mTooltipText);
  }
  mTooltipText = QWidget::toolTip();
  QWidget::setToolTip(QString());
  if (!mTrackedView) {
    // Without a parent there is nothing to report to; stay in platform-tooltip mode.
    QWidget::setToolTip(*mTooltipText);
    mTooltipText.reset();
  }
}

void VeskButton::setTooltipsForButtonsInView(QWidget *view) {
  if (!view) return;
  for (VeskButton *button : view->findChildren<VeskButton *>(Qt::FindDirectChildrenOnly)) {
    button->enableTooltips();
  }
}

// The name is compared with the old tooltip text, so a name that was copied from the previous
// tooltip keeps following it.
void VeskButton::setToolTip(const QString &text) {
  // Screen readers (and tests over AT-SPI) know an image button by its tooltip; a name set on
  // purpose is kept.
  if (accessibleName().isEmpty() || accessibleName() == tooltipText()) setAccessibleName(text);
  if (tooltipsEnabled()) {
    mTooltipText = text;
    updateTooltip();
  } else {
    QWidget::setToolTip(text);
  }
}

// The kept text wins when there is any; otherwise the platform tooltip's.
QString VeskButton::tooltipText() const { return mTooltipText.value_or(QWidget::toolTip()); }

void VeskButton::updateTooltip() {
  const QWidget *parent = parentWidget();
  // geometry() is in the parent's coordinates, so the cursor is mapped into the parent. Without a
  // parent this reports leaving.
  const bool inside = parent && geometry().contains(parent->mapFromGlobal(QCursor::pos()));
  postMouseNotification(inside);
}

void VeskButton::mouseEntered() { postMouseNotification(true); }
void VeskButton::mouseExited() { postMouseNotification(false); }

void VeskButton::postMouseNotification(bool entering) {
  QVariantMap info;
  // The parent goes as its address, which is useful only as an identity to compare against.
  info.insert(QStringLiteral("superview"), QVariant::fromValue(qulonglong(quintptr(parentWidget()))));
  info.insert(QStringLiteral("entering"), entering);
  const QWidget *top = window();
  // Horizontal centre in the top-level window's coordinates: a left edge at 40 and a width of 30
  // give 55.
  const double left = top ? mapTo(top, QPoint(0, 0)).x() : x();
  info.insert(QStringLiteral("xcenter"), float(left + width() / 2.0));
  const QString text = tooltipText();
  // When there is no text, the key is left out rather than posted empty.
  if (!text.isEmpty()) {
    info.insert(QStringLiteral("text"), text);
  }
  NotificationCenter::defaultCenter().post(QString::fromLatin1(VeskButtonMouseNotification), this, info);
}

void VeskButton::stopTracking() { mTrackedView = nullptr; }

// Image: its logical size plus a margin, so 24×16 gives 36×24. Text: its advance plus 24 and the
// line height plus 10.
QSize VeskButton::sizeHint() const {
  if (!mImage.isNull()) {
    return mImage.deviceIndependentSize().toSize() + QSize(12, 8);
  }
  const QFontMetrics metrics(mCell->font());
  return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 10};
}

// Paint order is bezel, image, title, then the focus ring on top.
void VeskButton::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QRectF bounds = rect();
  mCell->drawBezelWithFrame(painter, bounds, *this);
  if (!mImage.isNull()) {
    mCell->drawImage(painter, mImage, bounds, isEnabled());
  }
  if (!text().isEmpty()) {
    mCell->drawTitle(painter, text(), bounds);
  }
  if (mFocusShown || (hasFocus() && focusPolicy() != Qt::NoFocus)) {
    // The ring hugs the body, widened 1 at each side and 2 at the bottom. Its radius is one more
    // than the plain bezel's 4, so 5.
    FocusRing::paint(painter, VeskButtonCell::bodyRect(bounds).adjusted(-1, 0, 1, 2),
                     VeskButtonCell::bezelStyle({}).radius + 1);
  }
}

void VeskButton::setFocusShown(bool shown) {
  // Returning here skips a repaint and a repeated announcement when nothing changes.
  if (shown == mFocusShown) return;
  mFocusShown = shown;
  update();
  if (shown) FocusRing::announce(*this);
}

void VeskButton::keyPressEvent(QKeyEvent *event) {
  // Keypad Enter carries KeypadModifier, so only that modifier is ignored. An auto-repeat is
  // refused so that a held key clicks only once.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
    animateClick();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void VeskButton::enterEvent(QEnterEvent *event) {
  // The base handler runs first, then the hover report.
  QAbstractButton::enterEvent(event);
  if (tooltipsEnabled()) mouseEntered();
}

void VeskButton::leaveEvent(QEvent *event) {
  QAbstractButton::leaveEvent(event);
  if (tooltipsEnabled()) mouseExited();
}

bool VeskButton::event(QEvent *event) {
  // Leaving the parent ends the hover reports to it.
  if (event->type() == QEvent::ParentChange && parentWidget() != mTrackedView) {
    stopTracking();
  }
  return QAbstractButton::event(event);
}

}  // namespace vesk
