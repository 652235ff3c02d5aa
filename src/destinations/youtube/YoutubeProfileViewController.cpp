#include "destinations/youtube/YoutubeProfileViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/youtube/YoutubeProfile.h"
#include "sharing/RedirectManager.h"
#include "widgets/HyperlinkTextField.h"
#include "widgets/FieldEdits.h"
#include "widgets/NamedImage.h"

namespace vesk {

YoutubeProfileViewController::YoutubeProfileViewController() { buildView(); }

YoutubeProfileViewController::~YoutubeProfileViewController() { delete mView; }

const ProfileClass &YoutubeProfileViewController::profileClass() const {
  return YoutubeProfile::staticProfileClass();
}

QWidget *YoutubeProfileViewController::view() { return mView; }

void YoutubeProfileViewController::buildView() {
  mView = new QWidget;
  mView->setObjectName(QStringLiteral("YoutubeProfileView"));
  mView->setAccessibleName(veskText("YouTube"));

  mButtonName = new QLineEdit(mView);
  mButtonName->setValidator(makeButtonNameFormatter(mButtonName));
  mButtonName->setAccessibleName(veskText("Button Name"));
  mButtonName->setToolTip(veskText("Button Name"));
  FieldEdits::onUserEdit(*mButtonName, mView, [this](const QString &name) { controlTextDidChange(name); });

  mPreviewButton = new QToolButton(mView);
  mPreviewButton->setAccessibleName(veskText("Button Preview"));
  mPreviewButton->setToolTip(veskText("Button Preview"));
  mPreviewButton->setIconSize(QSize(30, 18));
  mPreviewButton->setFocusPolicy(Qt::NoFocus);

  mUserName = new QLineEdit(mView);
  mUserName->setAccessibleName(veskText("User Name"));
  mUserName->setToolTip(veskText("User Name"));

  mClipboardContents = new QComboBox(mView);
  mClipboardContents->addItem(veskText("Link"), kTagLink);
  mClipboardContents->addItem(veskText("Embed Code"), kTagEmbed);
  mClipboardContents->setAccessibleName(veskText("Clipboard"));
  mClipboardContents->setToolTip(veskText("Clipboard"));

  mHelpLink = new HyperlinkTextField(veskText("Help setting up a YouTube button"), mView);
  mHelpLink->setAccessibleName(veskText("Help setting up a YouTube button"));
  mHelpLink->setUpHyperlink();
  QObject::connect(mHelpLink, &HyperlinkTextField::clicked, mView,
                   [this] { framixHyperlinkWasClicked(); });

  auto *nameRow = new QHBoxLayout;
  nameRow->addWidget(mButtonName, 1);
  nameRow->addWidget(mPreviewButton);
  auto *form = new QFormLayout;
  form->addRow(veskText("Button Name:"), nameRow);
  form->addRow(veskText("User Name:"), mUserName);
  form->addRow(veskText("Clipboard:"), mClipboardContents);
  auto *layout = new QVBoxLayout(mView);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addWidget(mHelpLink, 0, Qt::AlignRight);
}

void YoutubeProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                         const ButtonModel &button) {
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  auto youtube = std::dynamic_pointer_cast<YoutubeProfile>(profile);
  if (!youtube)
    youtube = std::static_pointer_cast<YoutubeProfile>(YoutubeProfile::defaultProfile());
  if (!youtube->userName().isEmpty()) setUserName(youtube->userName());
  mPreviewButton->setIcon(QIcon(QPixmap::fromImage(NamedImage::load(QStringLiteral("bYouTube")))));
  setClipboardTag(profile && profile->isEmbed() ? kTagEmbed : kTagLink);
}

void YoutubeProfileViewController::reloadButtonModelInfo() {
  ProfileViewControllerBase::reloadButtonModelInfo();
  FieldEdits::load(*mButtonName, buttonName());
}

std::expected<void, QStringList> YoutubeProfileViewController::verify() {
  setButtonName(mButtonName->text());
  (void)ProfileViewControllerBase::verify();
  FieldEdits::load(*mButtonName, buttonName());
  if (userName().isEmpty()) return std::unexpected(QStringList{veskText("Username is required")});
  return {};
}

Profile::Ptr YoutubeProfileViewController::resultProfile() {
  auto profile = std::static_pointer_cast<YoutubeProfile>(YoutubeProfile::defaultProfile());
  profile->setUserName(userName());
  profile->setIsEmbed(clipboardTag() == kTagEmbed);
  return profile;
}

ButtonModel YoutubeProfileViewController::resultButtonModel() {
  setButtonName(mButtonName->text());
  return ProfileViewControllerBase::resultButtonModel();
}

QString YoutubeProfileViewController::userName() const { return mUserName->text().trimmed(); }

void YoutubeProfileViewController::setUserName(const QString &name) { mUserName->setText(name); }

int YoutubeProfileViewController::clipboardTag() const {
  return mClipboardContents->currentData().toInt();
}

void YoutubeProfileViewController::setClipboardTag(int tag) {
  const int index = mClipboardContents->findData(tag);
  if (index >= 0) mClipboardContents->setCurrentIndex(index);
}

void YoutubeProfileViewController::controlTextDidChange(const QString &name) {
  if (!setButtonName(name)) return;
  ButtonModel button = buttonBeingEdited();
  button.setName(name);
  setButtonBeingEdited(button);
}

void YoutubeProfileViewController::framixHyperlinkWasClicked() {
  RedirectManager::launchRedirectTag(kHelpRedirectTag);
}

}  // namespace vesk
