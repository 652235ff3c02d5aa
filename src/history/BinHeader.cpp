/*
 * Builds the history window's header strip: two flat glyph buttons and two button bars laid out by
 * hand on a painted grey band. The constructor creates the four children through the local
 * helpers. resizeEvent places them on every size change, at fixed offsets from the left and right
 * edges, and paintEvent draws the band they sit on. The bars get a flat gradient of the same grey
 * as the band, so they blend into it.
 */
#include "history/BinHeader.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPushButton>

#include "core/Localization.h"
#include "widgets/AMButtonBar.h"
#include "widgets/FocusRing.h"

namespace vesk {
namespace {

// Height of each bar and the side of each square button; with kHeight 28 it leaves room for the
// two bottom lines and one pixel above.
constexpr int kBarHeight = 24;

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// The bars' look on the header's grey: light text, yellow when on.
AMButtonBarStyles headerBarStyles() {
  using K = AMBBCKey;
  // Keys set to std::monostate switch that shadow off; only the states listed here are given
  // colours.
  return {
      {K::OffTextColor, QColor::fromRgbF(1, 1, 1)},
      {K::OffTextShadow, std::monostate{}},
      {K::OffMouseOverControlColor, rgb(255, 227, 129)},
      {K::OffMouseOverTextColor, QColor::fromRgbF(0.4, 0.4, 0.4)},
      {K::OnControlColor, rgb(255, 211, 58)},
      {K::OnControlUpperShadow, std::monostate{}},
      {K::OnControlLowerShadow, std::monostate{}},
      {K::OnTextColor, QColor(Qt::black)},
      {K::OnTextShadow, std::monostate{}},
      {K::OnMouseOverControlColor, rgb(255, 231, 58)},
      {K::OnMouseOverControlUpperShadow, std::monostate{}},
      {K::OnMouseOverControlLowerShadow, std::monostate{}},
      {K::OnMouseOverTextColor, QColor(Qt::black)},
      {K::OnMouseOverTextShadow, std::monostate{}},
      {K::MouseDownControlColor, rgb(255, 211, 58)},
      {K::MouseDownControlUpperShadow, std::monostate{}},
      {K::MouseDownControlLowerShadow, std::monostate{}},
      {K::MouseDownTextColor, QColor(Qt::black)},
      {K::MouseDownTextShadow, std::monostate{}},
  };
}

AMButtonBar *makeBar(QWidget *parent, const QStringList &identifiers) {
  auto *bar = new AMButtonBar(parent);
  const QColor grey = QColor::fromRgbF(0.4, 0.4, 0.4);
  // The same colour at both ends makes the bar a flat fill of the grey that paintEvent uses for
  // the band.
  bar->setBackgroundGradient(CTGradient::gradientWithBeginningColor(grey, grey));
  bar->setShowsBaselineSeparator(false);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(11);  // the small control size
  bar->buttonCell().setFont(font);
  bar->setBarStyles(headerBarStyles());
  // One item per identifier, in the list's order.
  for (const QString &identifier : identifiers) {
    bar->addItem(AMButtonBarItem::itemWithIdentifier(identifier));
  }
  return bar;
}

QPushButton *makeHeaderButton(QWidget *parent, const QString &name, const QString &glyph) {
  auto *button = new QPushButton(glyph, parent);
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setFlat(true);
  // Tab reaches it; Space, Return or Enter presses it.
  button->setFocusPolicy(Qt::TabFocus);
  // With auto-default, Return or Enter presses the button while it has focus.
  button->setAutoDefault(true);
  // The focus-ring rule comes after the local rules, so it applies on top of them.
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: white; border: none; background: transparent; "
                     "font-size: 14px; } QPushButton:hover { color: #ffd33a; } ") +
      FocusRing::styleSheetRule(QStringLiteral("QPushButton")));
  return button;
}

}  // namespace

BinHeader::BinHeader(QWidget *parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  mCloseBox = makeHeaderButton(this, localizedString("Close", "Vesk"), QStringLiteral("\u2715"));
  mMenuButton = makeHeaderButton(this, localizedString("Menu", "Vesk"), QStringLiteral("\u2630"));
  mSortBar = makeBar(this, {QStringLiteral("Date"), QStringLiteral("Size")});
  mFilterBar =
      makeBar(this, {QStringLiteral("Images"), QStringLiteral("Videos"), QStringLiteral("Both")});
}

void BinHeader::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The 2 leaves out the two lines painted along the bottom: (28 - 2 - 24) / 2 = 1, so the
  // controls span y 1 to 25.
  const int barY = (kHeight - 2 - kBarHeight) / 2;
  mCloseBox->setGeometry(4, barY, kBarHeight, kBarHeight);
  mSortBar->setGeometry(32, barY, 110, kBarHeight);
  // The filter bar and menu button are placed from the right edge: at width 400 the filter bar
  // spans x 184 to 364 and the menu button 372 to 396, while the close box takes 4 to 28 and the
  // sort bar 32 to 142.
  mFilterBar->setGeometry(width() - 36 - 180, barY, 180, kBarHeight);
  mMenuButton->setGeometry(width() - 4 - kBarHeight, barY, kBarHeight, kBarHeight);
}

void BinHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgbF(0.4, 0.4, 0.4));
  // The bottom row is black and the row above it a lighter grey; both span the full width.
  painter.fillRect(QRectF(0, height() - 1, width(), 1), Qt::black);
  painter.fillRect(QRectF(0, height() - 2, width(), 1), QColor::fromRgbF(0.5, 0.5, 0.5));
}

}  // namespace vesk
