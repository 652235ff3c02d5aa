/*
 * Builds the toast's panel: an optional picture column beside a text column holding the title,
 * description, centred action link, auto-hide box and OK button. Clicks, Escape and pointer
 * movement become argument-free signals for VeskToast to act on. Each setter that changes what
 * shows ends in fitWindowToDescriptionText, which sets the fixed height to what the layout needs
 * at the current fixed width. A marketing picture widens the window by kMarketingWidth. Because
 * the window is transparent, paintEvent draws the rounded fill and border itself.
 */
#include "toasts/VeskToastWindow.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "widgets/HyperlinkTextField.h"
#include "widgets/WidgetAccessibility.h"
#include "widgets/WindowTitles.h"

namespace vesk {

namespace {

constexpr double kCornerRadius = 10;
// paintEvent insets the path by half of this width, so the whole stroke falls inside the widget.
constexpr double kBorderWidth = 5;
const QColor kFill(28, 30, 34, 238);
const QColor kBorder(255, 255, 255, 70);
const QColor kText(236, 238, 242);
const QColor kLink(140, 196, 255);
const QColor kAutoHideTitle = QColor::fromRgbF(0.965f, 0.843f, 0.325f);
// Side of the square picture view, in pixels.
constexpr int kMarketingPicture = 64;

// Sets both roles so that labels (WindowText) and the check box and link (ButtonText) take the
// colour, whichever role they paint with.
void setTextColor(QWidget *widget, const QColor &color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
  widget->setPalette(palette);
}

}  // namespace

VeskToastWindow::VeskToastWindow(QWidget *parent)
    : BorderlessWindow({}, QStringLiteral("VeskToastWindow"), parent) {
  setLevel(Level::Floating);
  makeTransparent(Transparency::Transparent);
  // Floating and shown without activation, so a toast that appears does not take keyboard focus
  // from whatever the user is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // A screen reader announces a notification as it shows: the share's result.
  WidgetAccessibility::setWindowRole(*this, WidgetAccessibility::WindowRole::Notification);

  auto *outer = new QHBoxLayout(this);
  outer->setContentsMargins(16, 14, 16, 12);
  outer->setSpacing(10);

  mMarketingSection = new QWidget(this);
  auto *marketingLayout = new QVBoxLayout(mMarketingSection);
  marketingLayout->setContentsMargins(0, 0, 0, 0);
  mMarketingImageView = new QLabel(mMarketingSection);
  mMarketingImageView->setFixedSize(kMarketingPicture, kMarketingPicture);
  mMarketingImageView->setCursor(Qt::PointingHandCursor);
  mMarketingImageView->setAccessibleName(localizedString("More from Holvane", "Vesk"));
  mMarketingImageView->installEventFilter(this);
  marketingLayout->addWidget(mMarketingImageView);
  marketingLayout->addStretch();
  // The section is narrower by the layout spacing, so section plus spacing add exactly
  // kMarketingWidth: 74 - 10 = 64, the picture's own side.
  mMarketingSection->setFixedWidth(kMarketingWidth - outer->spacing());
  mMarketingSection->hide();
  outer->addWidget(mMarketingSection);

  auto *column = new QVBoxLayout();
  column->setSpacing(6);
  // Stretch 1 gives the text column all the width the picture section leaves.
  outer->addLayout(column, 1);

  mTitleField = new QLabel(this);
  QFont titleFont = mTitleField->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.1);
  mTitleField->setFont(titleFont);
  mTitleField->setWordWrap(true);
  setTextColor(mTitleField, kText);
  column->addWidget(mTitleField);

  mDescriptionField = new QLabel(this);
  mDescriptionField->setWordWrap(true);
  // The description is always plain text. The title's format is left at QLabel's default,
  // automatic detection.
  mDescriptionField->setTextFormat(Qt::PlainText);
  setTextColor(mDescriptionField, kText);
  column->addWidget(mDescriptionField);

  mActionSection = new QWidget(this);
  auto *actionLayout = new QHBoxLayout(mActionSection);
  actionLayout->setContentsMargins(0, 2, 0, 2);
  mActionHyperlink = new HyperlinkTextField(mActionSection);
  setTextColor(mActionHyperlink, kLink);
  mActionHyperlink->setUpHyperlink();
  mActionHyperlink->setMouseOverTextColor(Qt::white);
  actionLayout->addStretch();
  actionLayout->addWidget(mActionHyperlink);
  actionLayout->addStretch();
  mActionSection->hide();
  column->addWidget(mActionSection);
  connect(mActionHyperlink, &HyperlinkTextField::clicked, this, [this] { Q_EMIT actionTextWasClicked(); });

  auto *buttons = new QHBoxLayout();
  mAutoHideCheckbox = new QCheckBox(localizedString("Hide automatically", "Vesk"), this);
  setTextColor(mAutoHideCheckbox, kAutoHideTitle);
  mAutoHideCheckbox->setAccessibleName(mAutoHideCheckbox->text());
  mAutoHideCheckbox->hide();
  // toggled also fires on programmatic changes. setAutoHideChecked blocks it, so only the user's
  // clicks reach autoHideToggled.
  connect(mAutoHideCheckbox, &QCheckBox::toggled, this, [this](bool on) { Q_EMIT autoHideToggled(on); });
  mOkButton = new QPushButton(localizedString("OK", "Common"), this);
  mOkButton->setAccessibleName(mOkButton->text());
  mOkButton->setDefault(true);
  connect(mOkButton, &QPushButton::clicked, this, [this] { Q_EMIT okClicked(); });
  buttons->addWidget(mAutoHideCheckbox);
  buttons->addStretch();
  buttons->addWidget(mOkButton);
  column->addLayout(buttons);

  // The width is fixed first because the height is then computed for that width.
  setFixedWidth(kWidth);
  fitWindowToDescriptionText();
}

QString VeskToastWindow::title() const { return mTitleField->text(); }

void VeskToastWindow::setTitle(const QString &title) {
  if (title != mTitleField->text()) {
    mTitleField->setText(title);
    // A window list and a screen reader name the toast by what it says, not "Vesk Notification"
    // for every one.
    setWindowTitle(title.isEmpty() ? WindowTitles::readableTitle(objectName()) : title);
    fitWindowToDescriptionText();
  }
}

QString VeskToastWindow::description() const { return mDescriptionField->text(); }

void VeskToastWindow::setDescription(const QString &description) {
  if (description != mDescriptionField->text()) {
    mDescriptionField->setText(description);
    fitWindowToDescriptionText();
  }
}

QString VeskToastWindow::actionText() const { return mActionHyperlink->text(); }

void VeskToastWindow::setActionText(const QString &text) {
  if (text != mActionHyperlink->text()) {
    mActionHyperlink->setStringValue(text);
    mActionHyperlink->setAccessibleName(text);
  }
  // Runs even when the text is unchanged. setShowingAction refits only when the visibility
  // actually flips.
  setShowingAction(!text.isEmpty());
}

bool VeskToastWindow::showingAction() const { return !mActionSection->isHidden(); }

void VeskToastWindow::setShowingAction(bool show) {
  if (show != showingAction()) {
    mActionSection->setVisible(show);
    fitWindowToDescriptionText();
  }
}

void VeskToastWindow::setMarketingImage(const QImage &image) {
  mMarketingImage = image;
  // A null image clears the pixmap. Any other image is scaled to fit 64×64 with its aspect ratio
  // kept, so 128×64 becomes 64×32.
  mMarketingImageView->setPixmap(image.isNull() ? QPixmap()
                                                : QPixmap::fromImage(image.scaled(kMarketingPicture, kMarketingPicture,
                                                                                  Qt::KeepAspectRatio,
                                                                                  Qt::SmoothTransformation)));
  fitWindowToMarketing();
}

void VeskToastWindow::fitWindowToMarketing() {
  const bool show = !mMarketingImage.isNull();
  // The width changes only when visibility flips (320 without a picture, 394 with one), so setting
  // a second picture never adds another 74.
  if (show != !mMarketingSection->isHidden()) {
    mMarketingSection->setVisible(show);
    setFixedWidth(kWidth + (show ? kMarketingWidth : 0));
  }
  fitWindowToDescriptionText();
}

bool VeskToastWindow::showAutoHideControl() const { return !mAutoHideCheckbox->isHidden(); }

void VeskToastWindow::setShowAutoHideControl(bool show) {
  mAutoHideCheckbox->setVisible(show);
  fitWindowToDescriptionText();
}

void VeskToastWindow::setAutoHideChecked(bool checked) {
  // Keeps the programmatic change from reaching autoHideToggled, which is meant for user clicks.
  const QSignalBlocker quiet(mAutoHideCheckbox);
  mAutoHideCheckbox->setChecked(checked);
}

void VeskToastWindow::fitWindowToDescriptionText() {
  // activate() applies pending visibility changes before measuring. totalHeightForWidth gives -1
  // when nothing in the layout depends on width, and then the size hint's height is used.
  layout()->activate();
  const int height = layout()->totalHeightForWidth(width());
  setFixedHeight(height > 0 ? height : layout()->totalSizeHint().height());
}

void VeskToastWindow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // For a 320×100 widget, the path runs from (2.5, 2.5) to (317.5, 97.5).
  const QRectF box = QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
  QPainterPath path;
  path.addRoundedRect(box, kCornerRadius, kCornerRadius);
  painter.fillPath(path, kFill);
  painter.setPen(QPen(kBorder, kBorderWidth));
  painter.drawPath(path);
}

void VeskToastWindow::enterEvent(QEnterEvent *event) {
  BorderlessWindow::enterEvent(event);
  Q_EMIT pointerEntered();
}

void VeskToastWindow::leaveEvent(QEvent *event) {
  BorderlessWindow::leaveEvent(event);
  Q_EMIT pointerLeft();
}

void VeskToastWindow::keyPressEvent(QKeyEvent *event) {
  // Only a bare Escape acts as OK. Escape with any modifier, and every other key, goes to
  // BorderlessWindow.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    Q_EMIT okClicked();
    return;
  }
  BorderlessWindow::keyPressEvent(event);
}

bool VeskToastWindow::eventFilter(QObject *watched, QEvent *event) {
  // A click counts only as a left-button release inside the picture, so pressing and then dragging
  // off it does nothing. A counted click is consumed.
  if (watched == mMarketingImageView && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
      mMarketingImageView->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
    Q_EMIT marketingURLWasClicked();
    return true;
  }
  return BorderlessWindow::eventFilter(watched, event);
}

}  // namespace vesk
