#pragma once

#include "sharingsetup/VeskCommunicatorProtocol.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace vesk {

class ButtonEditorController;
class DraggableStretchedView;
class DraggableVeskButton;
class HyperlinkTextField;
class NewButton;
class ProfileLoader;
class SavedFlag;
class TooltipBarView;
class TrashDropZone;
class UserDefaults;
struct Notification;

// The sharing setup window ("ButtonBarSetup"): the bar of share buttons with New, the line that
// shows the hovered button's tooltip, the trash, a help link and the "Saved" flag. A click on a
// button opens the button editor on it as a sheet, New on a new button (at most kMaxButtons). Each
// change shows the flag and is passed on to the model at once. Closing the window (or Ctrl+W, or
// Escape) tells the model, which lets the window go. GUI thread.
class ButtonBarSetupController : public QWidget, public VeskCommunicatorProtocol {
  Q_OBJECT
 public:
  ButtonBarSetupController(VeskCommunicatorProtocol &parent, const QList<ButtonModel> &buttons,
                           const ProfileLoader &loader, UserDefaults &defaults);
  ~ButtonBarSetupController() override;

  // Centres the window the first time, then shows it with the focus on the bar and brings it
  // forward.
  void showWindow();

  // From the editor and the bar: update the bar and the flag, then tell the model.
  void add(const ButtonModel &button) override;
  void deleteButton(const ButtonModel &button, int index) override;
  void update(const ButtonModel &oldButton, const ButtonModel &newButton, int index) override;
  void move(const ButtonModel &button, int fromIndex, int toIndex) override;
  Profile::Ptr profileForGuid(const QString &guid) const override;
  QString guidForProfile(const Profile &profile) const override;
  QString registerProfile(const Profile::Ptr &profile) override;
  void preferencesAreClosing() override;

  // Opens the editor on the bar's button.
  void handleButtonClick(DraggableVeskButton *button);
  // Opens the editor on a new button, or says the bar is full.
  void newButtonClicked();
  // The window follows the bar's requested width.
  void resizeViewAndWindow(int width);

  UserDefaults &defaults() { return mDefaults; }
  DraggableStretchedView *buttonView() const { return mButtonView; }
  SavedFlag *savedFlag() const { return mSavedFlag; }
  TrashDropZone *trash() const { return mTrash; }
  NewButton *newButton() const { return mNewButton; }
  TooltipBarView *tooltipBar() const { return mTooltipBar; }
  // The editor opened last (null once it is gone).
  ButtonEditorController *buttonEditorController() const;

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  void addButtonToView(const ButtonModel &model);
  void showSaved();
  void updateNewButtonActivity();
  void openEditor(const Profile::Ptr &profile, const ButtonModel &button,
                  DraggableVeskButton *edited);
  // PrefsUpdateButton of another poster: the bar shows the replacement.
  void updateButton(const Notification &note);

  VeskCommunicatorProtocol &mParent;
  const ProfileLoader &mLoader;
  UserDefaults &mDefaults;
  QList<ButtonModel> mButtonsToEdit;
  DraggableStretchedView *mButtonView = nullptr;
  TooltipBarView *mTooltipBar = nullptr;
  TrashDropZone *mTrash = nullptr;
  HyperlinkTextField *mButtonSetupLink = nullptr;
  SavedFlag *mSavedFlag = nullptr;
  NewButton *mNewButton = nullptr;
  bool mWindowShouldBeCentered = true;
  QPointer<ButtonEditorController> mButtonEditorController;
  QPointer<DraggableVeskButton> mEditedButton;  // the bar button the open editor changes
};

}  // namespace vesk
