#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

#include "widgets/AMRollOverButtonCell.h"

#include <QMenu>

namespace vesk {

// A flat push button in the manner of a scope bar: at rest only its title shows; under the
// pointer a rounded or plate-shaped background appears behind it; pressed or switched on it is
// darker. With a menu it shows a small arrow, and the menu opens on a press on the arrow or when
// the button is held still for the pop-up delay. Its accessible name is its title. GUI thread.
class AMRollOverButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit AMRollOverButton(const QString &title = {}, QWidget *parent = nullptr);

  AMRollOverButtonCell &cell() { return mCell; }
  const AMRollOverButtonCell &cell() const { return mCell; }

  void setMenu(QMenu *menu);
  QMenu *menu() const { return mMenu; }
  double popUpMenuDelay() const { return mCell.popUpMenuDelay(); }
  void setPopUpMenuDelay(double seconds) { mCell.setPopUpMenuDelay(seconds); }
  AMRollOverButtonCell::ShadingMode shadingMode() const { return mCell.shadingMode(); }
  void setShadingMode(AMRollOverButtonCell::ShadingMode mode);

  // Off: no mouse-over state, only the normal and pressed looks.
  void setTracksMouseInside(bool tracks);
  bool isMouseOver() const { return mMouseOver; }

  // Keeps the height; the width fits the title (and the arrow).
  void sizeToFit();
  // The state the button draws now.
  AMRollOverButtonCell::State drawState() const;

  QSize sizeHint() const override;

 Q_SIGNALS:
  void menuShown();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void changeEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void showMenu();

  AMRollOverButtonCell mCell;
  QPointer<QMenu> mMenu;
  QTimer mHoldTimer;
  bool mTracksMouseInside = true;
  bool mMouseOver = false;
};

}  // namespace vesk
