#pragma once

#include <QColor>
#include <QPushButton>
#include <optional>

class QAction;
class QMenu;

namespace vesk {

// A pull-down colour chooser: named swatches, "other..." (the shared colour panel) and, when asked
// for, "none". Its face is the "ColorWellBorder" art with the chosen colour inside (white crossed
// by two diagonals for none). Choosing emits colorSelected().
class HVNDropDownColorWell : public QPushButton {
  Q_OBJECT
 public:
  enum class NoneItem { Absent, Present };

  explicit HVNDropDownColorWell(NoneItem noneItem = NoneItem::Absent, QWidget *parent = nullptr);

  static QSize swatchSize() { return {20, 12}; }

  // The chosen colour; empty for "none".
  std::optional<QColor> color() const { return mCurrentColor; }
  // Shows the colour on the face; sends nothing.
  void setColor(const std::optional<QColor> &color);
  // Whether the shared colour panel is open for this well.
  bool isActive() const;

  QMenu *colorMenu() const { return mMenu; }
  // Picks a menu item as the user would.
  void selectedColor(QAction *item);
  // Opens the shared colour panel on the current colour, targeting this well.
  void useColorPanel();
  // A change from the colour panel.
  void changeColor(const QColor &color);

  // Swatch of a menu item: the colour, outlined in black; none: an outlined box crossed by its
  // diagonals, clear inside.
  static QImage swatchImage(const std::optional<QColor> &color, QSize size);

 Q_SIGNALS:
  void colorSelected();

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void addColor(const QColor &color, const QString &name);
  void updateWellColor(const std::optional<QColor> &color);

  QMenu *mMenu = nullptr;
  QAction *mOtherItem = nullptr;
  std::optional<QColor> mCurrentColor = QColor(Qt::white);
};

}  // namespace vesk
