#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "destinations/file/FileProfile.h"
#include "sharing/ProfileViewControllerBase.h"

class QComboBox;
class QLineEdit;

namespace vesk {

// The setup pane of "Save": where the capture is saved ("Save Location": ask each time, the
// Desktop, or a folder the user chooses) and what goes on the clipboard ("Clipboard": the file's
// path, or an embed code made from the image and video templates).
//
// GUI thread.
class FileProfileViewController : public ProfileViewControllerBase {
 public:
  // Tags of the pop-ups' items.
  enum Tag {
    kTagAskEachTime = 20,
    kTagDesktop = 21,
    kTagOtherFolder = 22,
    kTagChosenFolder = 23,  // the folder chosen with "Other...", at index 2
    kTagFilePath = 30,
    kTagEmbedCode = 31,
  };
  static inline const QString &kDesktopPath = FileProfile::kDesktopPath;

  // Asks the user for a folder; nothing when they cancelled. Qt's own folder dialog ("Select")
  // unless a test installs another.
  using FolderChooser = std::function<std::optional<QString>(QWidget *parent)>;

  FileProfileViewController();
  ~FileProfileViewController() override;

  const ProfileClass &profileClass() const override;
  QWidget *view() override { return mView; }
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  Profile::Ptr resultProfile() override;

  void setFolderChooser(FolderChooser chooser) { mChooseFolder = std::move(chooser); }
  QString savePath() const { return mSavePath; }

  QComboBox *saveLocationPopUp() const { return mSaveLocationPopUp; }
  QComboBox *clipboardResultPopUp() const { return mClipboardResultPopUp; }
  QWidget *customClipboardDetailsView() const { return mCustomClipboardDetailsView; }
  QLineEdit *nameField() const { return mNameField; }
  QLineEdit *imageEmbedCodeField() const { return mImageEmbedCode; }

  // The pop-ups' actions, run when the user picks an item.
  void savePopUpChanged();
  void clipboardPopUpChanged();

 private:
  void buildView();
  int selectedSaveTag() const;
  int selectedClipboardTag() const;
  void selectSaveTag(int tag);
  // Replaces the chosen-folder item (tag 23) by one for `path` at index 2 and selects it.
  void showChosenFolder(const QString &path);
  void showDetails(bool show);
  static std::optional<QString> askForFolder(QWidget *parent);

  QPointer<QWidget> mView;
  QLineEdit *mNameField = nullptr;
  QComboBox *mSaveLocationPopUp = nullptr;
  QComboBox *mClipboardResultPopUp = nullptr;
  QWidget *mCustomClipboardDetailsView = nullptr;
  QLineEdit *mImageEmbedCode = nullptr;
  QLineEdit *mVideoEmbedCode = nullptr;

  FolderChooser mChooseFolder = &FileProfileViewController::askForFolder;
  int mPreviouslySelectedIndex = 0;
  bool mPromptForPath = true;
  bool mPlaceFilePathOnClipboard = true;
  QString mSavePath = kDesktopPath;
};

}  // namespace vesk
