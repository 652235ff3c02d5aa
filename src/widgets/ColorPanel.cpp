/*
 * Keeps one lazily built, non-modal colour dialog and routes its colour changes. orderFront sets
 * the start colour silently, records the target and its handler, and shows the panel. Every later
 * change from the dialog goes through deliver, both to that handler and to the last widget focused
 * outside the panel when that widget is a SelectiveColorWellTextView.
 */
#include "widgets/ColorPanel.h"

#include "widgets/SelectiveColorWellTextView.h"
#include "widgets/WindowTitles.h"

#include <QApplication>
#include <QColorDialog>

namespace vesk {

ColorPanel &ColorPanel::shared() {
  static ColorPanel panel;
  return panel;
}

// The dialog is built on first use only, and the focus hook is installed then. So the first
// responder is tracked only from that moment, seeded with whatever widget has the focus now.
QColorDialog &ColorPanel::dialog() {
  if (!mDialog) {
    // Never deleted: it lives as long as the application, as one shared panel does.
    mDialog = new QColorDialog();
    WindowTitles::name(*mDialog, QStringLiteral("ColorPanel"));
    mDialog->setOption(QColorDialog::ShowAlphaChannel);
    mDialog->setOption(QColorDialog::NoButtons);
    mDialog->setModal(false);
    QObject::connect(mDialog, &QColorDialog::currentColorChanged, mDialog,
                     [this](const QColor &c) { deliver(c); });
    // Focus moving into the panel itself is ignored, so the remembered widget stays the one the
    // user worked in before picking a colour.
    QObject::connect(qApp, &QApplication::focusChanged, mDialog, [this](QWidget *, QWidget *now) {
      if (now && mDialog && now->window() != mDialog.data()) mFirstResponder = now;
    });
    if (QWidget *focus = QApplication::focusWidget()) mFirstResponder = focus;
  }
  return *mDialog;
}

void ColorPanel::orderFront(const QColor &color, QObject *target, ChangeHandler onChange) {
  QColorDialog &d = dialog();
  mQuiet = true;  // setting the start colour is not a change
  d.setCurrentColor(color);
  mQuiet = false;
  mTarget = target;
  mOnChange = std::move(onChange);
  d.show();
  d.raise();
}

void ColorPanel::orderOut() {
  if (mDialog) mDialog->hide();
}

QObject *ColorPanel::activeTarget() const {
  return mDialog && mDialog->isVisible() ? mTarget.data() : nullptr;
}

QColor ColorPanel::color() const { return mDialog ? mDialog->currentColor() : QColor(); }

void ColorPanel::setColor(const QColor &color) { dialog().setCurrentColor(color); }

void ColorPanel::deliver(const QColor &color) {
  if (mQuiet) return;
  if (mTarget && mOnChange) mOnChange(color);
  if (auto *text = qobject_cast<SelectiveColorWellTextView *>(mFirstResponder.data()))
    text->changeColor(color);
}

}  // namespace vesk
