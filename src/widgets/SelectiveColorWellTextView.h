#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QTextEdit>

namespace vesk {

class HVNDropDownColorWell;

// The text view of the editor's text graphic. It can ignore the shared colour panel, so that a
// colour picked for something else does not recolour the text being edited.
class SelectiveColorWellTextView : public QTextEdit {
  Q_OBJECT
 public:
  enum class ColorPanelChanges { Taken, Ignored };

  explicit SelectiveColorWellTextView(QWidget *parent = nullptr);

  // While any of these wells is active, colour-panel changes leave the text alone.
  void addIgnoredColorWell(HVNDropDownColorWell *well);
  // When not empty, background changes apply only while one of these is active.
  void addSelectedBackgroundColorWell(HVNDropDownColorWell *well);
  void removeSelectedBackgroundColorWell(HVNDropDownColorWell *well);

  void setIgnoresColorPanel(ColorPanelChanges changes) { mIgnoresColorPanel = changes; }

  // A change from the colour panel: recolours the selected text, never the background.
  void changeColor(const QColor &color);
  // The background; while selected background wells are registered, only when one is active.
  void setBackgroundColor(const QColor &color);
  void changeDocumentBackgroundColor(const QColor &color);
  QColor backgroundColor() const;

 private:
  using WellList = QList<QPointer<HVNDropDownColorWell>>;
  static void add(WellList &list, HVNDropDownColorWell *well);
  static void remove(WellList &list, HVNDropDownColorWell *well);
  static bool anyActive(const WellList &list);

  WellList mIgnoredColorWells;
  WellList mSelectedBackgroundColorWells;
  ColorPanelChanges mIgnoresColorPanel = ColorPanelChanges::Taken;
};

}  // namespace vesk
