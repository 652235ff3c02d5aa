/*
 * A QAbstractButton that keeps its look, layout and menu timing in an AMRollOverButtonCell and
 * hands it the widget's size, title, font and drawState. Enter, leave and change events keep the
 * mouse-over flag, which is only set while enabled and tracking. With a menu, a left press lays
 * the cell out and then either opens the menu at once or starts the single-shot hold timer. Moves
 * restart the timer, a release stops it, and showMenu ends tracking and releases the button before
 * popping the menu up below it.
 */
#include "widgets/AMRollOverButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace vesk {

AMRollOverButton::AMRollOverButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent) {
  setText(title);
  QFont bold = QApplication::font(this);
  bold.setBold(true);
  setFont(bold);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  mHoldTimer.setSingleShot(true);
  mHoldTimer.setTimerType(Qt::PreciseTimer);
  // The timer can run out slightly before the cell's own clock reaches the delay, so while the
  // button stays down and menuIsDue is still false it polls again every 5 ms.
  connect(&mHoldTimer, &QTimer::timeout, this, [this] {
    if (!isDown()) {
      return;
    }
    if (mCell.menuIsDue()) {
      showMenu();
    } else {
      mHoldTimer.start(5);  // a timer may fire a little early
    }
  });
}

void AMRollOverButton::setMenu(QMenu *menu) {
  mMenu = menu;
  mCell.setHasMenu(menu != nullptr);
  update();
}

void AMRollOverButton::setShadingMode(AMRollOverButtonCell::ShadingMode mode) {
  mCell.setShadingMode(mode);
  update();
}

void AMRollOverButton::setTracksMouseInside(bool tracks) {
  mTracksMouseInside = tracks;
  if (!tracks && mMouseOver) {
    mMouseOver = false;
    update();
  } else if (tracks && isEnabled() && underMouse()) {
    mMouseOver = true;
    update();
  }
}

void AMRollOverButton::sizeToFit() {
  resize(int(std::ceil(mCell.widthForFrame(QSizeF(size()), text(), font()))), height());
}

QSize AMRollOverButton::sizeHint() const {
  // Height is the font's line height plus 8; the width is asked for at that height because the cap
  // radius, and so the text inset, depends on it.
  const int height = QFontMetrics(font()).height() + 8;
  return {int(std::ceil(mCell.widthForFrame(QSizeF(0, height), text(), font()))), height};
}

AMRollOverButtonCell::State AMRollOverButton::drawState() const {
  return {.pressed = isDown(), .on = isChecked(), .mouseOver = mMouseOver, .enabled = isEnabled()};
}

void AMRollOverButton::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  mCell.drawWithFrame(painter, QSizeF(size()), text(), font(), drawState());
}

void AMRollOverButton::enterEvent(QEnterEvent *event) {
  QAbstractButton::enterEvent(event);
  if (isEnabled() && mTracksMouseInside) {
    mMouseOver = true;
    update();
  }
}

void AMRollOverButton::leaveEvent(QEvent *event) {
  QAbstractButton::leaveEvent(event);
  if (isEnabled() && mMouseOver) {
    mMouseOver = false;
    update();
  }
}

void AMRollOverButton::changeEvent(QEvent *event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    mMouseOver = false;
    update();
  } else if (event->type() == QEvent::FontChange) {
    update();
  }
}

void AMRollOverButton::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && mMenu) {
    // pressAt tests against the cached layout's text rectangle, so the layout must match the
    // current size, title and font first.
    mCell.calculateLayoutForFrame(QSizeF(size()), text(), font());
    if (mCell.pressAt(event->position())) {
      showMenu();
      event->accept();
      return;
    }
    mHoldTimer.start(int(mCell.popUpMenuDelay() * 1000));
  }
  QAbstractButton::mousePressEvent(event);
}

void AMRollOverButton::mouseMoveEvent(QMouseEvent *event) {
  if (mHoldTimer.isActive()) {
    mCell.eventWhileHeld();
    mHoldTimer.start(int(mCell.popUpMenuDelay() * 1000));
  }
  QAbstractButton::mouseMoveEvent(event);
}

void AMRollOverButton::mouseReleaseEvent(QMouseEvent *event) {
  mHoldTimer.stop();
  mCell.endTracking();
  QAbstractButton::mouseReleaseEvent(event);
}

void AMRollOverButton::showMenu() {
  mHoldTimer.stop();
  mCell.endTracking();
  // Clears the pressed look so the button does not stay down behind the open menu.
  setDown(false);
  if (!mMenu) {
    return;
  }
  mMenu->popup(mapToGlobal(AMRollOverButtonCell::menuPositionForFrame(QSizeF(size())).toPoint()));
  Q_EMIT menuShown();
  update();
}

}  // namespace vesk
