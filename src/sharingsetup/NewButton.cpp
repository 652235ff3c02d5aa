/*
 * Draws the sharing bar's New button. The whole look comes from NewButtonCell's bezel, which
 * paints a dashed rounded outline and the word "New" in white or light grey. NewButton keeps its
 * active flag in step with the cell's and repaints when the flag changes.
 */
#include "sharingsetup/NewButton.h"

#include "core/Localization.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

namespace vesk {

void NewButtonCell::drawBezelWithFrame(QPainter &painter, const QRectF &frame,
                                       const QAbstractButton &) const {
  const QColor colour = mIsActive ? QColor(Qt::white) : QColor(Qt::lightGray);
  // Inset by one point and one point shorter at the bottom (y down).
  const QRectF outline = frame.adjusted(1, 1, -1, -2);
  QPainterPath path;
  path.addRoundedRect(outline, 5, 5);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Clipping to the path cuts off the outer half of the 3-point pen, so 1.5 points show inside the
  // outline.
  painter.setClipPath(path);
  QPen pen(colour, 3);
  // Qt measures dash patterns in pen widths, so 2/3 × 3 gives 2-point dashes and 2-point gaps.
  pen.setDashPattern({2.0 / 3.0, 2.0 / 3.0});  // 2-point dashes at a 3-point width
  painter.setPen(pen);
  painter.drawPath(path);
  painter.restore();
  // The pen is set after restore(), so the label is drawn without the clip or the dash pattern.
  painter.setPen(colour);
  painter.drawText(outline, Qt::AlignCenter, localizedString("New", "Vesk"));
}

NewButton::NewButton(QWidget *parent) : VeskButton(std::make_unique<NewButtonCell>(), parent) {
  // Sets the button's own text as well, even though the cell's drawTitle draws nothing.
  setText(localizedString("New", "Vesk"));
}

void NewButton::setIsActive(bool active) {
  mIsActive = active;
  // The cell draws from its own copy of the flag, so the copy is updated before the repaint.
  static_cast<NewButtonCell &>(cell()).setIsActive(active);
  update();
}

}  // namespace vesk
