#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace vesk {

// The keyboard focus as the kit's own painted controls show it: a light blue rounded outline
// inside the control's bounds (drawn within them, so the see-through windows' shapes and the
// neighbours stay as they are), and the focus told to assistive tools where it is only shown.
// GUI thread only.
namespace FocusRing {

inline const QColor kColor{100, 180, 255};
constexpr double kWidth = 2;

// Draws the ring inside `bounds` with corners of `radius`.
void paint(QPainter &painter, const QRectF &bounds, double radius = 5);

// A style sheet rule that draws the ring on the controls `selector` names ("QPushButton") while
// they have the focus: for controls a style sheet draws, which show no focus of their own.
QString styleSheetRule(const QString &selector, double radius = 5);

// Tells assistive tools that `control` has the keyboard focus although its window does not (a
// panel that never takes the focus, whose keys come from the window the user works in).
void announce(QWidget &control);

}  // namespace FocusRing
}  // namespace vesk
