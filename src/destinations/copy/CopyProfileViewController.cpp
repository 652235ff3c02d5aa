/*
 * Builds the Copy destination's setup pane: the Button Name row, a line about the clipboard and a
 * help link. Showing a profile only takes the edited button. The saved result is always a fresh
 * default Copy profile, since there is nothing else to set.
 */
#include "destinations/copy/CopyProfileViewController.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/PaneRows.h"
#include "destinations/copy/CopyProfile.h"
#include "sharingsetup/SetupPaneParts.h"

namespace vesk {

CopyProfileViewController::CopyProfileViewController() {
  mView = new QWidget;
  mView->setObjectName(QStringLiteral("CopyProfileView"));
  auto *layout = new QVBoxLayout(mView);
  auto *form = new QFormLayout;
  mNameField = PaneRows::addButtonNameRow(*form, mView, *this);
  layout->addLayout(form);
  auto *about = new QLabel(
      localizedString("The capture is put on the clipboard, ready to be pasted into another "
                      "program.",
                      "Vesk"),
      mView);
  about->setWordWrap(true);
  layout->addWidget(about);
  layout->addWidget(SetupPaneParts::makeHelpLink(mView), 0, Qt::AlignRight);
  layout->addStretch();
}

// The controller deletes the parentless view it made. Deleting through the guarded pointer does
// nothing if the view is already gone.
CopyProfileViewController::~CopyProfileViewController() { delete mView.data(); }

const ProfileClass &CopyProfileViewController::profileClass() const {
  return CopyProfile::staticProfileClass();
}

void CopyProfileViewController::updateViewWithProfile(const Profile::Ptr &,
                                                      const ButtonModel &button) {
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
}

Profile::Ptr CopyProfileViewController::resultProfile() { return CopyProfile::defaultProfile(); }

}  // namespace vesk
