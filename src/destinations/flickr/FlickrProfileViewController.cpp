/*
 * Builds and runs the Flickr pane of the button editor: it turns a FlickrProfile into widget
 * states, collects them back into a fresh profile, and drives the account's authorisation. The
 * view is built lazily by whichever of updateViewWithProfile, verify or resultProfile needs it
 * first. Authorisation runs FlickrShareHandler2::authorizeUsingFreshUser on the worker held in
 * mAuthorization, and authorizationFinished stores its outcome in mToken, mAccountName and
 * mAuthorized, which resultProfile later writes into the profile.
 */
#include "destinations/flickr/FlickrProfileViewController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/Localization.h"
#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrShareHandler2.h"
#include "destinations/PaneRows.h"
#include "destinations/web/WebAccountPaneParts.h"
#include "sharing/MaxLengthFormatter.h"

namespace vesk {

using WebAccountPaneParts::named;

FlickrProfileViewController::FlickrProfileViewController() = default;

FlickrProfileViewController::~FlickrProfileViewController() = default;

const ProfileClass &FlickrProfileViewController::profileClass() const {
  return FlickrProfile::staticProfileClass();
}

void FlickrProfileViewController::buildView() {
  // Every widget below is created with pane as its parent, so Qt deletes them all along with
  // mView.
  mView = std::make_unique<QWidget>();
  mView->setWindowTitle(QStringLiteral("Flickr"));
  QWidget *pane = mView.get();

  auto *form = new QFormLayout;
  PaneRows::addButtonNameRow(*form, pane, *this);

  mAccountLabel = named(new QLabel(pane), QStringLiteral("Account"));
  mAuthorizeButton = named(new QPushButton(localizedString("Authorize", "Vesk"), pane),
                           QStringLiteral("Authorize"));
  // The pane is the connection's context object, so the connection ends when the view is
  // destroyed.
  QObject::connect(mAuthorizeButton, &QPushButton::clicked, pane, [this] { authorizedClicked(); });

  mPhotoSetTxt = named(new QLineEdit(pane), QStringLiteral("Photo Set"));
  // Limits the set name to kPhotoSetMaxLength, 255 characters.
  mPhotoSetTxt->setValidator(
      MaxLengthFormatter::formatterWithMaxLength(kPhotoSetMaxLength, mPhotoSetTxt));

  mShareToOnlyYouRdo = named(new QRadioButton(localizedString("Only You", "Vesk"), pane),
                             QStringLiteral("Only You"));
  mShareToAnyoneRdo =
      named(new QRadioButton(localizedString("Anyone", "Vesk"), pane), QStringLiteral("Anyone"));
  mShareToYourFriendsChk =
      named(new QCheckBox(localizedString("Friends", "Vesk"), pane), QStringLiteral("Friends"));
  mShareToYourFamilyChk =
      named(new QCheckBox(localizedString("Family", "Vesk"), pane), QStringLiteral("Family"));
  // The group makes the two radio buttons exclusive; the friends and family checkboxes stay
  // outside it.
  auto *visibility = new QButtonGroup(pane);
  visibility->addButton(mShareToOnlyYouRdo);
  visibility->addButton(mShareToAnyoneRdo);
  // Only the button being switched on reacts, so one change of visibility calls
  // shareWithToggledToOnlyYou once rather than twice.
  QObject::connect(mShareToOnlyYouRdo, &QRadioButton::toggled, pane, [this](bool on) {
    if (on) shareWithToggledToOnlyYou(true);
  });
  QObject::connect(mShareToAnyoneRdo, &QRadioButton::toggled, pane, [this](bool on) {
    if (on) shareWithToggledToOnlyYou(false);
  });

  // The popup's entries carry kTagLink and kTagEmbed as data; updateViewWithProfile selects by
  // that data and resultProfile reads it back.
  mClipboardContentsPop = WebAccountPaneParts::makeClipboardPopUp(kTagLink, kTagEmbed, pane);
  QLabel *help = WebAccountPaneParts::makeHelpLink(pane);

  auto *people = new QHBoxLayout;
  people->addWidget(mShareToYourFriendsChk);
  people->addWidget(mShareToYourFamilyChk);
  people->addStretch();

  form->addRow(localizedString("Account:", "Vesk"),
               WebAccountPaneParts::makeRow(mAccountLabel, mAuthorizeButton));
  form->addRow(localizedString("Photo Set:", "Vesk"), mPhotoSetTxt);
  form->addRow(localizedString("Share with:", "Vesk"), mShareToOnlyYouRdo);
  // Rows with empty labels place the checkboxes under Only You and before Anyone.
  form->addRow(QString(), people);
  form->addRow(QString(), mShareToAnyoneRdo);
  form->addRow(localizedString("Clipboard:", "Vesk"), mClipboardContentsPop);
  WebAccountPaneParts::layOut(pane, form, help);
  // Fills the new widgets from the default profile; mView is already set at this point, so this
  // call does not build the view again.
  updateViewWithProfile(nullptr, {});
}

void FlickrProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                        const ButtonModel &button) {
  // Any caller may arrive before the view exists; the first one builds it.
  if (!mView) buildView();
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  auto flickr = std::dynamic_pointer_cast<FlickrProfile>(profile);
  // A null profile, or one of another class, shows the Flickr defaults instead.
  if (!flickr) flickr = std::static_pointer_cast<FlickrProfile>(FlickrProfile::defaultProfile());
  // A profile read from its file holds no token: its account name says it was authorised, and
  // the token waits in the keyring.
  mToken = flickr->token();
  mAccountName = flickr->accountName();
  // Either a token or an account name counts as authorised.
  mAuthorized = !mToken.isEmpty() || !mAccountName.isEmpty();
  showAccount();
  mPhotoSetTxt->setText(flickr->setName());
  const bool isPublic = flickr->isPublic();
  mShareToAnyoneRdo->setChecked(isPublic);
  mShareToOnlyYouRdo->setChecked(!isPublic);
  mShareToYourFriendsChk->setChecked(flickr->isFriends());
  mShareToYourFamilyChk->setChecked(flickr->isFamily());
  // Called directly because setChecked emits toggled only when the state changes, so an unchanged
  // radio button would leave the checkboxes' enabled state stale.
  shareWithToggledToOnlyYou(!isPublic);
  mClipboardContentsPop->setCurrentIndex(
      mClipboardContentsPop->findData(flickr->isEmbed() ? kTagEmbed : kTagLink));
}

void FlickrProfileViewController::showAccount() {
  // An authorisation that produced no account name still reads as not authorized.
  mAccountLabel->setText(mAuthorized && !mAccountName.isEmpty()
                             ? mAccountName
                             : localizedString("Not authorized", "Vesk"));
}

void FlickrProfileViewController::shareWithToggledToOnlyYou(bool onlyYou) {
  // Friends and family only narrow a non-public photo, so they can be edited only while Only You
  // is chosen.
  mShareToYourFriendsChk->setEnabled(onlyYou);
  mShareToYourFamilyChk->setEnabled(onlyYou);
}

void FlickrProfileViewController::authorizedClicked() {
  if (mAuthorization.joinable()) return;  // a window is already up
  // The button comes back only in authorizationFinished, whatever the outcome.
  mAuthorizeButton->setEnabled(false);
  // The first lambda does the network work with a stop token on mAuthorization; the second
  // receives its result and passes it to authorizationFinished.
  WebAccountPaneParts::authorizeOnThread<std::optional<QVariantMap>>(
      mAuthorization, mView.get(),
      [](std::stop_token stop) { return FlickrShareHandler2::authorizeUsingFreshUser(true, stop); },
      [this](const std::optional<QVariantMap> &result) { authorizationFinished(result); });
}

void FlickrProfileViewController::authorizationFinished(const std::optional<QVariantMap> &result) {
  // Re-enabled for success and failure alike, so a failed attempt can be retried.
  if (mAuthorizeButton) mAuthorizeButton->setEnabled(true);
  if (result) {
    mAuthorized = true;
    mToken = result->value(FlickrShareHandler2::kFlickrToken).toString();
    mAccountName = result->value(FlickrShareHandler2::kFlickrAccount).toString();
  } else {
    // A failure clears mAuthorized but leaves the earlier token and account name in place.
    mAuthorized = false;
  }
  if (mView) showAccount();
}

std::expected<void, QStringList> FlickrProfileViewController::verify() {
  if (!mView) buildView();
  QStringList errors;
  // Starts from the base class's errors, so its checks are listed before the authorisation one.
  if (const auto base = ProfileViewControllerBase::verify(); !base) errors = base.error();
  if (!mAuthorized) {
    errors.append(
        localizedString("You must authorize Vesk with Flickr before this button can be "
                        "created. This is a one-time process. Click OK, then click the "
                        "Authorize button.",
                        "Vesk"));
  }
  // The trimmed set name is written back into the field even when verification fails, so
  // resultProfile reads the trimmed text.
  mPhotoSetTxt->setText(mPhotoSetTxt->text().trimmed());
  if (errors.isEmpty()) return {};
  return std::unexpected(errors);
}

Profile::Ptr FlickrProfileViewController::resultProfile() {
  if (!mView) buildView();
  // A fresh default profile, not the one being edited, so only what the pane shows carries over.
  auto profile = std::static_pointer_cast<FlickrProfile>(FlickrProfile::defaultProfile());
  profile->setIsEmbed(mClipboardContentsPop->currentData().toInt() != kTagLink);
  profile->setSetName(mPhotoSetTxt->text());
  const bool isPublic = mShareToAnyoneRdo->isChecked();
  profile->setIsPublic(isPublic);
  // For a public photo the friends and family settings are not written and keep whatever the
  // default profile holds.
  if (!isPublic) {
    profile->setIsFamily(mShareToYourFamilyChk->isChecked());
    profile->setIsFriends(mShareToYourFriendsChk->isChecked());
  }
  profile->setAccountName(mAccountName);
  // Kept in memory even when the keyring fails, so the button still works until the program ends.
  if (!mToken.isEmpty()) profile->storeToken(mToken);
  return profile;
}

}  // namespace vesk
