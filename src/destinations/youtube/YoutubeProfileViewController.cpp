/*
 * Builds the YouTube button's setup pane and moves values between it and a YoutubeProfile. The
 * constructor builds the widgets once, as children of mView. updateViewWithProfile fills them from
 * a profile, verify checks them, and resultProfile turns them back into a new profile. The small
 * accessors read or write the widgets directly.
 */
#include "destinations/youtube/YoutubeProfileViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/PaneRows.h"
#include "destinations/youtube/YoutubeProfile.h"
#include "sharing/RedirectManager.h"
#include "widgets/HyperlinkTextField.h"

namespace vesk {

YoutubeProfileViewController::YoutubeProfileViewController() { buildView(); }

// mView is a QPointer, so if the widget was already destroyed elsewhere it reads null and the
// delete does nothing; the line edit, combo box and help link are children of mView and go with
// it.
YoutubeProfileViewController::~YoutubeProfileViewController() { delete mView; }

const ProfileClass &YoutubeProfileViewController::profileClass() const {
  return YoutubeProfile::staticProfileClass();
}

QWidget *YoutubeProfileViewController::view() { return mView; }

void YoutubeProfileViewController::buildView() {
  mView = new QWidget;
  mView->setObjectName(QStringLiteral("YoutubeProfileView"));
  mView->setAccessibleName(veskText("YouTube"));
  auto *layout = new QVBoxLayout(mView);
  auto *form = new QFormLayout;
  layout->addLayout(form);
  PaneRows::addButtonNameRow(*form, mView, *this);

  mUserName = new QLineEdit(mView);
  mUserName->setAccessibleName(veskText("User Name"));
  mUserName->setToolTip(veskText("User Name"));

  mClipboardContents = new QComboBox(mView);
  // Each item's data is its tag, which clipboardTag reads back with toInt and setClipboardTag
  // finds with findData.
  mClipboardContents->addItem(veskText("Link"), kTagLink);
  mClipboardContents->addItem(veskText("Embed Code"), kTagEmbed);
  mClipboardContents->setAccessibleName(veskText("Clipboard"));
  mClipboardContents->setToolTip(veskText("Clipboard"));

  mHelpLink = new HyperlinkTextField(veskText("Help setting up a YouTube button"), mView);
  mHelpLink->setAccessibleName(veskText("Help setting up a YouTube button"));
  mHelpLink->setUpHyperlink();
  QObject::connect(mHelpLink, &HyperlinkTextField::clicked, mView,
                   [this] { framixHyperlinkWasClicked(); });

  form->addRow(veskText("User Name:"), mUserName);
  form->addRow(veskText("Clipboard:"), mClipboardContents);
  layout->addStretch(1);
  layout->addWidget(mHelpLink, 0, Qt::AlignRight);
}

void YoutubeProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                         const ButtonModel &button) {
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  // A profile of another class, or a null one, falls back to the default profile, so the fields
  // still get filled.
  auto youtube = std::dynamic_pointer_cast<YoutubeProfile>(profile);
  if (!youtube)
    youtube = std::static_pointer_cast<YoutubeProfile>(YoutubeProfile::defaultProfile());
  // An empty name leaves whatever the field already shows, rather than clearing it.
  if (!youtube->userName().isEmpty()) setUserName(youtube->userName());
  // The embed choice comes from the profile as passed, so a null profile selects Link.
  setClipboardTag(profile && profile->isEmbed() ? kTagEmbed : kTagLink);
}

std::expected<void, QStringList> YoutubeProfileViewController::verify() {
  (void)ProfileViewControllerBase::verify();
  if (userName().isEmpty()) return std::unexpected(QStringList{veskText("Username is required")});
  return {};
}

Profile::Ptr YoutubeProfileViewController::resultProfile() {
  // Built fresh from the default each time, so the keyring setting is the default's and not the
  // edited profile's.
  auto profile = std::static_pointer_cast<YoutubeProfile>(YoutubeProfile::defaultProfile());
  profile->setUserName(userName());
  profile->setIsEmbed(clipboardTag() == kTagEmbed);
  return profile;
}

// Trimmed, so " bob " comes back as "bob" and a field of only spaces counts as empty in verify.
QString YoutubeProfileViewController::userName() const { return mUserName->text().trimmed(); }

void YoutubeProfileViewController::setUserName(const QString &name) { mUserName->setText(name); }

int YoutubeProfileViewController::clipboardTag() const {
  return mClipboardContents->currentData().toInt();
}

void YoutubeProfileViewController::setClipboardTag(int tag) {
  // findData gives -1 for a tag no item holds, and then the current choice stays.
  const int index = mClipboardContents->findData(tag);
  if (index >= 0) mClipboardContents->setCurrentIndex(index);
}

void YoutubeProfileViewController::framixHyperlinkWasClicked() {
  RedirectManager::launchRedirectTag(kHelpRedirectTag);
}

}  // namespace vesk
