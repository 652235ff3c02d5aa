#pragma once

#include "sharing/ButtonModel.h"
#include "sharing/Profile.h"
#include "sharing/ProfileClass.h"

#include <QDialog>
#include <QList>
#include <map>
#include <memory>
#include <vector>

class QButtonGroup;
class QPushButton;
class QVBoxLayout;

namespace vesk {

class BevellessButtonCell;
class ProfileLoader;
class ProfileViewControllerProtocol;
class VeskCommunicatorProtocol;

// The sheet in which one share button is created or changed ("ButtonEditor"): a row of
// destinations across the top, the chosen destination's setup pane below, Save and Cancel. The
// row holds every registered destination that brings a setup pane (ProfileClass::makeSetupPane),
// in the order they were registered; one whose class sets setupPaneNeedsMoreSharing only while the
// user default "MoreSharing" is on. A pane is made the first time its destination is picked and
// kept while the editor is open, so switching back shows it as the user left it; the pane owns its
// view. Save registers the pane's profile (or reuses an equal one) and announces the new or changed
// button to the parent. GUI thread.
class ButtonEditorController : public QDialog {
  Q_OBJECT
 public:
  ButtonEditorController(VeskCommunicatorProtocol &parent, const ProfileLoader &loader,
                         bool moreSharing, QWidget *window);
  ~ButtonEditorController() override;

  // The destinations of the row.
  static std::vector<ProfileClass> paneClasses(const ProfileLoader &loader, bool moreSharing);
  // What New opens the editor on: the first destination's default profile; null without any.
  static Profile::Ptr newButtonProfile(const ProfileLoader &loader, bool moreSharing);

  // Opens the sheet on the button and its profile. A profile whose destination has no pane (or no
  // profile) shows "Not Yet Implemented" instead, and false is returned.
  bool showWindow(const Profile::Ptr &profile, const ButtonModel &button);

  void saveClicked();
  void cancelClicked();
  // The user picked the destination in `column` of the row.
  void shareTypeClicked(int column);

  bool isNewButton() const { return mIsNewButton; }
  const ButtonModel &cachedOriginalButtonModel() const { return mCachedOriginalButtonModel; }
  ProfileViewControllerProtocol *activeProfileController() const {
    return mActiveProfileController;
  }
  const QList<BevellessButtonCell *> &typeCells() const { return mCells; }
  QPushButton *saveButton() const { return mSaveButton; }

 private:
  void buildTypeRow();
  ProfileViewControllerProtocol &paneForColumn(int column, bool &created);
  void selectColumn(int column);
  void resizeWindowAndAddview(QWidget *view);
  void showAlert(const QString &message, const QString &informative, const QString &button);

  VeskCommunicatorProtocol &mParent;
  std::vector<ProfileClass> mProfileViewControllerClasses;
  std::map<QString, std::unique_ptr<ProfileViewControllerProtocol>> mProfileViewControllerCache;
  ProfileViewControllerProtocol *mActiveProfileController = nullptr;
  ButtonModel mCachedOriginalButtonModel;
  ButtonModel mCopiedButtonModel;
  bool mIsNewButton = false;
  int mSelectedColumn = -1;
  bool mSelecting = false;
  QList<BevellessButtonCell *> mCells;
  QButtonGroup *mTypeSelector = nullptr;
  QWidget *mShareHandlerSettingsBox = nullptr;
  QVBoxLayout *mBoxLayout = nullptr;
  QPushButton *mSaveButton = nullptr;
};

}  // namespace vesk
