/*
 * Builds and runs the Save setup pane. One pop-up picks where to save and another what goes on the
 * clipboard, and a hidden section holds the embed templates. updateViewWithProfile loads a profile
 * into the controls under signal blockers, and the pop-up slots record the user's picks in
 * mSavePath and the two flags. resultProfile builds a fresh profile from the current selection. A
 * chosen folder appears as an extra item at index 2, and mPreviouslySelectedIndex lets a cancelled
 * folder dialog restore the earlier choice.
 */
#include "destinations/file/FileProfileViewController.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/file/FileProfile.h"
#include "destinations/PaneRows.h"
#include "platform/Paths.h"
#include "sharingsetup/SetupPaneParts.h"

namespace vesk {

namespace {

// addItem stores each tag under Qt::UserRole; a chosen folder's full path goes under the next
// role.
constexpr int kTagRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;
// The chosen-folder item sits after "Desktop"; while it exists "Other..." moves to index 3.
constexpr int kChosenFolderIndex = 2;

// The desktop folder chosen by its own path is the "Desktop" item.
bool isDesktop(const QString &path) {
  // Either the stored "~/Desktop" or a path that cleans to the desktop folder counts, so picking
  // the desktop through "Other..." selects the Desktop item.
  return path == FileProfileViewController::kDesktopPath ||
         QDir::cleanPath(path) == Paths::desktopDir();
}

// An index with no item, such as -1, gives an invalid QVariant and so 0, which matches no tag.
int tagAt(const QComboBox &popUp, int index) { return popUp.itemData(index, kTagRole).toInt(); }

}  // namespace

FileProfileViewController::FileProfileViewController() { buildView(); }

// mView is a QPointer: if the window already deleted the view, data() is null and the delete does
// nothing.
FileProfileViewController::~FileProfileViewController() {
  // The editor may have taken the view into its window; it is the pane's all the same.
  delete mView.data();
}

const ProfileClass &FileProfileViewController::profileClass() const {
  return FileProfile::staticProfileClass();
}

void FileProfileViewController::buildView() {
  mView = new QWidget;
  mView->setObjectName(QStringLiteral("FileProfileView"));
  auto *layout = new QVBoxLayout(mView);

  auto *form = new QFormLayout;
  mNameField = PaneRows::addButtonNameRow(*form, mView, *this);
  mSaveLocationPopUp = new QComboBox(mView);
  mSaveLocationPopUp->setObjectName(QStringLiteral("saveLocationPopUp"));
  mSaveLocationPopUp->setAccessibleName(veskText("Save Location"));
  mSaveLocationPopUp->addItem(veskText("Ask Each Time"), int(kTagAskEachTime));
  mSaveLocationPopUp->addItem(veskText("Desktop"), int(kTagDesktop));
  mSaveLocationPopUp->addItem(veskText("Other..."), int(kTagOtherFolder));
  form->addRow(veskText("Save Location:"), mSaveLocationPopUp);

  mClipboardResultPopUp = new QComboBox(mView);
  mClipboardResultPopUp->setObjectName(QStringLiteral("clipboardResultPopUp"));
  mClipboardResultPopUp->setAccessibleName(veskText("Clipboard"));
  mClipboardResultPopUp->addItem(veskText("File Path"), int(kTagFilePath));
  mClipboardResultPopUp->addItem(veskText("Embed Code"), int(kTagEmbedCode));
  form->addRow(veskText("Clipboard:"), mClipboardResultPopUp);
  layout->addLayout(form);

  mCustomClipboardDetailsView = new QWidget(mView);
  mCustomClipboardDetailsView->setObjectName(QStringLiteral("customClipboardDetailsView"));
  auto *details = new QFormLayout(mCustomClipboardDetailsView);
  details->setContentsMargins(0, 0, 0, 0);
  mImageEmbedCode = new QLineEdit(mCustomClipboardDetailsView);
  mImageEmbedCode->setAccessibleName(veskText("Image Embed Code"));
  mImageEmbedCode->setPlaceholderText(QStringLiteral("<img src=\"[filename]\">"));
  details->addRow(veskText("Image Embed Code:"), mImageEmbedCode);
  mVideoEmbedCode = new QLineEdit(mCustomClipboardDetailsView);
  mVideoEmbedCode->setAccessibleName(veskText("Video Embed Code"));
  details->addRow(veskText("Video Embed Code:"), mVideoEmbedCode);
  auto *hint =
      new QLabel(veskText("[filename], [width] and [height] are replaced by the capture's."),
                 mCustomClipboardDetailsView);
  hint->setWordWrap(true);
  details->addRow(hint);
  layout->addWidget(mCustomClipboardDetailsView);
  mCustomClipboardDetailsView->hide();

  layout->addWidget(SetupPaneParts::makeHelpLink(mView), 0, Qt::AlignRight);
  layout->addStretch();

  // Programmatic changes are made under signal blockers: only the user's choices reach these.
  QObject::connect(mSaveLocationPopUp, &QComboBox::currentIndexChanged, mView,
                   [this] { savePopUpChanged(); });
  // With mView as context, both connections end when the view is destroyed, so the lambdas never
  // reach a deleted pane.
  QObject::connect(mClipboardResultPopUp, &QComboBox::currentIndexChanged, mView,
                   [this] { clipboardPopUpChanged(); });
}

int FileProfileViewController::selectedSaveTag() const {
  return tagAt(*mSaveLocationPopUp, mSaveLocationPopUp->currentIndex());
}

int FileProfileViewController::selectedClipboardTag() const {
  return tagAt(*mClipboardResultPopUp, mClipboardResultPopUp->currentIndex());
}

// The blocker keeps savePopUpChanged from running, so mSavePath and mPromptForPath stay with the
// caller; a tag not found gives -1 and clears the selection.
void FileProfileViewController::selectSaveTag(int tag) {
  const QSignalBlocker blocker(mSaveLocationPopUp);
  mSaveLocationPopUp->setCurrentIndex(mSaveLocationPopUp->findData(tag, kTagRole));
}

void FileProfileViewController::showChosenFolder(const QString &path) {
  const QSignalBlocker blocker(mSaveLocationPopUp);
  // One chosen folder at a time: the item of an earlier choice goes.
  if (const int old = mSaveLocationPopUp->findData(int(kTagChosenFolder), kTagRole); old >= 0) {
    mSaveLocationPopUp->removeItem(old);
  }
  // The item shows the folder's last name ("/data/Shots" shows "Shots"); a path without one, such
  // as "/", is shown in full.
  QString title = QFileInfo(path).fileName();
  if (title.isEmpty()) title = path;
  mSaveLocationPopUp->insertItem(kChosenFolderIndex, title, int(kTagChosenFolder));
  // The full path is kept for the kTagChosenFolder case of savePopUpChanged and is also the
  // tooltip.
  mSaveLocationPopUp->setItemData(kChosenFolderIndex, path, kPathRole);
  mSaveLocationPopUp->setItemData(kChosenFolderIndex, path, Qt::ToolTipRole);
  mSaveLocationPopUp->setCurrentIndex(kChosenFolderIndex);
}

void FileProfileViewController::showDetails(bool show) {
  resizeParentWindow(show ? DetailVisibility::Shown : DetailVisibility::Hidden,
                     mCustomClipboardDetailsView);
}

void FileProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                      const ButtonModel &button) {
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  Profile::Ptr shown = profile;
  // A missing profile, or one with another serialization key, is shown as the default profile; a
  // matching key is taken to mean FileProfile data for the cast below.
  if (!shown || shown->serializationKey() != profileClass().serializationKey) {
    shown = FileProfile::defaultProfile();
  }
  const auto &file = static_cast<const FileProfile &>(*shown);
  mSavePath = file.filePath();
  mPromptForPath = file.promptForSaveLocation();
  mPlaceFilePathOnClipboard = !file.isEmbed();

  // Asking each time wins over any stored folder. An empty folder or the desktop by either
  // spelling selects Desktop, and an empty path becomes "~/Desktop". Any other folder gets its own
  // item.
  if (mPromptForPath) {
    selectSaveTag(kTagAskEachTime);
  } else if (mSavePath.isEmpty() || isDesktop(mSavePath)) {
    if (mSavePath.isEmpty()) mSavePath = kDesktopPath;
    selectSaveTag(kTagDesktop);
  } else {
    showChosenFolder(mSavePath);
  }
  // Remembered so that a cancelled "Other..." dialog can put this selection back.
  mPreviouslySelectedIndex = mSaveLocationPopUp->currentIndex();

  {
    const QSignalBlocker blocker(mClipboardResultPopUp);
    mClipboardResultPopUp->setCurrentIndex(mClipboardResultPopUp->findData(
        int(mPlaceFilePathOnClipboard ? kTagFilePath : kTagEmbedCode), kTagRole));
  }
  // The template fields are filled even when hidden, so switching to Embed Code shows the stored
  // templates.
  showDetails(!mPlaceFilePathOnClipboard);
  mImageEmbedCode->setText(file.imageEmbedCode());
  mVideoEmbedCode->setText(file.videoEmbedCode());
}

void FileProfileViewController::savePopUpChanged() {
  switch (selectedSaveTag()) {
    case kTagOtherFolder: {
      // With no chooser installed, on cancel, or on an empty answer, the earlier item is
      // reselected instead of leaving "Other..." shown.
      const std::optional<QString> chosen = mChooseFolder ? mChooseFolder(mView) : std::nullopt;
      if (!chosen || chosen->isEmpty()) {
        const QSignalBlocker blocker(mSaveLocationPopUp);
        mSaveLocationPopUp->setCurrentIndex(mPreviouslySelectedIndex);
        return;
      }
      // cleanPath drops trailing slashes and "." and ".." parts, so "/a/b/" and "/a/./b" give the
      // same item and compare the same against the desktop.
      const QString folder = QDir::cleanPath(*chosen);
      if (isDesktop(folder)) {
        mSavePath = kDesktopPath;
        selectSaveTag(kTagDesktop);
      } else {
        mSavePath = folder;
        showChosenFolder(folder);
      }
      break;
    }
    case kTagDesktop:
      mSavePath = kDesktopPath;
      break;
    case kTagChosenFolder:
      // Back to the folder chosen before, after picking another item.
      mSavePath = mSaveLocationPopUp->currentData(kPathRole).toString();
      break;
    default:
      break;
  }
  // Read after the switch, since the "Other..." case may have changed the selection; "Ask Each
  // Time" only changes this flag and leaves the path.
  mPromptForPath = selectedSaveTag() == kTagAskEachTime;
  // After a successful pick the current item is Desktop or the chosen folder, never "Other...".
  mPreviouslySelectedIndex = mSaveLocationPopUp->currentIndex();
}

void FileProfileViewController::clipboardPopUpChanged() {
  mPlaceFilePathOnClipboard = selectedClipboardTag() == kTagFilePath;
  showDetails(!mPlaceFilePathOnClipboard);
}

// Starts from defaultProfile and overwrites it from the controls. When asking each time, the
// folder stays the default "~/Desktop", not mSavePath. Templates are emptied for file-path
// results.
Profile::Ptr FileProfileViewController::resultProfile() {
  Profile::Ptr profile = FileProfile::defaultProfile();
  auto &file = static_cast<FileProfile &>(*profile);
  const bool prompt = selectedSaveTag() == kTagAskEachTime;
  file.setPromptForSaveLocation(prompt);
  if (!prompt) file.setFilePath(mSavePath);
  const bool embed = selectedClipboardTag() == kTagEmbedCode;
  file.setIsEmbed(embed);
  file.setImageEmbedCode(embed ? mImageEmbedCode->text() : QStringLiteral(""));
  file.setVideoEmbedCode(embed ? mVideoEmbedCode->text() : QStringLiteral(""));
  return profile;
}

// Starts in the home folder; gives the first selected folder, or nothing on cancel or an empty
// selection.
std::optional<QString> FileProfileViewController::askForFolder(QWidget *parent) {
  // Qt's own dialog: it takes a typed path, and assistive tools and tests can drive it.
  QFileDialog dialog(parent, veskText("Select"));
  dialog.setObjectName(QStringLiteral("Select"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::Accept, veskText("Select"));
  dialog.setDirectory(Paths::homeDir());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace vesk
