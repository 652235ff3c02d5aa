/*
 * Builds the whole palette once in the constructor: tool buttons in an exclusive group whose ids
 * are the tools' enum values, the colour well, a width box of three preset buttons over a typed
 * field, and the font, undo, redo and Framix buttons. Each control only reports through a signal.
 * The setters reflect the controller's state back, and `selectTool` does this without echoing
 * `toolChosen`. `mLineWidth` is shared by the preset buttons, the typed field and `setLineWidth`,
 * so all three stay in step.
 */
#include "editors/controller/ToolPalette.h"

#include "core/Localization.h"
#include "editors/EditorArt.h"
#include "editors/controller/EditorTools.h"
#include "widgets/FieldEdits.h"
#include "widgets/FocusRing.h"
#include "widgets/HVNDropDownColorWell.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

// One preset button is made per entry, each tagged with twice the width it chooses.
constexpr int kWidthButtonWidths[] = {1, 3, 5};
// The palette's width, and its column's margin on either side.
constexpr int kWidth = 56;
// The Framix button is as wide as the column's inside: 56 - 2 * 4 = 48.
constexpr int kSideMargin = 4;

// A palette button as the keyboard uses it: the kit's focus ring (the style's is lost on the dark
// palette), and Return or Enter pressing it as Space does.
class PaletteButton : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  void paintEvent(QPaintEvent *event) override {
    QToolButton::paintEvent(event);
    // The ring is drawn over the normal drawing, only while the button has keyboard focus.
    if (!hasFocus()) return;
    QPainter painter(this);
    FocusRing::paint(painter, rect(), 4);
  }
  void keyPressEvent(QKeyEvent *event) override {
    // The keypad modifier is masked off, so keypad Enter counts as Return; Return with Shift or
    // another modifier goes to the normal key handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // Holding the key clicks once, since auto-repeats are swallowed; the key is consumed either
      // way.
      if (!event->isAutoRepeat()) click();
      return;
    }
    QToolButton::keyPressEvent(event);
  }
};

// Draws a white, flat-capped line of the given pen width across an 18x12 transparent pixmap at y
// 6, from x 2 to 16.
QIcon lineIcon(int width) {
  QPixmap pixmap(18, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(2, 6), QPointF(16, 6));
  return QIcon(pixmap);
}

}  // namespace

ToolPalette::ToolPalette(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ToolPalette"));

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(kSideMargin, 16, kSideMargin, 10);
  column->setSpacing(4);

  mTools = new QButtonGroup(this);
  mTools->setExclusive(true);
  // Registering each button under its tool's int value is what lets `toolButton`, `selectTool` and
  // `selectedTool` cast between id and tool.
  for (const EditorToolFacts &tool : editorTools()) {
    QToolButton *button =
        makeButton(localizedString(tool.title, "Vesk"), QString::fromLatin1(tool.icon));
    button->setCheckable(true);
    button->setFixedSize(36, 32);
    mTools->addButton(button, static_cast<int>(tool.tool));
    column->addWidget(button, 0, Qt::AlignHCenter);
  }
  // Toggled, not clicked: assistive tools toggle a checkable button without clicking it.
  connect(mTools, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    // Switching tools toggles the old button off and the new one on; only the checked toggle
    // emits.
    if (checked) Q_EMIT toolChosen(static_cast<EditorTool>(id));
  });

  column->addSpacing(6);
  mColorWell = new HVNDropDownColorWell(HVNDropDownColorWell::NoneItem::Absent, this);
  mColorWell->setAccessibleName(localizedString("Color", "Vesk"));
  mColorWell->setToolTip(localizedString("Color", "Vesk"));
  column->addWidget(mColorWell, 0, Qt::AlignHCenter);
  connect(mColorWell, &HVNDropDownColorWell::colorSelected, this, [this] {
    // The well may report no colour, and then nothing is emitted.
    if (const auto color = mColorWell->color()) {
      Q_EMIT colorChosen(*color);
    }
  });

  mWidthBox = new QWidget(this);
  auto *widthColumn = new QVBoxLayout(mWidthBox);
  widthColumn->setContentsMargins(0, 4, 0, 0);
  widthColumn->setSpacing(2);
  for (const int width : kWidthButtonWidths) {
    auto *button = new PaletteButton(mWidthBox);
    const QString name = localizedString("Line Width %1", "Vesk").arg(width);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setIcon(lineIcon(width));
    button->setAutoRaise(true);
    button->setFixedSize(36, 16);
    // The button's tag is twice the width it chooses.
    button->setProperty("tag", 2 * width);
    connect(button, &QToolButton::clicked, this, [this, button] {
      // For example, the width-5 button carries tag 10, so 10 / 2 = 5 is stored, shown in the
      // field and emitted.
      setLineWidth(button->property("tag").toInt() / 2);
      Q_EMIT lineWidthChosen(mLineWidth);
    });
    widthColumn->addWidget(button, 0, Qt::AlignHCenter);
  }
  mWidthField = new QLineEdit(mWidthBox);
  mWidthField->setObjectName(QStringLiteral("WidthField"));
  mWidthField->setAccessibleName(localizedString("Line Width", "Vesk"));
  mWidthField->setToolTip(localizedString("Line Width", "Vesk"));
  mWidthField->setAlignment(Qt::AlignCenter);
  mWidthField->setFixedWidth(36);
  // The field starts showing the default width of 3.
  FieldEdits::load(*mWidthField, QString::number(mLineWidth));
  connect(mWidthField, &QLineEdit::editingFinished, this, &ToolPalette::widthTyped);
  // A whole width is taken as it shows, also one a screen reader sets (its text ends no editing);
  // the field is tidied when the editing ends.
  FieldEdits::onUserEdit(*mWidthField, this, [this](const QString &shown) {
    // Passing 0 as the fallback marks unacceptable text: "25" or "abc" give 0 and are ignored. "7"
    // while the width is 3 is stored and emitted, and the field's text is left as typed.
    const int width = acceptedLineWidth(shown, 0);
    if (width == 0 || width == mLineWidth) return;
    mLineWidth = width;
    Q_EMIT lineWidthChosen(width);
  });
  widthColumn->addWidget(mWidthField, 0, Qt::AlignHCenter);
  column->addWidget(mWidthBox, 0, Qt::AlignHCenter);

  mFontButton = makeButton(localizedString("Font", "Vesk"), QStringLiteral("fontButton"));
  connect(mFontButton, &QToolButton::clicked, this, &ToolPalette::fontClicked);
  column->addWidget(mFontButton, 0, Qt::AlignHCenter);

  column->addStretch(1);
  mUndoButton = makeButton(localizedString("Undo", "Vesk"), QStringLiteral("undo"));
  mRedoButton = makeButton(localizedString("Redo", "Vesk"), QStringLiteral("redo"));
  connect(mUndoButton, &QToolButton::clicked, this, &ToolPalette::undoClicked);
  connect(mRedoButton, &QToolButton::clicked, this, &ToolPalette::redoClicked);
  column->addWidget(mUndoButton, 0, Qt::AlignHCenter);
  column->addWidget(mRedoButton, 0, Qt::AlignHCenter);
  mUndoButton->setEnabled(false);
  mRedoButton->setEnabled(false);

  mFramixButton = new PaletteButton(this);
  mFramixButton->setAccessibleName(QStringLiteral("Edit in Framix\u00ae"));
  // Called before the button is shown, so its tooltip starts as the not-installed wording.
  setFramixInstalled(false);
  mFramixButton->setText(QStringLiteral("Framix"));
  mFramixButton->setStyleSheet(QStringLiteral("color: rgb(48, 149, 180);"));
  mFramixButton->setAutoRaise(true);
  // Small, and as wide as the palette, so the whole word fits.
  QFont small = mFramixButton->font();
  small.setPixelSize(10);
  mFramixButton->setFont(small);
  mFramixButton->setFixedWidth(kWidth - 2 * kSideMargin);
  connect(mFramixButton, &QToolButton::clicked, this, &ToolPalette::framixClicked);
  column->addWidget(mFramixButton, 0, Qt::AlignHCenter);
  // Hidden before the height is fixed below, so the layout's size hint leaves it out until
  // `setFramixButtonVisible` shows it.
  mFramixButton->hide();

  setFixedWidth(kWidth);
  // The height is pinned to the layout's hint; it is recomputed whenever the Framix button's
  // visibility changes.
  setFixedHeight(sizeHint().height());
}

QToolButton *ToolPalette::makeButton(const QString &name, const QString &icon) {
  auto *button = new PaletteButton(this);
  button->setAccessibleName(name);
  button->setToolTip(name);
  const QPixmap art = EditorArt::pixmap(icon);
  QIcon states(art);
  // The style would draw the white art of a disabled button as white as ever: it fades instead.
  QPixmap faded(art.size());
  // The faded copy keeps the art's device pixel ratio, so both states draw at the same logical
  // size on high-density screens.
  faded.setDevicePixelRatio(art.devicePixelRatio());
  faded.fill(Qt::transparent);
  {
    QPainter painter(&faded);
    // Drawn at 30% opacity onto a transparent pixmap, the disabled state shows the art dimmed
    // rather than in full white.
    painter.setOpacity(0.3);
    painter.drawPixmap(0, 0, art);
  }
  states.addPixmap(faded, QIcon::Disabled);
  button->setIcon(states);
  button->setIconSize(QSize(22, 22));
  button->setAutoRaise(true);
  button->setFixedSize(36, 26);
  return button;
}

int ToolPalette::acceptedLineWidth(const QString &typed, int current) {
  bool number = false;
  const int width = typed.trimmed().toInt(&number);
  // Accepts whole numbers from 1 to 20 inclusive after trimming, so " 12 " gives 12; "0", "21" and
  // "3.5" return `current`.
  return number && width >= 1 && width <= 20 ? width : current;
}

void ToolPalette::widthTyped() {
  // Text that is not a valid width falls back to the current one. `setLineWidth` then rewrites the
  // field with the accepted value, and the signal is emitted even when the width did not change.
  const int width = acceptedLineWidth(mWidthField->text(), mLineWidth);
  setLineWidth(width);
  Q_EMIT lineWidthChosen(width);
}

void ToolPalette::selectTool(EditorTool tool) {
  if (QAbstractButton *button = mTools->button(static_cast<int>(tool))) {
    // Blocking the group's signals keeps a selection made by the controller from coming back as
    // `toolChosen`.
    const QSignalBlocker quiet(mTools);
    button->setChecked(true);
  }
}

std::optional<EditorTool> ToolPalette::selectedTool() const {
  // `checkedId` is -1 when no tool button is checked, which becomes `nullopt`.
  const int id = mTools->checkedId();
  return id < 0 ? std::nullopt : std::optional<EditorTool>(static_cast<EditorTool>(id));
}

void ToolPalette::setColor(const QColor &color) { mColorWell->setColor(color); }

void ToolPalette::setLineWidth(int width) {
  mLineWidth = width;
  FieldEdits::load(*mWidthField, QString::number(width));
}

void ToolPalette::setWidthControlsVisible(bool visible) { mWidthBox->setVisible(visible); }
void ToolPalette::setFontButtonVisible(bool visible) { mFontButton->setVisible(visible); }
void ToolPalette::setFramixButtonVisible(bool visible) {
  mFramixButton->setVisible(visible);
  // Showing or hiding the button changes the layout's hint, so the fixed height is set again.
  setFixedHeight(sizeHint().height());
}
void ToolPalette::setFramixInstalled(bool installed) {
  // The U+00AE sign fills `%1` in whichever tooltip is chosen.
  const QChar registered(0x00ae);
  mFramixButton->setToolTip(
      installed ? localizedString("Send this capture to Framix%1", "Vesk").arg(registered)
                : localizedString("Try Framix%1 for more editing power and unlimited recording!", "Vesk")
                      .arg(registered));
}
void ToolPalette::setUndoEnabled(bool enabled) { mUndoButton->setEnabled(enabled); }
void ToolPalette::setRedoEnabled(bool enabled) { mRedoButton->setEnabled(enabled); }

QAbstractButton *ToolPalette::toolButton(EditorTool tool) const { return mTools->button(static_cast<int>(tool)); }
QAbstractButton *ToolPalette::undoButton() const { return mUndoButton; }
QAbstractButton *ToolPalette::redoButton() const { return mRedoButton; }
QAbstractButton *ToolPalette::fontButton() const { return mFontButton; }
QAbstractButton *ToolPalette::framixButton() const { return mFramixButton; }

}  // namespace vesk
