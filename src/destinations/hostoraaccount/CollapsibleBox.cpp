/*
 * Frames one content widget inside a layout with 1-point margins. expandedHeight measures what the
 * contents need, and setBoxHeight never goes below kCollapsedHeight.
 */
#include "destinations/hostoraaccount/CollapsibleBox.h"

#include <QVBoxLayout>
#include <algorithm>

namespace vesk {

CollapsibleBox::CollapsibleBox(const QString &name, QWidget *parent)
    : QFrame(parent), mContent(new QWidget) {
  setObjectName(name);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
  column->addWidget(mContent);
}

int CollapsibleBox::expandedHeight() const {
  const QMargins margins = layout()->contentsMargins();
  // For example, a content hint of 100 with 1-point margins and frame width 2 gives 100 + 1 + 1 +
  // 4 = 106.
  return mContent->sizeHint().height() + margins.top() + margins.bottom() + 2 * frameWidth();
}

void CollapsibleBox::setBoxHeight(int height) {
  setFixedHeight(std::max(height, kCollapsedHeight));
}

void CollapsibleBox::showContents(bool show) { mContent->setVisible(show); }

}  // namespace vesk
