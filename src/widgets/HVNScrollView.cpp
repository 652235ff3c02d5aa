/*
 * A scroll area that installs an HVNScroller for each direction; the area takes ownership of both
 * bars.
 */
#include "widgets/HVNScrollView.h"

#include "widgets/HVNScroller.h"

namespace vesk {

HVNScrollView::HVNScrollView(QWidget *parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("HVNScrollView"));
  setVerticalScrollBar(new HVNScroller(Qt::Vertical));
  setHorizontalScrollBar(new HVNScroller(Qt::Horizontal));
}

}  // namespace vesk
