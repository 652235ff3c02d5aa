#pragma once

#include "sharing/ProfileViewControllerProtocol.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QString>

class QObject;
class QValidator;
class QWidget;

namespace vesk {

// The part every destination's setup pane shares: the share button being edited and its name
// field. Holds the logic only; a pane's widget binds its name field to buttonName() /
// setButtonName() and installs makeButtonNameFormatter() on it.
class ProfileViewControllerBase : public ProfileViewControllerProtocol {
 public:
  // Longest button name the name field accepts.
  static constexpr int kButtonNameMaxLength = 30;
  // How long the window takes to follow a detail view that is hidden or shown.
  static constexpr int kResizeAnimationMs = 200;

  enum class DetailVisibility { Hidden, Shown };

  // The name field's length limit (a MaxLengthFormatter of kButtonNameMaxLength characters).
  static QValidator *makeButtonNameFormatter(QObject *parent);

  const ButtonModel &buttonBeingEdited() const { return mButtonBeingEdited; }
  void setButtonBeingEdited(const ButtonModel &button) { mButtonBeingEdited = button; }

  // The name field's text.
  QString buttonName() const { return mButtonName; }
  // Refuses (false, unchanged) a name longer than kButtonNameMaxLength, as the field does.
  bool setButtonName(const QString &name);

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
  QPointer<QPropertyAnimation> mWindowAnimation;   // the window's resize while it runs
};

}  // namespace vesk
