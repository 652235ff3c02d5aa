/*
 * Shows an error as a dimmed overlay covering the parent widget, with a centred alert holding a
 * bold title, wrapped details and a Retry button whose click is re-emitted as retryClicked. The
 * constructor builds everything hidden and filters the parent's events so that, while shown, the
 * overlay keeps the parent's size and the alert stays centred. showError fills the labels, sizes
 * and centres the alert, then raises and shows the overlay and gives Retry the focus. The overlay
 * eats clicks and most keys so the sheet beneath cannot be used while an error is up.
 */
#include "destinations/twitter/TwitterShade.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Localization.h"

namespace vesk {

TwitterShade::TwitterShade(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TwitterShade"));
  setAccessibleName(localizedString("Error", "Localizable"));
  mAlert = new TwitterShadeAlert(this);
  auto *layout = new QVBoxLayout(mAlert);
  layout->setContentsMargins(16, 14, 16, 12);
  mTitle = new QLabel(mAlert);
  mTitle->setObjectName(QStringLiteral("TwitterErrorTitle"));
  QFont bold = mTitle->font();
  bold.setBold(true);
  mTitle->setFont(bold);
  mTitle->setWordWrap(true);
  mDetails = new QLabel(mAlert);
  mDetails->setObjectName(QStringLiteral("TwitterErrorDetails"));
  mDetails->setWordWrap(true);
  mRetry = new QPushButton(localizedString("Retry", "Localizable"), mAlert);
  mRetry->setAccessibleName(mRetry->text());
  mRetry->setToolTip(mRetry->text());
  // Black text is set on both labels because the alert is always painted white, whatever colours
  // the current palette would give.
  for (QLabel *label : {mTitle, mDetails}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
  }
  layout->addWidget(mTitle);
  layout->addWidget(mDetails, 1);
  layout->addWidget(mRetry, 0, Qt::AlignRight);
  connect(mRetry, &QPushButton::clicked, this, &TwitterShade::retryClicked);
  // The parent must not be null: it is dereferenced here, and its resizes reach eventFilter
  // through this filter.
  parent->installEventFilter(this);
  hide();
}

void TwitterShade::showError(const QString &title, const QString &details) {
  mTitle->setText(title);
  mDetails->setText(details);
  setGeometry(parentWidget()->rect());
  // At most 320 wide, else 20 clear on each side. For example, a 300-wide parent gives an alert
  // 260 wide.
  const int width = std::min(320, parentWidget()->width() - 40);
  mAlert->setFixedWidth(width);
  // With the width fixed, adjustSize picks the height the wrapped title and details need.
  mAlert->adjustSize();
  mAlert->move((this->width() - mAlert->width()) / 2, (height() - mAlert->height()) / 2);
  raise();
  show();
  mRetry->setFocus();
}

QString TwitterShade::title() const { return mTitle->text(); }
QString TwitterShade::details() const { return mDetails->text(); }

void TwitterShade::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // Alpha 102 of 255, about 40% black, dims the sheet under the alert.
  painter.fillRect(rect(), QColor(0, 0, 0, 102));
}

// Accepting every press keeps clicks from reaching the widgets under the shade.
void TwitterShade::mousePressEvent(QMouseEvent *event) { event->accept(); }

void TwitterShade::keyPressEvent(QKeyEvent *event) {
  // Return, Enter and Space go to QWidget's default, which leaves them unaccepted so they travel
  // on to the parent. Every other key is accepted here and goes no further.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Space) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

bool TwitterShade::eventFilter(QObject *watched, QEvent *event) {
  // Only resizes of the parent while the shade is shown matter. The alert keeps the width
  // showError gave it and is only re-centred.
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
    setGeometry(parentWidget()->rect());
    mAlert->move((width() - mAlert->width()) / 2, (height() - mAlert->height()) / 2);
  }
  // The event is passed on, not swallowed, so the parent still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

void TwitterShadeAlert::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The half-pixel inset puts the 1-pixel black stroke on whole pixels inside the widget, so its
  // edges are not clipped.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  painter.fillPath(shape, Qt::white);
  painter.setPen(Qt::black);
  painter.drawPath(shape);
}

}  // namespace vesk
