// Gallery pages of the spare widgets: the roll-over button in its states and the menu tab open.

#include "GalleryPages.h"
#include "GalleryWriter.h"
#include "widgets/AMRollOverButton.h"
#include "widgets/HVNMenuTabButton.h"
#include "widgets/HVNMenuTabView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>

namespace vesk::gallery {

namespace {

const QColor kLightPanel(232, 232, 232);

enum class RollOverState { Rest, Hovered, Pressed, On };

// Puts one roll-over button on a 140 x 34 light panel at (10, 6) and then sizes it to fit, so its
// left cap stays near x 13, where the samples probe it. The state is applied after layout and
// before the shot. The stack menu must outlive the shot.
void rollOver(GalleryWriter &writer, const QString &name, RollOverState state, bool withMenu,
              AMRollOverButtonCell::BezelStyle style = AMRollOverButtonCell::BezelStyle::Plate) {
  QWidget panel;
  panel.resize(140, 34);
  QPalette pal = panel.palette();
  pal.setColor(QPalette::Window, kLightPanel);
  panel.setPalette(pal);
  panel.setAutoFillBackground(true);
  auto *button = new AMRollOverButton(QStringLiteral("Captures"), &panel);
  QMenu menu;
  menu.addAction(QStringLiteral("Recent"));
  if (withMenu) {
    button->setMenu(&menu);
    button->cell().setShowArrow(true);
  }
  button->cell().setAmBezelStyle(style);
  button->setGeometry(10, 6, 100, 22);
  button->sizeToFit();
  switch (state) {
    case RollOverState::Rest:
      break;
    case RollOverState::Hovered: {
      // A synthetic enter event sent straight to the button marks it hovered without a real
      // pointer.
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QApplication::sendEvent(button, &enter);
      break;
    }
    case RollOverState::Pressed:
      // Pressed uses setDown alone; On needs setCheckable before setChecked can take effect.
      button->setDown(true);
      break;
    case RollOverState::On:
      button->setCheckable(true);
      button->setChecked(true);
      break;
  }
  writer.shoot(name, panel);
}

// Shows the menu tab open by reparenting its list view into the panel, so the list appears in the
// same shot rather than as a pop-up. The list is moved to y 46, the button's bottom (10 + 36).
void menuTab(GalleryWriter &writer) {
  QWidget panel;
  HVNMenuTabView *view = nullptr;
  panel.resize(200, 140);
  QPalette pal = panel.palette();
  pal.setColor(QPalette::Window, kLightPanel);
  panel.setPalette(pal);
  panel.setAutoFillBackground(true);
  auto *button = new HVNMenuTabButton(QStringLiteral("Destinations"), &panel);
  button->setGeometry(10, 10, 140, 36);
  button->setChecked(true);
  // The open list as its pop-up shows it, below the button's corner.
  view = &button->view();
  button->addItem(QStringLiteral("Set Up Sharing..."), {});
  button->addItem(QStringLiteral("Share to the Web"), {});
  button->addItem(QStringLiteral("Copy"), {});
  view->setParent(&panel);
  view->move(18, 46 - 18 + 18);
  // The point is computed from the view's own height and item height, so the selection follows the
  // list's size.
  view->selectAtPoint(QPointF(10, view->height() - 4 - view->itemHeight() * 1.5));
  view->show();
  writer.shoot(QStringLiteral("menutab-open"), panel);
}

}  // namespace

void spareWidgets(GalleryWriter &writer) {
  rollOver(writer, QStringLiteral("rollover-rest"), RollOverState::Rest, false);
  rollOver(writer, QStringLiteral("rollover-hovered"), RollOverState::Hovered, false);
  rollOver(writer, QStringLiteral("rollover-pressed"), RollOverState::Pressed, false);
  rollOver(writer, QStringLiteral("rollover-on"), RollOverState::On, false);
  rollOver(writer, QStringLiteral("rollover-arrow-hovered"), RollOverState::Hovered, true);
  rollOver(writer, QStringLiteral("rollover-rounded-hovered"), RollOverState::Hovered, false,
           AMRollOverButtonCell::BezelStyle::RoundedRect);
  menuTab(writer);
}

}  // namespace vesk::gallery
