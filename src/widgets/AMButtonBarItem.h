#pragma once

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "widgets/AMButtonBarCell.h"

namespace vesk {

// One button of an AMButtonBar: what it says, whether it is on, enabled, under the pointer or being
// pressed, and where the bar laid it out. The tool tip, tag, alternate title and the separator and
// overflow flags are kept for callers; layout, drawing and selection ignore them. Nothing stores a
// bar, so an item is never archived. GUI thread.
class AMButtonBarItem {
 public:
  using Ptr = std::shared_ptr<AMButtonBarItem>;
  // Sent, with the item, when a click turns the item on (or toggles it).
  using Action = std::function<void(AMButtonBarItem &sender)>;

  explicit AMButtonBarItem(QString identifier) : mItemIdentifier(std::move(identifier)) {}
  // An enabled, off item whose title is its identifier.
  static Ptr itemWithIdentifier(const QString &identifier, const QString &title = {}) {
    auto item = std::make_shared<AMButtonBarItem>(identifier);
    item->setTitle(title.isNull() ? identifier : title);
    return item;
  }

  QString itemIdentifier() const { return mItemIdentifier; }
  QString title() const { return mTitle; }
  void setTitle(const QString &title) { mTitle = title; }
  QString toolTip() const { return mToolTip; }
  void setToolTip(const QString &toolTip) { mToolTip = toolTip; }
  int tag() const { return mTag; }
  void setTag(int tag) { mTag = tag; }

  bool isEnabled() const { return mEnabled; }
  void setEnabled(bool enabled) { mEnabled = enabled; }
  bool isMouseOver() const { return mMouseOver; }
  void setMouseOver(bool over) { mMouseOver = over; }
  // True only while the item is being pressed.
  bool isActive() const { return mActive; }
  void setActive(bool active) { mActive = active; }
  // 1 on, 0 off.
  int state() const { return mState; }
  void setState(int state) { mState = state; }
  bool isOn() const { return mState == 1; }

  // In bar coordinates; set by the bar's layout.
  QRectF frame() const { return mFrame; }
  void setFrame(const QRectF &frame) { mFrame = frame; }

  const Action &action() const { return mAction; }
  void setAction(Action action) { mAction = std::move(action); }

  // The item's own style table; when set it replaces the bar's (keys it lacks fall back to the
  // cell's defaults, not to the bar's table).
  const std::optional<AMButtonBarStyles> &barItemStyles() const { return mCustomItemStyles; }
  void setBarItemStyles(std::optional<AMButtonBarStyles> styles) {
    mCustomItemStyles = std::move(styles);
  }

 private:
  Action mAction;
  bool mEnabled = true;
  bool mMouseOver = false;
  bool mActive = false;
  int mState = 0;
  QString mItemIdentifier;
  int mTag = 0;
  QString mToolTip;
  QString mTitle;
  QRectF mFrame;
  std::optional<AMButtonBarStyles> mCustomItemStyles;
};

}  // namespace vesk
