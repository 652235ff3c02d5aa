#pragma once

#include "editors/graphics/GraphicOptions.h"

#include <QWidget>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QToolButton;

namespace vesk {

class HVNDropDownColorWell;

// The contents of the tool palette (ToolPaletteWindow, framed by "ToolsSideBar") that slides out
// beside the image editor: the four tools, the
// colour well, the line width (three width buttons and a typed width of 1 to 20), the font button
// (text tool only), undo and redo, and the Framix button (only when Framix is installed). It only
// shows state and reports choices; the editor controller decides. Tab reaches every control in that
// order; Return and Enter press the buttons as Space does. GUI thread only.
class ToolPalette : public QWidget {
  Q_OBJECT
 public:
  explicit ToolPalette(QWidget *parent = nullptr);

  // The typed width when it is a whole number from 1 to 20, else `current`.
  static int acceptedLineWidth(const QString &typed, int current);

  void selectTool(EditorTool tool);
  std::optional<EditorTool> selectedTool() const;
  void setColor(const QColor &color);
  void setLineWidth(int width);
  // Width controls: shown for the arrow and the rectangle.
  void setWidthControlsVisible(bool visible);
  void setFontButtonVisible(bool visible);
  void setFramixButtonVisible(bool visible);
  // The Framix button's tooltip: what it does with Framix installed, what Framix offers without.
  void setFramixInstalled(bool installed);
  void setUndoEnabled(bool enabled);
  void setRedoEnabled(bool enabled);

  QAbstractButton *toolButton(EditorTool tool) const;
  HVNDropDownColorWell *colorWell() const { return mColorWell; }
  QLineEdit *widthField() const { return mWidthField; }
  QAbstractButton *undoButton() const;
  QAbstractButton *redoButton() const;
  QAbstractButton *fontButton() const;
  QAbstractButton *framixButton() const;

 Q_SIGNALS:
  void toolChosen(vesk::EditorTool tool);
  void colorChosen(const QColor &color);
  void lineWidthChosen(int width);
  void undoClicked();
  void redoClicked();
  void fontClicked();
  void framixClicked();

 private:
  QToolButton *makeButton(const QString &name, const QString &icon);
  void widthTyped();

  QButtonGroup *mTools = nullptr;
  HVNDropDownColorWell *mColorWell = nullptr;
  QWidget *mWidthBox = nullptr;
  QLineEdit *mWidthField = nullptr;
  QToolButton *mFontButton = nullptr;
  QToolButton *mUndoButton = nullptr;
  QToolButton *mRedoButton = nullptr;
  QToolButton *mFramixButton = nullptr;
  int mLineWidth = 3;
};

}  // namespace vesk
