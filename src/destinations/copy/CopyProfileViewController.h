#pragma once

#include <QPointer>
#include <QWidget>

#include "sharing/ProfileViewControllerBase.h"

class QLineEdit;

namespace vesk {

// The setup pane of "Copy": only the button's name; the capture itself goes on the clipboard.
//
// GUI thread.
class CopyProfileViewController : public ProfileViewControllerBase {
 public:
  CopyProfileViewController();
  ~CopyProfileViewController() override;

  const ProfileClass &profileClass() const override;
  QWidget *view() override { return mView; }
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  Profile::Ptr resultProfile() override;

  QLineEdit *nameField() const { return mNameField; }

 private:
  QPointer<QWidget> mView;
  QLineEdit *mNameField = nullptr;
};

}  // namespace vesk
