#pragma once

#include "widgets/VeskButtonCell.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <any>
#include <memory>
#include <optional>

namespace vesk {

// The program's rounded gradient push button. It shows an image or a title on the cell's bezel.
// After enableTooltips() it no longer shows the platform tooltip: entering and leaving post
// VeskButtonMouseNotification (object: the button; user info "superview", "entering", "xcenter"
// and, when the button has tooltip text, "text"), from which panels fill a TooltipBarView.
// With the keyboard focus (or the focus shown for a panel that never takes it) it draws the focus
// ring; Return and Enter press it as Space does.
class VeskButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit VeskButton(QWidget *parent = nullptr);
  // For subclasses that draw with their own cell.
  VeskButton(std::unique_ptr<VeskButtonCell> cell, QWidget *parent);
  ~VeskButton() override;

  VeskButtonCell &cell() { return *mCell; }
  const VeskButtonCell &cell() const { return *mCell; }

  // The model the button stands for (a share button's model); opaque to the button.
  const std::any &modelObject() const { return mModelObject; }
  void setModelObject(std::any model) { mModelObject = std::move(model); }

  int tag() const { return mTag; }
  void setTag(int tag) { mTag = tag; }

  QPixmap image() const { return mImage; }
  void setImage(const QPixmap &image);
  void setTextColor(const QColor &color);

  // Switches to hover notifications; safe to call again (refreshes the tracked parent and text).
  void enableTooltips();
  bool tooltipsEnabled() const { return mTrackedView != nullptr; }
  // Sends enableTooltips() to every direct child button of `view` (not to deeper ones).
  static void setTooltipsForButtonsInView(QWidget *view);

  // With hover notifications on, keeps the text for them and reposts for the pointer's position;
  // otherwise the platform tooltip.
  void setToolTip(const QString &text);
  QString tooltipText() const;
  // Posts "entering" when the pointer lies within the button, else "leaving".
  void updateTooltip();

  void mouseEntered();
  void mouseExited();

  QSize sizeHint() const override;

  // Shows the focus ring although the button's window does not take the keyboard focus: the
  // button is the one its panel presses on Return (PanelKeyboard). Showing it tells assistive
  // tools.
  void setFocusShown(bool shown);
  bool focusShown() const { return mFocusShown; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool event(QEvent *event) override;

 private:
  void postMouseNotification(bool entering);
  void stopTracking();

  std::unique_ptr<VeskButtonCell> mCell;
  std::any mModelObject;
  int mTag = 0;
  QPixmap mImage;
  QPointer<QWidget> mTrackedView;               // the parent whose hover we report; null: off
  std::optional<QString> mTooltipText;         // kept while the platform tooltip is off
  bool mFocusShown = false;
};

}  // namespace vesk
