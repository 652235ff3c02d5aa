#include "destinations/copy/CopyProfileViewController.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/copy/CopyProfile.h"
#include "sharingsetup/SetupPaneParts.h"
#include "widgets/FieldEdits.h"

namespace vesk {

CopyProfileViewController::CopyProfileViewController() {
  mView = new QWidget;
  mView->setObjectName(QStringLiteral("CopyProfileView"));
  auto *layout = new QVBoxLayout(mView);
  auto *top = new QHBoxLayout;
  auto *form = new QFormLayout;
  mNameField = SetupPaneParts::addButtonNameField(*form, *this);
  top->addLayout(form, 1);
  top->addWidget(SetupPaneParts::makePreviewButton(
      CopyProfile::staticProfileClass().defaultButtonIconPath, mView));
  layout->addLayout(top);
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

CopyProfileViewController::~CopyProfileViewController() { delete mView.data(); }

const ProfileClass &CopyProfileViewController::profileClass() const {
  return CopyProfile::staticProfileClass();
}

void CopyProfileViewController::updateViewWithProfile(const Profile::Ptr &,
                                                      const ButtonModel &button) {
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
}

void CopyProfileViewController::reloadButtonModelInfo() {
  ProfileViewControllerBase::reloadButtonModelInfo();
  FieldEdits::load(*mNameField, buttonName());
}

std::expected<void, QStringList> CopyProfileViewController::verify() {
  auto verified = ProfileViewControllerBase::verify();
  FieldEdits::load(*mNameField, buttonName());
  return verified;
}

Profile::Ptr CopyProfileViewController::resultProfile() { return CopyProfile::defaultProfile(); }

}  // namespace vesk
