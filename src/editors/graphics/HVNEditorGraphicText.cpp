/*
 * Implements an editable text box. The text lives in a QTextDocument owned by the graphic. While
 * editing, a text view laid over the canvas edits that same document, and the canvas draws only
 * the box and a dashed frame; otherwise the graphic draws the letters itself. editInView opens the
 * view, and stopEditingInView closes it and turns each difference from the last snapshot into an
 * undo step. Every change goes through changed(), which bumps the content version and reports the
 * old and new extents together. A TextEditingHost supplies the view's parent, geometry and
 * keyboard focus for the length of an edit.
 */
#include "editors/graphics/HVNEditorGraphicText.h"

#include "editors/graphics/TextEditingHost.h"
#include "editors/model/ImageEditorModel.h"
#include "log/HVLog.h"
#include "widgets/SelectiveColorWellTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace vesk {

namespace {

// A width limit at or above this means no wrapping; requiredSize turns it into a text width of -1.
constexpr double kUnlimited = 1000000;

GraphicOptions textOptions(GraphicOptions options) {
  // Text never strokes its box, so the width is zeroed before the base classes see the options.
  options.lineWidth = 0;
  return options;
}

}  // namespace

HVNEditorGraphicText::HVNEditorGraphicText(ImageEditorModel *model, GraphicOptions options)
    : HVNEditorGraphicRectangle(model, textOptions(std::move(options))) {
  // With no margin, the laid-out text starts exactly at the box's top-left corner.
  mContents->setDocumentMargin(0);
  mContents->setDefaultFont(this->options().font);
}

// Closing the view detaches it from the document before this graphic and its document go away.
HVNEditorGraphicText::~HVNEditorGraphicText() { closeTextView(); }

QString HVNEditorGraphicText::text() const { return mContents->toPlainText(); }

void HVNEditorGraphicText::creationEnded() {
  const QRectF r = bounds();
  // A drag of 15 by 40 still counts as a click, because one of its sides is under 20.
  mNodrag = points().size() < 2 || r.width() < kLeastBoxSize || r.height() < kLeastBoxSize;
}

void HVNEditorGraphicText::editInView(TextEditingHost &host) {
  if (points().isEmpty()) {
    return;
  }
  // Any earlier view is closed first, so only one view edits the document at a time.
  closeTextView();
  mHost = &host;
  mIsEditing = true;
  // A click (or a drag too small for a box) makes a box that grows from point 0 with the text.
  if (mNodrag || points().size() < 2) {
    const QPointF origin = points().first();
    // The box collapses to nothing at point 0, and textDidChange then grows it to fit the text.
    setPointsQuietly({origin, origin});
    mGrowsWithText = true;
  } else {
    mGrowsWithText = false;
  }

  auto *view = new SelectiveColorWellTextView(host.textEditorParent());
  view->setObjectName(QStringLiteral("TextGraphicEditor"));
  view->setAccessibleName(QStringLiteral("Text"));
  view->setIgnoresColorPanel(SelectiveColorWellTextView::ColorPanelChanges::Ignored);
  view->setAcceptRichText(false);
  view->setFrameStyle(QFrame::NoFrame);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A growing box never wraps; a dragged box wraps at its width.
  view->setLineWrapMode(mGrowsWithText ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
  view->setDocument(mContents.get());
  // The graphic draws the box on the canvas beneath; the text view shows the letters only.
  QPalette palette = view->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, strokeColor());
  view->setPalette(palette);
  view->setAutoFillBackground(false);
  view->viewport()->setAutoFillBackground(false);
  view->setFont(options().font);
  mContents->setDefaultFont(options().font);
  mTextEditor = view;
  // Setting the view up is not typing: the edit's own undo starts empty.
  mContents->clearUndoRedoStacks();
  // The view is the connection's context object, so the connection ends when the view is deleted.
  QObject::connect(view, &QTextEdit::textChanged, view, [this] { textDidChange(); });

  placeTextView();
  view->show();
  view->setFocus(Qt::OtherFocusReason);
  // Called once right away so the box fits any existing text before the first keystroke.
  textDidChange();
  host.textEditingStarted(*this);
}

void HVNEditorGraphicText::placeTextView() {
  if (!mTextEditor || !mHost) {
    return;
  }
  QRect geometry = mHost->textEditorGeometry(bounds());
  // A box smaller than 30 in either direction still gets a view of at least 30 by 30.
  geometry.setSize(geometry.size().expandedTo(QSize(30, 30)));
  mTextEditor->setGeometry(geometry);
}

void HVNEditorGraphicText::closeTextView() {
  if (!mTextEditor) {
    return;
  }
  // The member is cleared first, so a nested call to closeTextView returns at once.
  SelectiveColorWellTextView *view = mTextEditor;
  mTextEditor = nullptr;
  const bool hadFocus = view->hasFocus();
  // Disconnecting before hiding and detaching means nothing the view emits from now on reaches
  // this graphic.
  QObject::disconnect(view, nullptr, nullptr, nullptr);
  view->hide();
  // The view gets a document of its own, so it never refers to ours after this point.
  view->setDocument(nullptr);
  view->deleteLater();
  // The text view's own typing undo ends with the edit.
  mContents->clearUndoRedoStacks();
  // Focus goes back to the host only if the view held it, so focus elsewhere is left alone.
  if (hadFocus && mHost) {
    mHost->restoreKeyboardFocus();
  }
}

void HVNEditorGraphicText::stopEditingInView() {
  // The extent from before the edit ends is kept so the repaint also covers the dashed frame that
  // disappears.
  const QRectF before = drawingExtent();
  if (mIsEditing) {
    closeTextView();
  }
  const QString current = text();
  // With no snapshot yet (the first edit of a new text), no step is registered; the creation's own
  // step covers it.
  if (mPreviousContents && *mPreviousContents != current) {
    // Each step holds a shared pointer to the graphic, keeping it alive for as long as the step
    // exists, and restores the snapshot value.
    registerUndo([self = std::static_pointer_cast<HVNEditorGraphicText>(shared_from_this()),
                  old = *mPreviousContents] { self->setContents(old); });
  }
  if (mPreviousFontColor && *mPreviousFontColor != strokeColor()) {
    registerUndo([self = shared_from_this(), old = *mPreviousFontColor] { self->changeColor(old); });
  }
  if (mPreviousBackgroundColor && *mPreviousBackgroundColor != backgroundColor()) {
    registerUndo([self = std::static_pointer_cast<HVNEditorGraphicText>(shared_from_this()),
                  old = *mPreviousBackgroundColor] { self->changeBackgroundColor(old); });
  }
  // The new snapshot is what the next edit will be compared with.
  mPreviousContents = current;
  mPreviousFontColor = strokeColor();
  mPreviousBackgroundColor = backgroundColor();
  mIsEditing = false;
  mHost = nullptr;
  changed(before);
}

void HVNEditorGraphicText::setContents(const QString &contents) {
  const QRectF before = drawingExtent();
  // The step reverts to the text as it is now, before the new contents go in.
  registerUndo([self = std::static_pointer_cast<HVNEditorGraphicText>(shared_from_this()),
                old = text()] { self->setContents(old); });
  {
    // Blocking the document's signals keeps this change from reaching the view as typing.
    const QSignalBlocker quiet(mContents.get());
    mContents->setPlainText(contents);
  }
  // The snapshot follows, or the next edit would record a change nobody made.
  if (!mIsEditing) {
    mPreviousContents = contents;
  }
  changed(before);
}

void HVNEditorGraphicText::textDidChange() {
  const QRectF before = drawingExtent();
  // Only a click-made box grows, and only while it is being edited.
  if (mIsEditing && mGrowsWithText && points().size() >= 2) {
    const QRectF box = bounds();
    // Measured without wrapping. If the text needs 85.3 by 30 and the box at (10, 10) is 20 by 20,
    // p1 moves to (95, 40).
    const QSizeF required = requiredSize(kUnlimited);
    QPointF p0 = points()[0];
    QPointF p1 = points()[1];
    bool grew = false;
    // The box only ever grows; deleting text does not shrink it.
    if (required.height() > box.height() && p0.y() + required.height() > p1.y()) {
      p1.setY(p0.y() + required.height());
      grew = true;
    }
    if (required.width() > box.width() && p0.x() + std::round(required.width()) > p1.x()) {
      p1.setX(p0.x() + std::round(required.width()));
      grew = true;
    }
    if (grew) {
      setPointsQuietly({p0, p1});
    }
  }
  // The view follows the box on every change, whether or not the box grew.
  placeTextView();
  changed(before);
}

QSizeF HVNEditorGraphicText::requiredSize(double widthLimit) const {
  const QString contents = text();
  if (contents.isEmpty()) {
    // Empty text still gets a 20 by 20 box.
    return {kLeastBoxSize, kLeastBoxSize};
  }
  // A separate document does the measuring, so the text width of mContents stays as it was.
  QTextDocument layout;
  layout.setDocumentMargin(0);
  layout.setDefaultFont(options().font);
  layout.setPlainText(contents);
  layout.setTextWidth(widthLimit >= kUnlimited ? -1 : widthLimit);
  // Text measuring 57.2 by 16 gives 58.2 by 20: one is added to the ideal width, and each side is
  // at least 20.
  return {std::max(kLeastBoxSize, layout.idealWidth() + 1),
          std::max(kLeastBoxSize, layout.size().height())};
}

void HVNEditorGraphicText::applyFontToText() {
  mContents->setDefaultFont(options().font);
  if (mTextEditor) {
    mTextEditor->setFont(options().font);
  }
}

void HVNEditorGraphicText::setFont(const QFont &font) {
  mutableOptions().font = font;
  applyFontToText();
  // textDidChange regrows the box for the new font and reports the change.
  textDidChange();
}

void HVNEditorGraphicText::changeColor(const QColor &color) {
  // Outside an edit the base class makes the change, and the snapshot follows it, so the next
  // edit's end records no second step.
  if (!mIsEditing) {
    HVNEditorGraphicRectangle::changeColor(color);
    mPreviousFontColor = color;
    return;
  }
  const QRectF before = drawingExtent();
  // While editing, only the option and the view's palette change; stopEditingInView later compares
  // with the snapshot and registers a single step.
  mutableOptions().strokeColor = color;
  if (mTextEditor) {
    QPalette palette = mTextEditor->palette();
    palette.setColor(QPalette::Text, color);
    mTextEditor->setPalette(palette);
  }
  changed(before);
}

void HVNEditorGraphicText::setBackgroundColor(const std::optional<QColor> &color) {
  const QRectF before = drawingExtent();
  mutableOptions().backgroundColor = color;
  changed(before);
}

void HVNEditorGraphicText::changeBackgroundColor(const std::optional<QColor> &color) {
  // The step restores the previous box colour by calling this method again.
  registerUndo([self = std::static_pointer_cast<HVNEditorGraphicText>(shared_from_this()),
                old = backgroundColor()] { self->changeBackgroundColor(old); });
  setBackgroundColor(color);
  if (!mIsEditing) {
    mPreviousBackgroundColor = color;
  }
}

void HVNEditorGraphicText::setDrawsBackground(bool draws) {
  const QRectF before = drawingExtent();
  mutableOptions().background = draws;
  changed(before);
}

void HVNEditorGraphicText::toggleBackground(bool draws) { setDrawsBackground(draws); }

void HVNEditorGraphicText::toggleUnderline() {
  QFont font = options().font;
  // The underline state is tracked in mUnderlined rather than read from the font, so the toggle
  // follows its own flag.
  mUnderlined = !mUnderlined;
  font.setUnderline(mUnderlined);
  setFont(font);
}

void HVNEditorGraphicText::toggleItalic() {
  // The font is the text's, not its first letter's, so an empty text turns italic too.
  QFont font = options().font;
  HVLogWithPrefix(LogCategory::UI, "Font is %s", qPrintable(font.toString()));
  font.setItalic(true);
  setFont(font);
}

// An empty text counts as valid only while it is being edited.
bool HVNEditorGraphicText::isValid() const { return mIsEditing || !text().isEmpty(); }

bool HVNEditorGraphicText::heightTooSmall() const {
  // The height is measured between the two points, whichever of them is higher.
  return points().size() >= 2 && std::abs(points()[1].y() - points()[0].y()) < kMinimumHeight;
}

void HVNEditorGraphicText::drawShape(QPainter &painter) const {
  if (points().size() < 2) {
    return;
  }
  // Only the box is drawn in the shape pass; the letters come in drawOverShape, so any shadow
  // comes from the box and never from the letters.
  drawBackground(painter, bounds());
}

void HVNEditorGraphicText::drawOverShape(QPainter &painter) const {
  if (points().size() < 2) {
    return;
  }
  const QRectF r = bounds();
  // While editing, the view shows the letters, so only the dashed frame, 2 outside the box, is
  // drawn.
  if (mIsEditing) {
    QPen dashes(Qt::black, 2);
    // Dashes and gaps are measured in pen widths, so at width 2 each is 1 pixel.
    dashes.setDashPattern({0.5, 0.5});
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(-2, -2, 2, 2));
    return;
  }
  drawLetters(painter, r);
}

void HVNEditorGraphicText::drawLetters(QPainter &painter, const QRectF &rect) const {
  if (mContents->isEmpty()) {
    return;
  }
  // The text is laid out at the box width, so a dragged box wraps the same way it did in its view.
  mContents->setTextWidth(rect.width());
  QAbstractTextDocumentLayout::PaintContext context;
  // The letters take the stroke colour from the palette, not from a painter pen.
  context.palette.setColor(QPalette::Text, strokeColor());
  painter.save();
  // The layout draws from its own origin, so the painter moves to the box corner and is restored
  // afterwards.
  painter.translate(rect.topLeft());
  mContents->documentLayout()->draw(&painter, context);
  painter.restore();
}

void HVNEditorGraphicText::drawBackground(QPainter &painter, const QRectF &rect) const {
  if (const auto color = backgroundColor()) {
    painter.fillRect(rect, *color);
  }
}

void HVNEditorGraphicText::graphicDidMoveToModel(ImageEditorModel *model) {
  // Only a removal from any model during an open edit needs handling; additions, and removals
  // outside an edit, change nothing here.
  if (model || !mIsEditing || !mTextEditor) {
    return;
  }
  // Taken out of the model while being edited (an undo of its creation): the edit is over.
  TextEditingHost *host = mHost;
  closeTextView();
  mIsEditing = false;
  mHost = nullptr;
  if (host) {
    host->textLeftModelWhileEditing(*this);
    host->restoreKeyboardFocus();
  }
}

void HVNEditorGraphicText::changed(const QRectF &before) {
  // Reporting the union of the old and new extents repaints both where the text was and where it
  // is now.
  bumpContentVersion();
  contentChanged(before.united(drawingExtent()));
}

}  // namespace vesk
