/*
 * Builds a push button whose attached QMenu lists colour swatches. Choosing one goes through
 * selectedColor, and the shared ColorPanel goes through changeColor. Both set mCurrentColor
 * through updateWellColor and emit colorSelected; setColor sets the colour only. paintEvent draws
 * the face from mCurrentColor over the border art, and an empty optional stands for "none". The
 * swatch images for menu icons come from the static swatchImage, so they match the face.
 */
#include "widgets/HVNDropDownColorWell.h"

#include "widgets/ColorPanel.h"
#include "widgets/FocusRing.h"
#include "widgets/NamedImage.h"

#include <QMenu>
#include <QPainter>

namespace vesk {

namespace {

// The face's way of showing a colour: a solid fill, or for none, white crossed by both diagonals.
// swatchImage reuses it only for real colours.
void drawSwatch(QPainter &painter, const QRectF &inside, const std::optional<QColor> &color) {
  if (color) {
    painter.fillRect(inside, *color);
  } else {
    painter.fillRect(inside, Qt::white);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawLine(inside.bottomLeft(), inside.topRight());
    painter.drawLine(inside.topLeft(), inside.bottomRight());
  }
}

}  // namespace

HVNDropDownColorWell::HVNDropDownColorWell(NoneItem noneItem, QWidget *parent)
    : QPushButton(parent), mMenu(new QMenu(this)) {
  setObjectName(QStringLiteral("HVNDropDownColorWell"));
  // The platform's named colours, in the order the menu lists them.
  const std::pair<const char *, QColor> named[] = {
      {"clear", QColor(0, 0, 0, 0)},      {"black", Qt::black},
      {"blue", QColor(0, 0, 255)},        {"green", QColor(0, 255, 0)},
      {"orange", QColor::fromRgbF(1, 0.5, 0)}, {"purple", QColor::fromRgbF(0.5, 0, 0.5)},
      {"red", QColor(255, 0, 0)},         {"yellow", QColor(255, 255, 0)},
      {"white", Qt::white},
  };
  // Each entry gets a swatch icon and its colour stored as action data, which selectedColor reads
  // back.
  for (const auto &[name, color] : named) addColor(color, QString::fromLatin1(name));
  mMenu->addSeparator();
  const QColor other = QColor::fromRgbF(1, 0.5, 0.5);  // red blended half-and-half with white
  mOtherItem = mMenu->addAction(QIcon(QPixmap::fromImage(swatchImage(other, swatchSize()))),
                                QStringLiteral("other..."));
  // The other item starts out as this colour. changeColor later puts the panel's last colour here,
  // so picking "other..." reopens the panel on the most recent custom colour via mCurrentColor.
  mOtherItem->setData(other);
  connect(mOtherItem, &QAction::triggered, this, [this] { useColorPanel(); });
  if (noneItem == NoneItem::Present) {
    QAction *none = mMenu->addAction(
        QIcon(QPixmap::fromImage(swatchImage(std::nullopt, swatchSize()))), QStringLiteral("none"));
    // The none action carries no data, so selectedColor reads an invalid QVariant and clears the
    // colour.
    connect(none, &QAction::triggered, this, [this, none] { selectedColor(none); });
  }
  // With a menu set, QPushButton opens it on a press instead of emitting clicked.
  setMenu(mMenu);
  // The face starts white without emitting colorSelected.
  updateWellColor(QColor(Qt::white));
}

void HVNDropDownColorWell::addColor(const QColor &color, const QString &name) {
  QAction *item = mMenu->addAction(QIcon(QPixmap::fromImage(swatchImage(color, swatchSize()))), name);
  item->setData(color);
  connect(item, &QAction::triggered, this, [this, item] { selectedColor(item); });
}

QImage HVNDropDownColorWell::swatchImage(const std::optional<QColor> &color, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // The image starts transparent, so the clear colour and the inside of the none box stay
  // see-through. A fill with alpha 0 over it leaves it unchanged.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  const QRectF all(0, 0, size.width(), size.height());
  if (color) {
    drawSwatch(painter, all, color);
  } else {
    // The "none" item: an empty box crossed by its diagonals (only the well's face is filled white).
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawLine(all.bottomLeft(), all.topRight());
    painter.drawLine(all.topLeft(), all.bottomRight());
  }
  painter.setPen(QPen(Qt::black, 1.0));
  painter.setBrush(Qt::NoBrush);
  // The half-pixel inset puts the 1-pixel pen on pixel centres. With 20 by 12 the outline runs
  // from 0.5 to 19.5 and covers the outer ring of pixels exactly.
  painter.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
  return image;
}

void HVNDropDownColorWell::selectedColor(QAction *item) {
  // A null item, or one without data, selects none.
  const QVariant data = item ? item->data() : QVariant();
  updateWellColor(data.isValid() ? std::optional<QColor>(data.value<QColor>()) : std::nullopt);
  Q_EMIT colorSelected();
}

void HVNDropDownColorWell::setColor(const std::optional<QColor> &color) { updateWellColor(color); }

bool HVNDropDownColorWell::isActive() const {
  // Compares the shared panel's current target with this well, so the answer turns false once the
  // panel serves another well.
  return ColorPanel::shared().activeTarget() == this;
}

void HVNDropDownColorWell::useColorPanel() {
  // With no colour chosen, the panel opens on white. Its callback calls changeColor for each
  // change, and each call emits colorSelected.
  ColorPanel::shared().orderFront(mCurrentColor.value_or(QColor(Qt::white)), this,
                                  [this](const QColor &c) { changeColor(c); });
}

void HVNDropDownColorWell::changeColor(const QColor &color) {
  updateWellColor(color);
  Q_EMIT colorSelected();
  // Keeps the "other..." item in step with the last panel colour, both its icon and the data
  // selectedColor would read.
  mOtherItem->setIcon(QIcon(QPixmap::fromImage(swatchImage(color, swatchSize()))));
  mOtherItem->setData(color);
}

void HVNDropDownColorWell::updateWellColor(const std::optional<QColor> &color) {
  mCurrentColor = color;
  update();
}

void HVNDropDownColorWell::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QRectF f = rect();
  // The art is loaded for the screen's pixel ratio. Without it, only the swatch and outline are
  // drawn.
  const QImage border = NamedImage::load(QStringLiteral("ColorWellBorder"), devicePixelRatioF());
  if (!border.isNull()) {
    // Pressed, the border darkens what lies beneath it.
    if (isDown()) painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(f, border);
    // The blend mode goes back to normal so that the swatch and outline are not multiplied too.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  // Worked example: a 40 by 20 face gives a swatch at (6,6) of 28 by 8 and an outline rect at
  // (5,5) of 30 by 10. The outline's pen then falls on the pixel ring just outside the swatch.
  // Below 12 or 10 pixels, the swatch or the outline is skipped.
  const QRectF inside = f.adjusted(6, 6, -6, -6);
  if (!inside.isEmpty()) drawSwatch(painter, inside, mCurrentColor);
  const QRectF outline = f.adjusted(5, 5, -5, -5);
  if (!outline.isEmpty()) {
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  // The ring follows the whole face with corner radius 4, inside its bounds.
  if (hasFocus()) FocusRing::paint(painter, f, 4);
}

}  // namespace vesk
