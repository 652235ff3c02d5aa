/*
 * A button whose child sub-button opens a frameless pop-up window holding an HVNMenuTabView.
 * Pressing the sub-button shows the window and takes the mouse, so a press-drag-release chooses a
 * row. The view then calls madeSelection, which hides the window and runs the chosen action. The
 * window is made on first show and takes the view from mViewHolder. When it loses activation, it
 * closes through closeMenuTab, and hiding it resets the sub-button's look.
 */
#include "widgets/HVNMenuTabButton.h"

#include "widgets/WindowTitles.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk {

namespace {
constexpr QSize kSubButtonSize(16, 10);
// Worked example: on a 100 by 40 button the sub-button sits at x = 100 - 24 = 76 and y = 40 - 17 -
// 10 = 13.
constexpr int kSubButtonRight = 24;   // from the button's right edge to the sub-button's left
constexpr int kSubButtonBottom = 17;  // from the button's bottom edge to the sub-button's bottom
constexpr QPoint kMenuOffset(8, 18);  // the list's top-left, from the button's bottom-left (up)
}  // namespace

HVNMenuTabButtonSubButton::HVNMenuTabButtonSubButton(HVNMenuTabButton &owner, QWidget *parent)
    : QPushButton(parent), mOwner(owner) {
  setFlat(true);
  // Takes no focus, so clicking it leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(tr("Show Menu"));
  setToolTip(tr("Show Menu"));
  resize(kSubButtonSize);
  // A press through the accessibility interface opens the menu too.
  connect(this, &QPushButton::clicked, this, [this] {
    // mousePressEvent is overridden without the base handler, so this click mostly comes from an
    // accessibility press. The check stops a second show when the list is already open.
    if (!mOwner.isMenuShown()) mOwner.showMenuTab();
  });
}

void HVNMenuTabButtonSubButton::setImages(const QImage &image, const QImage &alternateImage) {
  mImage = image;
  mAlternateImage = alternateImage;
  update();
}

void HVNMenuTabButtonSubButton::restoreImage() {
  mShowingAlternate = false;
  setDown(false);
  update();
}

void HVNMenuTabButtonSubButton::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QImage &image = mShowingAlternate ? mAlternateImage : mImage;
  if (!image.isNull()) {
    // Art is stretched to the sub-button's whole rect. The alternate image shows from the press
    // until restoreImage.
    painter.drawImage(rect(), image);
    return;
  }
  // Without art: a small downward triangle.
  QPainterPath arrow;
  arrow.moveTo(3, 2);
  arrow.lineTo(width() - 3, 2);
  arrow.lineTo(width() / 2.0, height() - 2);
  arrow.closeSubpath();
  painter.fillPath(arrow, mShowingAlternate ? palette().color(QPalette::Highlight)
                                            : palette().color(QPalette::ButtonText));
}

void HVNMenuTabButtonSubButton::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  // A row left over from an earlier gesture is cleared, so a release off the rows chooses nothing.
  mOwner.view().unselectItem();
  mShowingAlternate = true;
  update();
  // The button that got the press keeps the mouse until release, so the moves and the release
  // below still arrive here while the pointer is over the pop-up.
  mOwner.showMenuTab();  // sent on the press, not the release
}

void HVNMenuTabButtonSubButton::mouseMoveEvent(QMouseEvent *event) {
  if (HVNMenuTabWindow *window = mOwner.menuWindow(); window && window->isVisible()) {
    // The global position is mapped into the view, so rows highlight as the drag passes over them.
    mOwner.view().selectAtPoint(mOwner.view().mapFromGlobal(event->globalPosition()));
  }
}

void HVNMenuTabButtonSubButton::mouseReleaseEvent(QMouseEvent *event) {
  if (HVNMenuTabWindow *window = mOwner.menuWindow(); window && window->isVisible()) {
    mOwner.view().selectAtPoint(mOwner.view().mapFromGlobal(event->globalPosition()));
    // A release away from every row leaves the list open, so a plain click opens it and the choice
    // can be clicked afterwards.
    if (mOwner.view().itemSelected()) {
      mOwner.view().finishSelection();
    }
  }
}

HVNMenuTabWindow::HVNMenuTabWindow(HVNMenuTabButton &owner, HVNMenuTabView &view)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mOwner(owner) {
  WindowTitles::name(*this, QStringLiteral("HVNMenuTabWindow"));
  // The window must become active, since losing activation is what closes it.
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The view is reparented into this window, and Qt now destroys it with the window.
  view.setParent(this);
  layout->addWidget(&view);
  setFixedSize(view.size());
}

void HVNMenuTabWindow::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Only a visible window that has lost activation closes; activation changes while hidden are
  // ignored.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
    mOwner.closeMenuTab();
  }
}

void HVNMenuTabWindow::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // Runs however the window was hidden, so the sub-button never stays on its alternate image.
  mOwner.subButton().restoreImage();
}

HVNMenuTabButton::HVNMenuTabButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent), mViewHolder(std::make_unique<HVNMenuTabView>(this)) {
  // mView stays valid after mViewHolder gives up the view to the window, so item calls keep
  // working before and after the first show.
  mView = mViewHolder.get();
  setCheckable(true);
  mSubButton = new HVNMenuTabButtonSubButton(*this, this);
  mSubButton->setCheckable(true);
  // Placed once now and again on every resize, to stay at a fixed distance from the bottom-right
  // corner.
  placeSubButton();
}

HVNMenuTabButton::~HVNMenuTabButton() = default;

bool HVNMenuTabButton::isMenuShown() const { return mTab && mTab->isVisible(); }

void HVNMenuTabButton::resizeEvent(QResizeEvent *event) {
  QPushButton::resizeEvent(event);
  placeSubButton();
}

void HVNMenuTabButton::placeSubButton() {
  mSubButton->move(width() - kSubButtonRight,
                   height() - kSubButtonBottom - kSubButtonSize.height());
  // Raised above the button's own painting and any later siblings, so it keeps receiving the
  // presses.
  mSubButton->raise();
}

void HVNMenuTabButton::showMenuTab() {
  setChecked(true);
  mSubButton->setChecked(true);
  if (!mTab) {
    // Made on the first show only; from here on the window owns the view and mViewHolder is empty.
    mTab = std::make_unique<HVNMenuTabWindow>(*this, *mViewHolder.release());
  }
  // Sized on every show, because items added since the last show change the view's size.
  mTab->setFixedSize(mView->size());
  // Worked example: on a 40-pixel-high button the window's top-left is at (8, 22) in button
  // coordinates, mapped to the screen.
  mTab->move(mapToGlobal(QPoint(kMenuOffset.x(), height() - kMenuOffset.y())));
  mTab->show();
  mTab->raise();
  // Activated so the list has the keyboard and its later deactivation triggers closeMenuTab.
  mTab->activateWindow();
}

void HVNMenuTabButton::closeMenuTab() {
  mSubButton->restoreImage();
  mSubButton->setChecked(false);
  setChecked(false);
  // Before the first show there is no window, and only the buttons are reset.
  if (mTab) mTab->hide();
}

void HVNMenuTabButton::madeSelection() {
  // The action is copied before the window closes and runs afterwards, so it sees the list already
  // hidden and no longer depends on mActions.
  const HVNMenuTabView::Action action = mView->selectedAction();
  closeMenuTab();
  if (action) {
    action(*this);
  }
}

}  // namespace vesk
