#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "sharing/ProfileViewControllerBase.h"

class QLineEdit;
class QWidget;

namespace vesk {

// The Evernote button's setup pane ("EvernoteProfileView"): the button's name, the account's user
// name and the notebook new notes go to (required). The password is asked for at share time.
// GUI thread only.
class EvernoteProfileViewController : public ProfileViewControllerBase {
 public:
  EvernoteProfileViewController();
  ~EvernoteProfileViewController() override;

  const ProfileClass &profileClass() const override;
  QWidget *view() override;
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  // An empty name becomes "Evernote"; an empty notebook is "Notebook name is required".
  std::expected<void, QStringList> verify() override;
  // The default profile with the fields' user name and notebook.
  Profile::Ptr resultProfile() override;

 private:
  std::unique_ptr<QWidget> mView;
  QLineEdit *mNotebookName = nullptr;
  QLineEdit *mUserNameTxt = nullptr;
};

}  // namespace vesk
