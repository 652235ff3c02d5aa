/*
 * Runs the one floating font panel that every editor shares, made on first use and never deleted.
 * buildWindow lays out the controls and wires each one to a slot; loadDefaults then picks the
 * starting family, size and box colour from the desktop and from the user defaults. Each slot
 * rebuilds mCurrentFont or reads a colour well, refreshes the sample label, applies the change to
 * the weakly held target text when one is still alive, and for the family, size and box colour
 * saves the choice at once. The set… methods reflect a text's own font and colours in the
 * controls, with signals blocked where needed so the controls do not write back to the target or
 * the defaults. positionForTextFrame delegates placement to fontSelectorFrameForText.
 */
#include "editors/text/FontSelector.h"

#include "core/Localization.h"
#include "editors/EditorArt.h"
#include "editors/controller/EditorColorSettings.h"
#include "editors/graphics/HVNEditorGraphicText.h"
#include "editors/text/FontSelectorPlacement.h"
#include "log/HVLog.h"
#include "platform/UserDefaults.h"
#include "widgets/HVNDropDownColorWell.h"
#include "widgets/HVNSlider.h"
#include "widgets/ResizeableBorderlessWindow.h"
#include "widgets/ScreenHelper.h"
#include "widgets/StretchedImageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vesk {

namespace {

// Keys in UserDefaults: the family is stored by its plain name, the size as an integer, and the
// box colour as the #AARRGGBB string that changeBackgroundColor writes.
const QString kFontSize = QStringLiteral("fontSize");
const QString kFontFamilyName = QStringLiteral("fontFamilyName");
const QString kFontBackgroundColor = QStringLiteral("fontBackgroundColor");

// The one panel. sharedFontSelector makes it on its first call, nothing here deletes it, and
// exists() reports whether it has been made.
FontSelector *gShared = nullptr;

// The favourites. When installed, they head the menu in this order, and the other installed
// families follow.
const QStringList &fixedFamilies() {
  static const QStringList families = {"Helvetica", "Arial",   "Baskerville", "Chalkboard", "Cooper Black",
                                       "Courier",   "Geneva",  "Palatino",    "Times"};
  return families;
}

// The family a font of that name is drawn with, by its plain name.
QString resolvedFamily(const QString &name) {
  // QFontInfo names the family the font matcher actually chose, so a name that is only an alias
  // comes back as the family it stands for.
  return FontSelector::plainFamilyName(QFontInfo(QFont(name)).family());
}

// The machine's font families, each once by its plain name. The toolkit lists a family once per
// foundry ("C059 [urw]", "C059 [UKWN]") and adds the desktop's generic names ("Sans Serif",
// "Monospace"), which are aliases drawn with another family; fonts private to the platform are
// left out.
QStringList installedFamilies() {
  QStringList installed;
  for (const QString &family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family)) continue;
    const QString name = FontSelector::plainFamilyName(family);
    // Compared case-insensitively, so "C059 [urw]" and "C059 [UKWN]", both plain "C059", give one
    // entry, the first one seen.
    if (installed.contains(name, Qt::CaseInsensitive)) continue;
    // A name that resolves to some other family is an alias and is dropped.
    if (resolvedFamily(name).compare(name, Qt::CaseInsensitive) != 0) continue;
    installed.append(name);
  }
  return installed;
}

}  // namespace

FontSelector &FontSelector::sharedFontSelector() {
  if (!gShared) {
    gShared = new FontSelector();
  }
  return *gShared;
}

void FontSelector::orderOutShared() {
  if (gShared) {
    gShared->orderOut();
  }
}

bool FontSelector::exists() { return gShared != nullptr; }

// For installed {"times", "Zapf", "Arial"}, the first pass gives "Arial" then "Times", in the
// fixed list's order and spelling. The second pass skips "times" and "Arial" as already present
// and appends "Zapf", so the result is [Arial, Times, Zapf]. Empty names are skipped.
QStringList FontSelector::menuFamilies(const QStringList &installed) {
  QStringList menu;
  for (const QString &family : fixedFamilies()) {
    if (installed.contains(family, Qt::CaseInsensitive)) {
      menu.append(family);
    }
  }
  for (const QString &family : installed) {
    if (!family.isEmpty() && !menu.contains(family, Qt::CaseInsensitive)) {
      menu.append(family);
    }
  }
  return menu;
}

QString FontSelector::plainFamilyName(const QString &family) {
  // Only a bracketed tag at the very end is removed, together with the spaces before it: "C059
  // [urw]" becomes "C059", while "A [b] C" is left as it is. The pattern is static, so it is
  // compiled once.
  static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
  QString plain = family;
  plain.remove(foundry);
  return plain;
}

QString FontSelector::desktopSansSerifFamily() {
  // The generic name plus the SansSerif hint lets the matcher pick the desktop's sans-serif, which
  // QFontInfo then names.
  QFont font(QStringLiteral("sans-serif"));
  font.setStyleHint(QFont::SansSerif);
  return plainFamilyName(QFontInfo(font).family());
}

QStringList FontSelector::offeredFamilies() const {
  QStringList offered;
  // Read from the combo box, so the list also holds families that setFont appended even though
  // they are not installed.
  for (int i = 0; i < mFontMenuButton->count(); ++i) offered.append(mFontMenuButton->itemText(i));
  return offered;
}

FontSelector::FontSelector() {
  // Defaults are loaded after the window is built because they are applied through its controls.
  buildWindow();
  loadDefaults();
}

void FontSelector::buildWindow() {
  mWindow = new ResizeableBorderlessWindow(QRectF(), QStringLiteral("FontSelector"));
  mWindow->setMovableByWindowBackground(BorderlessDragTracker::Movable::Yes);
  mWindow->setLevel(BorderlessWindow::Level::Floating);
  // WA_ShowWithoutActivating lets show() display the panel without taking activation from the
  // editor window.
  mWindow->setAttribute(Qt::WA_ShowWithoutActivating);
  // Placed by this size, so it is the size it shows at, whatever the longest family name.
  mWindow->setFixedSize(kWidth, kHeight);

  auto *background = new StretchedImageView(mWindow);
  background->setSliceTop(10, 10, 10, 10);
  background->setTheImage(EditorArt::image(QStringLiteral("ShareCancel")));
  background->setGeometry(mWindow->rect());

  auto *grid = new QGridLayout(mWindow);
  grid->setContentsMargins(12, 10, 12, 12);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  const auto label = [this](const char *text) {
    auto *l = new QLabel(localizedString(text, "Vesk"), mWindow);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
  };

  mFontMenuButton = new QComboBox(mWindow);
  mFontMenuButton->setAccessibleName(localizedString("Font", "Vesk"));
  mFontMenuButton->addItems(menuFamilies(installedFamilies()));
  // The menu's width comes from eight characters rather than from its longest entry, so a long
  // family name cannot widen the fixed-size panel.
  mFontMenuButton->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  mFontMenuButton->setMinimumContentsLength(8);
  mFontSizeSlider = new HVNSlider(Qt::Horizontal, mWindow);
  mFontSizeSlider->setAccessibleName(localizedString("Font Size", "Vesk"));
  mFontSizeSlider->setRange(kMinimumSize, kMaximumSize);
  mFontSizeSlider->setMinimumWidth(0);
  mFontSizeSlider->setValue(kDefaultSize);
  mFontSizeSlider->setStrokeColor(QColor(255, 165, 0));
  mFontSizeSlider->setFillColor(Qt::yellow);
  mFontSizeSlider->setImage(EditorArt::image(QStringLiteral("Knob")));
  mForegroundColorWell = new HVNDropDownColorWell(HVNDropDownColorWell::NoneItem::Absent, mWindow);
  mForegroundColorWell->setAccessibleName(localizedString("Text Color", "Vesk"));
  mForegroundColorWell->setToolTip(localizedString("Text Color", "Vesk"));
  mBackgroundColorWell = new HVNDropDownColorWell(HVNDropDownColorWell::NoneItem::Absent, mWindow);
  mBackgroundColorWell->setAccessibleName(localizedString("Background Color", "Vesk"));
  mBackgroundColorWell->setToolTip(localizedString("Background Color", "Vesk"));
  // The box starts white with the switch on, until loadDefaults or setBackgroundColor says
  // otherwise.
  mBackgroundColorWell->setColor(QColor(Qt::white));
  mBackgroundButton = new QCheckBox(localizedString("Background", "Vesk"), mWindow);
  mBackgroundButton->setAccessibleName(localizedString("Background", "Vesk"));
  mBackgroundButton->setStyleSheet(QStringLiteral("color: white;"));
  mBackgroundButton->setChecked(true);
  // The wells stay small so the check box keeps its whole label in the panel's width.
  for (HVNDropDownColorWell *well : {mForegroundColorWell, mBackgroundColorWell})
    well->setFixedWidth(34);
  mSampleText = new QLabel(QStringLiteral("Aa"), mWindow);
  mSampleText->setAlignment(Qt::AlignCenter);
  mSampleText->setMinimumHeight(28);
  auto *close = new QPushButton(QStringLiteral("\u00d7"), mWindow);
  close->setAccessibleName(localizedString("Close", "Common"));
  close->setToolTip(localizedString("Close", "Common"));
  close->setFlat(true);
  close->setFixedSize(18, 18);
  close->setStyleSheet(QStringLiteral("color: white;"));

  // Grid rows: the font menu and close button; the size slider; the text colour, the switch and
  // the box colour; then the sample across all four columns.
  grid->addWidget(mFontMenuButton, 0, 0, 1, 3);
  grid->addWidget(close, 0, 3, Qt::AlignRight | Qt::AlignTop);
  grid->addWidget(label("Size"), 1, 0);
  grid->addWidget(mFontSizeSlider, 1, 1, 1, 3);
  grid->addWidget(mForegroundColorWell, 2, 0);
  grid->addWidget(mBackgroundButton, 2, 1);
  grid->addWidget(mBackgroundColorWell, 2, 2);
  grid->addWidget(mSampleText, 3, 0, 1, 4);
  // Keeps the stretched background art beneath every control in the grid.
  background->lower();

  // QComboBox::activated fires only for the user's choice, not for setCurrentIndex, so
  // loadDefaults and setFont can select families without saving them or touching the target.
  // valueChanged does fire for setValue, which is why programmatic slider changes are wrapped in
  // signal blockers.
  connect(mFontMenuButton, &QComboBox::activated, this, &FontSelector::changeFont);
  connect(mFontSizeSlider, &QSlider::valueChanged, this, &FontSelector::changeFontSize);
  connect(mForegroundColorWell, &HVNDropDownColorWell::colorSelected, this, &FontSelector::changeColor);
  connect(mBackgroundColorWell, &HVNDropDownColorWell::colorSelected, this,
          &FontSelector::changeBackgroundColor);
  connect(mBackgroundButton, &QCheckBox::toggled, this, &FontSelector::toggleBackground);
  connect(close, &QPushButton::clicked, this, &FontSelector::closeWindow);
}

void FontSelector::loadDefaults() {
  // Order: the desktop sans-serif is selected as the base, then the stored box colour and size are
  // applied, then the stored family, which wins over the desktop one when the menu has it.
  UserDefaults &defaults = UserDefaults::standard();
  // Until the user chooses, the desktop's own sans-serif.
  if (const int desktop = mFontMenuButton->findText(desktopSansSerifFamily(), Qt::MatchFixedString);
      desktop >= 0)
    mFontMenuButton->setCurrentIndex(desktop);
  QFont font(mFontMenuButton->currentText());
  // An empty or unreadable stored string gives an invalid colour, which leaves the white set in
  // buildWindow.
  const QColor background = QColor::fromString(defaults.stringForKey(kFontBackgroundColor));
  if (background.isValid()) {
    mBackgroundColorWell->setColor(background);
  }
  if (defaults.objectForKey(kFontSize).isValid()) {
    // Blocked so that restoring the size does not run changeFontSize, which would save it straight
    // back and push it to a target.
    const QSignalBlocker quiet(mFontSizeSlider);
    mFontSizeSlider->setValue(static_cast<int>(defaults.integerForKey(kFontSize)));
  }
  font.setPointSize(mFontSizeSlider->value());
  // Stored by older versions with the foundry's tag.
  const QString family = plainFamilyName(defaults.stringForKey(kFontFamilyName));
  if (!family.isEmpty()) {
    const int index = mFontMenuButton->findText(family, Qt::MatchFixedString);
    if (index >= 0) {
      mFontMenuButton->setCurrentIndex(index);
      font.setFamily(mFontMenuButton->itemText(index));
    } else {
      // A stored family that is no longer in the menu is only logged, and the desktop sans-serif
      // chosen above stays.
      HVLogWithPrefix(LogCategory::UI, "Cannot find font named %s", qPrintable(family));
    }
  }
  setCurrentFont(font);
}

void FontSelector::orderOut() {
  // The target is dropped, so control changes made while the panel is hidden reach no text.
  mTarget.reset();
  if (mWindow) {
    mWindow->hide();
  }
}

// Held weakly. Once the text is gone, target() returns null and the slots only update the panel
// and the defaults.
void FontSelector::setTarget(const std::shared_ptr<HVNEditorGraphicText> &text) { mTarget = text; }

void FontSelector::setCurrentFont(const QFont &font) {
  mCurrentFont = font;
  updateSample();
}

void FontSelector::setFont(const QFont &font) {
  {
    const QSignalBlocker quiet(mFontSizeSlider);
    // A pixel-sized font reports a pointSize of -1. Such a font, or one of size 0, shows
    // kDefaultSize on the slider, and a fractional size shows truncated.
    mFontSizeSlider->setValue(font.pointSize() > 0 ? font.pointSize() : kDefaultSize);
  }
  const QString family = plainFamilyName(font.family());
  int index = mFontMenuButton->findText(family, Qt::MatchFixedString);
  // A family that is not in the menu is appended so the menu can show it, and it stays there for
  // the rest of the process.
  if (index < 0) {
    mFontMenuButton->addItem(family);
    index = mFontMenuButton->count() - 1;
  }
  // setCurrentIndex does not emit activated, so changeFont does not run, and setCurrentFont keeps
  // the exact font, fractional size included.
  mFontMenuButton->setCurrentIndex(index);
  setCurrentFont(font);
}

void FontSelector::setTextColor(const QColor &color) {
  mForegroundColorWell->setColor(color);
  updateSample();
}

void FontSelector::setBackgroundColor(const std::optional<QColor> &color) {
  // With no colour, the well keeps its last colour, so switching the box back on offers that
  // colour again.
  if (color) {
    mBackgroundColorWell->setColor(*color);
  }
  // Blocked so that toggleBackground does not run and push the switch state to the target.
  const QSignalBlocker quiet(mBackgroundButton);
  mBackgroundButton->setChecked(color.has_value());
  updateSample();
}

std::optional<QColor> FontSelector::backgroundColor() const {
  // The switch decides: when it is off, the result is none even if the well holds a colour.
  if (!mBackgroundButton->isChecked()) {
    return std::nullopt;
  }
  return mBackgroundColorWell->color();
}

bool FontSelector::drawsBackground() const { return backgroundColor().has_value(); }

void FontSelector::setDrawsBackground(bool draws) {
  const QSignalBlocker quiet(mBackgroundButton);
  mBackgroundButton->setChecked(draws);
  updateSample();
}

void FontSelector::positionForTextFrame(const QRectF &textFrame) {
  // The screen frames are read on every call, so a change of displays since the last placement is
  // taken into account.
  const std::vector<ScreenFrame> screens = ScreenHelper::currentScreenFrames();
  mWindow->setFrame(fontSelectorFrameForText(screens, textFrame, QSizeF(mWindow->size()),
                                             mCurrentFont.pointSizeF()));
}

void FontSelector::show() {
  mWindow->show();
  mWindow->raise();
}

bool FontSelector::isVisible() const { return mWindow && mWindow->isVisible(); }

void FontSelector::changeFont() {
  // A new font of the chosen family at the slider's size, not a copy of mCurrentFont, so any other
  // attributes of the current font are not carried over.
  QFont font(mFontMenuButton->currentText());
  font.setPointSize(mFontSizeSlider->value());
  setCurrentFont(font);
  if (auto text = target()) {
    text->setFont(font);
  }
  // Saved and synchronised on every choice, even when there is no target.
  UserDefaults::standard().setString(font.family(), kFontFamilyName);
  UserDefaults::standard().synchronize();
}

void FontSelector::changeFontSize() {
  // Starts from the current font, so the family and its other attributes are kept and only the
  // size changes.
  QFont font = mCurrentFont;
  font.setPointSize(mFontSizeSlider->value());
  setCurrentFont(font);
  if (auto text = target()) {
    text->setFont(font);
  }
  // valueChanged fires for each step of a drag, so each step is saved.
  UserDefaults::standard().setInteger(mFontSizeSlider->value(), kFontSize);
  UserDefaults::standard().synchronize();
}

void FontSelector::changeColor() {
  // A well with no colour counts as black, both here and in updateSample.
  const QColor color = mForegroundColorWell->color().value_or(QColor(Qt::black));
  updateSample();
  if (auto text = target()) {
    text->changeColor(color);
    // Stored globally under the colour setting that the target names.
    EditorColorSettings::setGlobalColor(QString::fromLatin1(text->colorSetting()), color);
  }
}

void FontSelector::changeBackgroundColor() {
  // An empty well turns the switch off and clears the target's box, while a colour turns the
  // switch on. The blocker keeps toggleBackground from running as well.
  const std::optional<QColor> color = mBackgroundColorWell->color();
  {
    const QSignalBlocker quiet(mBackgroundButton);
    mBackgroundButton->setChecked(color.has_value());
  }
  updateSample();
  if (auto text = target()) {
    text->setBackgroundColor(color);
  }
  // Only a real colour is saved, so clearing the well keeps the last stored box colour.
  if (color) {
    UserDefaults::standard().setString(color->name(QColor::HexArgb), kFontBackgroundColor);
    UserDefaults::standard().synchronize();
  }
}

void FontSelector::toggleBackground() {
  // The switch state itself is not saved to the user defaults.
  updateSample();
  if (auto text = target()) {
    // The switch decides whether the text has a box at all; the well gives its colour.
    text->setBackgroundColor(backgroundColor());
    text->toggleBackground(mBackgroundButton->isChecked());
  }
}

// Unlike orderOut, this keeps the target, so a later show() resumes editing the same text.
void FontSelector::closeWindow() { mWindow->hide(); }

void FontSelector::updateSample() {
  // Returns until buildWindow has made the label.
  if (!mSampleText) {
    return;
  }
  mSampleText->setFont(mCurrentFont);
  const QColor text = mForegroundColorWell->color().value_or(QColor(Qt::black));
  // A box that is switched off is drawn transparent. HexArgb keeps the alpha, so it comes out as
  // "#00000000" rather than opaque black.
  const QColor box = backgroundColor().value_or(QColor(Qt::transparent));
  mSampleText->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px;")
                                 .arg(text.name(QColor::HexArgb), box.name(QColor::HexArgb)));
}

}  // namespace vesk
