/*
 * A text edit that filters colour changes through two lists of registered wells. Colour-panel
 * changes recolour the text unless the view is set to ignore the panel or an ignored well is
 * active. Background changes apply only while a selected background well is active, or always when
 * no such well is registered. Wells are held as QPointer, so a destroyed well reads as null and
 * counts as inactive.
 */
#include "widgets/SelectiveColorWellTextView.h"

#include "widgets/HVNDropDownColorWell.h"

namespace vesk {

SelectiveColorWellTextView::SelectiveColorWellTextView(QWidget *parent) : QTextEdit(parent) {
  setObjectName(QStringLiteral("SelectiveColorWellTextView"));
}

void SelectiveColorWellTextView::add(WellList &list, HVNDropDownColorWell *well) {
  // A null well is never stored. Adding the same well twice stores it twice.
  if (well) list.append(well);
}

void SelectiveColorWellTextView::remove(WellList &list, HVNDropDownColorWell *well) {
  // Removes every entry equal to `well`, so one call undoes repeated adds. Passing null also drops
  // the entries whose wells were destroyed.
  list.removeIf([well](const QPointer<HVNDropDownColorWell> &p) { return p.data() == well; });
}

bool SelectiveColorWellTextView::anyActive(const WellList &list) {
  // Null entries (destroyed wells) count as inactive, and an empty list gives false.
  return std::any_of(list.begin(), list.end(),
                     [](const QPointer<HVNDropDownColorWell> &p) { return p && p->isActive(); });
}

void SelectiveColorWellTextView::addIgnoredColorWell(HVNDropDownColorWell *w) { add(mIgnoredColorWells, w); }
void SelectiveColorWellTextView::addSelectedBackgroundColorWell(HVNDropDownColorWell *w) {
  add(mSelectedBackgroundColorWells, w);
}
void SelectiveColorWellTextView::removeSelectedBackgroundColorWell(HVNDropDownColorWell *w) {
  remove(mSelectedBackgroundColorWells, w);
}

void SelectiveColorWellTextView::changeColor(const QColor &color) {
  if (mIgnoresColorPanel == ColorPanelChanges::Ignored || anyActive(mIgnoredColorWells)) return;
  // The text only: a background in the text's colour would hide the text. The background changes
  // through setBackgroundColor, from its own well.
  setTextColor(color);
}

void SelectiveColorWellTextView::setBackgroundColor(const QColor &color) {
  // An empty list means no filter: with no selected background wells registered, every call
  // recolours the palette's Base role.
  if (!mSelectedBackgroundColorWells.isEmpty() && !anyActive(mSelectedBackgroundColorWells)) return;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, color);
  setPalette(pal);
}

void SelectiveColorWellTextView::changeDocumentBackgroundColor(const QColor &color) {
  setBackgroundColor(color);
}

QColor SelectiveColorWellTextView::backgroundColor() const {
  return palette().color(QPalette::Base);
}

}  // namespace vesk
