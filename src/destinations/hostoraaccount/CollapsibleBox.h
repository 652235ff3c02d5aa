#pragma once

#include <QFrame>

namespace vesk {

// A framed box that is either expanded (its contents showing) or collapsed to a thin line. The box
// does not resize itself: its owner animates its height (setBoxHeight) and says when it is
// expanded. Its controls go into contentView(). GUI thread.
class CollapsibleBox : public QFrame {
  Q_OBJECT
  Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded)
 public:
  // The height of a collapsed box.
  static constexpr int kCollapsedHeight = 4;

  explicit CollapsibleBox(const QString &name, QWidget *parent = nullptr);

  QWidget *contentView() const { return mContent; }
  bool isExpanded() const { return mExpanded; }
  // Stores the state; the owner moves the box.
  void setExpanded(bool expanded) { mExpanded = expanded; }
  // The height the box takes when expanded: what its contents need, whether they show or not.
  int expandedHeight() const;
  // Fixes the box's height (animation steps).
  void setBoxHeight(int height);
  void showContents(bool show);

 private:
  QWidget *mContent = nullptr;
  bool mExpanded = true;
};

}  // namespace vesk
