#include "widgets/HVNShadowView.h"

#include <QPainter>
#include <QRegion>

namespace vesk {

HVNShadowView::HVNShadowView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HVNShadowView"));
}

void HVNShadowView::addShadowedView(QWidget *view) {
  if (view) mShadowedViews.append(view);
  update();
}

void HVNShadowView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // This painter is y down, so the y-up offset changes sign.
  ShadowStyle style = mShadow;
  style.offset.setY(-style.offset.y());
  const QObjectList &kids = children();
  for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
    auto *child = qobject_cast<QWidget *>(*it);
    if (!child) continue;
    const bool listed = std::any_of(mShadowedViews.cbegin(), mShadowedViews.cend(),
                                    [child](const QPointer<QWidget> &p) { return p.data() == child; });
    if (!listed) continue;
    const QRect frame = child->geometry();
    // The white backing covers the shadow under the view: only what shows around it is drawn.
    painter.setClipRegion(QRegion(rect()).subtracted(frame));
    ShadowHelper::drawRoundedRectShadow(painter, QRectF(frame), 0, style);
    painter.setClipping(false);
    painter.fillRect(frame, Qt::white);
  }
}

}  // namespace vesk
