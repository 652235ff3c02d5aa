#pragma once

#include "sharing/ButtonModel.h"
#include "sharing/Profile.h"

#include <QStringList>
#include <expected>

class QWidget;

namespace vesk {

// What the button editor asks of a destination's setup pane. The editor makes one pane per pane
// class and keeps it while it is open.
class ProfileViewControllerProtocol {
 public:
  virtual ~ProfileViewControllerProtocol() = default;
  // The profile class the pane edits.
  virtual const ProfileClass &profileClass() const = 0;
  // The pane's widget, shown by the editor.
  virtual QWidget *view() = 0;
  // Enables the editor's save button.
  virtual bool isValidProfileView() const = 0;
  // Fills the pane from the profile being edited (null: a new button, the defaults) and the button.
  virtual void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) = 0;
  // Called when the user picks this pane's destination again: refresh the name from the button.
  virtual void reloadButtonModelInfo() = 0;
  // Nothing when the settings can be saved, else the texts that say what to fix.
  virtual std::expected<void, QStringList> verify() = 0;
  // A new profile from the pane's settings.
  virtual Profile::Ptr resultProfile() = 0;
  // A new button from the pane's name field.
  virtual ButtonModel resultButtonModel() = 0;
};

}  // namespace vesk
