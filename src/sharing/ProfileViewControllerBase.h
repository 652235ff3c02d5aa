#pragma once

#include "sharing/ProfileViewControllerProtocol.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QString>
#include <functional>

class QWidget;

namespace vesk {

// The part every destination's setup pane shares: the share button being edited and its name.
// Holds the logic only; the pane's "Button Name" row (PaneRows::addButtonNameRow) shows the name
// through showButtonNameIn() and reports the user's edits to buttonNameEdited().
class ProfileViewControllerBase : public ProfileViewControllerProtocol {
 public:
  // Longest button name the name field accepts.
  static constexpr int kButtonNameMaxLength = 30;
  // How long the window takes to follow a detail view that is hidden or shown.
  static constexpr int kResizeAnimationMs = 200;

  enum class DetailVisibility { Hidden, Shown };

  const ButtonModel &buttonBeingEdited() const { return mButtonBeingEdited; }
  void setButtonBeingEdited(const ButtonModel &button) { mButtonBeingEdited = button; }

  // The name the field shows, which the button is saved with.
  QString buttonName() const { return mButtonName; }
  // The pane's name, cut to kButtonNameMaxLength characters as the field holds it, and shown.
  void setButtonName(const QString &name);
  // The user changed the name in the field: it is the pane's name and the edited button's, which
  // the editor carries to another destination's pane.
  void buttonNameEdited(const QString &name);
  // Where the pane shows its name: called with every name the pane sets (not with the user's).
  void showButtonNameIn(std::function<void(const QString &)> show) { mShowName = std::move(show); }

  // The edited button's name, or the destination's name when the button has none, into the field.
  void reloadButtonModelInfo() override;
  // A new button with the field's name and the destination's button image.
  ButtonModel resultButtonModel() override;
  // Fills an empty name field with the destination's name; no errors.
  std::expected<void, QStringList> verify() override;
  bool isValidProfileView() const override { return true; }

  // Hides or shows `detail`, a view inside the pane, and makes the pane and the window it is in
  // shorter or taller by the detail's height; the window's top edge stays where it is and its
  // height follows in a short animation. Nothing happens when the detail already is as asked, so
  // a pane may call it whenever its settings are loaded.
  void resizeParentWindow(DetailVisibility visibility, QWidget *detail);

 private:
  ButtonModel mButtonBeingEdited;
  QString mButtonName;
  std::function<void(const QString &)> mShowName;
  QPointer<QPropertyAnimation> mWindowAnimation;   // the window's resize while it runs
};

}  // namespace vesk
