#include "history/BinDetailView.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "history/BinDetailThumb.h"
#include "widgets/SeeThrough.h"
#include "widgets/TaskbarEntry.h"

namespace vesk {
namespace {

QLabel *valueLabel(QWidget *parent, const QString &name) {
  auto *label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);    // titles are shown as they stand, markup and all
  label->setAccessibleDescription(name);  // its name is what it shows
  label->setStyleSheet(QStringLiteral("color: white;"));
  label->setMaximumWidth(200);
  // A long value (a title, "Share via Hostora  (Not uploaded)") goes on to a second line rather
  // than past the panel's edge.
  label->setWordWrap(true);
  return label;
}

}  // namespace

// It takes no pointer input: the pointer over it stays on the grid below, which would otherwise
// see it leave, hide the panel and show it again a second later.
BinDetailView::BinDetailView(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(localizedString("Details", "Vesk"));
  setAccessibleName(localizedString("Details", "Vesk"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  mThumb = new BinDetailThumb(this);
  layout->addWidget(mThumb, 0, Qt::AlignHCenter);
  auto *form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  const auto add = [&](const char *title) {
    auto *caption = new QLabel(localizedString(title, "Vesk") + u':', this);
    caption->setStyleSheet(QStringLiteral("color: #bbbbbb;"));
    QLabel *value = valueLabel(this, localizedString(title, "Vesk"));
    form->addRow(caption, value);
    return value;
  };
  mName = add("Name");
  mKind = add("Kind");
  mSize = add("Size");
  mDate = add("Date");
  mDimensions = add("Dimensions");
  mShared = add("Shared");
  layout->addLayout(form);
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  adjustSize();
}

QString BinDetailView::sizeStringFor(qint64 n) {
  if (n == 0) return QStringLiteral("0");
  const qint64 magnitude = n < 0 ? -n : n;
  if (magnitude <= 999) return QString::asprintf("%lld B", static_cast<long long>(n));
  if (magnitude <= 999'999) return QString::asprintf("%2.2f KB", double(n) / 1e3);
  if (magnitude <= 999'999'999) return QString::asprintf("%2.2f MB", double(n) / 1e6);
  return QString::asprintf("%2.2f GB", double(n) / 1e9);
}

QString BinDetailView::kindStringFor(CaptureInfo::ItemType type) {
  switch (type) {
    case CaptureInfo::ItemType::PNG:
      return QStringLiteral("Image");
    case CaptureInfo::ItemType::SWF:
      return QStringLiteral("SWF Video");
    case CaptureInfo::ItemType::MP4:
      return QStringLiteral("MPEG-4 Video");
    case CaptureInfo::ItemType::MOV:
      return QStringLiteral("QuickTime Video");
    default:
      return QStringLiteral("---");
  }
}

void BinDetailView::setItem(BinItem &item, bool showFileName, const QImage &thumbnail) {
  mName->setText(showFileName ? QFileInfo(item.mediaPath()).fileName() : item.mediaName());
  mKind->setText(kindStringFor(item.itemType()));
  mSize->setText(sizeStringFor(item.mediaByteCount()));
  // Without a date the text stays as it was.
  if (const QDateTime date = item.lastModDate(); date.isValid()) {
    mDate->setText(date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")));
  }
  const QSizeF size = item.mediaSize();
  mDimensions->setText(QString::asprintf("%2.0f x %2.0f", size.width(), size.height()));
  mShared->setText(item.shareLocation() +
                   (item.isOnline() ? QString() : QStringLiteral("  (Not uploaded)")));
  mThumb->setImage(thumbnail.isNull() ? item.smallThumbnailIfLoaded() : thumbnail);
  adjustSize();
}

QString BinDetailView::nameText() const { return mName->text(); }
QString BinDetailView::kindText() const { return mKind->text(); }
QString BinDetailView::sizeText() const { return mSize->text(); }
QString BinDetailView::dimensionsText() const { return mDimensions->text(); }
QString BinDetailView::sharedText() const { return mShared->text(); }

void BinDetailView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  clipToPanel();
  TaskbarEntry::keepOff(*this);  // a panel of the history window, no window of its own to a user
}

void BinDetailView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (isVisible()) clipToPanel();
}

void BinDetailView::clipToPanel() {
  if (SeeThrough::modeFor(*this) == SeeThroughMode::ShapeClipped) {
    setMask(SeeThrough::paintedShape(*this));
  } else if (!mask().isEmpty()) {
    clearMask();
  }
}

void BinDetailView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgbF(0.25, 0.25, 0.25));
  painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

}  // namespace vesk
