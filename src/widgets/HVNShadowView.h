#pragma once

#include "widgets/ShadowHelper.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace vesk {

// Puts a drop shadow (and a white backing) under chosen child widgets: the editor's canvas. Draws
// no background of its own.
class HVNShadowView : public QWidget {
  Q_OBJECT
 public:
  explicit HVNShadowView(QWidget *parent = nullptr);

  // `view` should be one of this view's children.
  void addShadowedView(QWidget *view);
  const ShadowStyle &shadow() const { return mShadow; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  // Offset (0, -5) y up (below the view), blur radius 10, the platform's default shadow colour.
  ShadowStyle mShadow = ShadowStyle::shadowWithColor(QColor(0, 0, 0, 85), 10, QPointF(0, -5));
  QList<QPointer<QWidget>> mShadowedViews;
};

}  // namespace vesk
