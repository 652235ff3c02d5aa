#pragma once

#include "editors/graphics/HVNEditorGraphicRectangle.h"
#include "widgets/SelectiveColorWellTextView.h"

#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <memory>
#include <optional>

namespace vesk {

class TextEditingHost;

// A text box, edited in place through a text view laid over the canvas. A box made by a click
// grows with what is typed; a dragged box keeps its size and wraps. The text, its colour and its
// box colour become undo steps when an edit ends: the typing of one edit is one step, and the first
// edit of a new text adds none beyond its creation. Hit anywhere inside (within 3 outside); never
// shorter than 24 when resized. GUI thread only.
class HVNEditorGraphicText : public HVNEditorGraphicRectangle {
 public:
  static constexpr double kMinimumHeight = 24;
  static constexpr double kLeastBoxSize = 20;

  // Starts editing; "lineWidth" is forced to 0.
  HVNEditorGraphicText(ImageEditorModel *model, GraphicOptions options);
  ~HVNEditorGraphicText() override;

  // After the creating drag: a drag smaller than 20 either way counts as a click.
  void creationEnded();
  // Opens the text view on `host` (a click-made box grows with the text from point 0).
  void editInView(TextEditingHost &host);
  // Re-edits an existing text (a double-click).
  void startEditingInView(TextEditingHost &host) { editInView(host); }
  // Ends the edit: removes the text view and registers the edit's undo steps.
  void stopEditingInView();
  bool isEditing() const { return mIsEditing; }
  // Whether an edit of this text has ever ended (a new text has none).
  bool hasSnapshot() const { return mPreviousContents.has_value(); }
  SelectiveColorWellTextView *textEditor() const { return mTextEditor; }

  QString text() const;
  // Undoable: installs `text`.
  void setContents(const QString &text);
  // Typing while editing (also what the text view reports): grows a click-made box to fit.
  void textDidChange();
  // The box that holds the text in a width of `widthLimit`: at least 20 by 20.
  QSizeF requiredSize(double widthLimit) const;

  QFont font() const { return options().font; }
  void setFont(const QFont &font);
  QColor textColor() const { return strokeColor(); }
  // While editing the undo step comes when the edit ends; otherwise undoable at once.
  void changeColor(const QColor &color) override;
  std::optional<QColor> backgroundColor() const { return options().backgroundColor; }
  // The box colour; none draws the letters alone. No undo step (the edit's end makes one).
  void setBackgroundColor(const std::optional<QColor> &color);
  // Undoable.
  void changeBackgroundColor(const std::optional<QColor> &color);
  bool drawsBackground() const { return options().background; }
  void setDrawsBackground(bool draws);
  void toggleBackground(bool draws);
  void toggleUnderline();
  void toggleItalic();

  bool isValid() const override;
  bool nodrag() const override { return mNodrag; }
  bool heightTooSmall() const override;
  bool underPoint(QPointF point) const override { return insideGrownRect(point); }
  // The dashed frame of an edit lies 2 outside the box and is 2 wide.
  QRectF boundingBox() const override { return bounds().adjusted(-3, -3, 3, 3); }
  bool castsShadow() const override { return false; }
  void drawShape(QPainter &painter) const override;
  void drawOverShape(QPainter &painter) const override;
  void graphicDidMoveToModel(ImageEditorModel *model) override;

  // Draws the letters of the text in `rect`.
  void drawLetters(QPainter &painter, const QRectF &rect) const;

 protected:
  // The box behind the letters: filled with the background colour.
  virtual void drawBackground(QPainter &painter, const QRectF &rect) const;

 private:
  void closeTextView();
  void placeTextView();
  void applyFontToText();
  void changed(const QRectF &before);

  std::unique_ptr<QTextDocument> mContents = std::make_unique<QTextDocument>();
  QPointer<SelectiveColorWellTextView> mTextEditor;   // owned by the canvas while shown
  TextEditingHost *mHost = nullptr;                    // while editing
  bool mIsEditing = true;
  bool mNodrag = false;
  bool mGrowsWithText = false;
  bool mUnderlined = false;
  // The state at the end of the last edit (none before the first).
  std::optional<QString> mPreviousContents;
  std::optional<QColor> mPreviousFontColor;
  std::optional<std::optional<QColor>> mPreviousBackgroundColor;
};

}  // namespace vesk
