/*
 * Runs the Photobucket pane of the button editor. The form is built lazily by whichever entry
 * point comes first. The pane shows the profile's album, clipboard choice and account, runs the
 * sign-in on the pane's own thread when Authorize is clicked, and makes a fresh profile from the
 * fields. mAuthorized and mAuthorizedUser carry the account, whether it came from
 * updateViewWithProfile or a finished sign-in, through to verify and resultProfile.
 */
#include "destinations/photobucket/PhotoBucketProfileViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Localization.h"
#include "destinations/photobucket/PhotoBucketProfile.h"
#include "destinations/photobucket/PhotoBucketShareHandler.h"
#include "destinations/PaneRows.h"
#include "destinations/web/WebAccountPaneParts.h"

namespace vesk {

using WebAccountPaneParts::named;

PhotoBucketProfileViewController::PhotoBucketProfileViewController() = default;

PhotoBucketProfileViewController::~PhotoBucketProfileViewController() = default;

const ProfileClass &PhotoBucketProfileViewController::profileClass() const {
  return PhotoBucketProfile::staticProfileClass();
}

void PhotoBucketProfileViewController::buildView() {
  mView = std::make_unique<QWidget>();
  mView->setWindowTitle(QStringLiteral("PhotoBucket"));
  QWidget *pane = mView.get();

  auto *form = new QFormLayout;
  PaneRows::addButtonNameRow(*form, pane, *this);
  mUserName = named(new QLabel(pane), QStringLiteral("Account"));
  mAuthorizeButton = named(new QPushButton(localizedString("Authorize", "Vesk"), pane),
                           QStringLiteral("Authorize"));
  // The pane is the connection's context object, so the slot is disconnected when the pane is
  // destroyed and never runs on a dead controller view.
  QObject::connect(mAuthorizeButton, &QPushButton::clicked, pane, [this] { authorizeClicked(); });
  mAlbumName = named(new QLineEdit(pane), QStringLiteral("Album"));
  mClipboardContentsPop = WebAccountPaneParts::makeClipboardPopUp(kTagLink, kTagEmbed, pane);
  QLabel *help = WebAccountPaneParts::makeHelpLink(pane);

  form->addRow(localizedString("Account:", "Vesk"),
               WebAccountPaneParts::makeRow(mUserName, mAuthorizeButton));
  form->addRow(localizedString("Album:", "Vesk"), mAlbumName);
  form->addRow(localizedString("Clipboard:", "Vesk"), mClipboardContentsPop);
  WebAccountPaneParts::layOut(pane, form, help);
  // Puts the new widgets in their empty state: no album, the link choice selected, and "Not
  // authorized".
  updateViewWithProfile(nullptr, {});
}

void PhotoBucketProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                             const ButtonModel &button) {
  // Every public entry point builds the view first, so the widget pointers below are never null
  // here.
  if (!mView) buildView();
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  // A null profile or a profile of another class is shown as empty, like a new button.
  auto photobucket = std::dynamic_pointer_cast<PhotoBucketProfile>(profile);
  mAlbumName->setText(photobucket ? photobucket->albumName() : QString());
  // The clipboard pop-up is selected by its item data: kTagEmbed only when the profile says embed,
  // otherwise kTagLink.
  mClipboardContentsPop->setCurrentIndex(mClipboardContentsPop->findData(
      photobucket && photobucket->isEmbed() ? kTagEmbed : kTagLink));
  const std::optional<PBUser> user = photobucket ? photobucket->user() : std::nullopt;
  // An account counts as authorized only with a user name. An account that got only a request
  // token (state 1, no name yet) is shown as not authorized.
  if (user && !user->userName.isEmpty()) {
    mAuthorized = true;
    mAuthorizedUser = user;
    mUserName->setText(user->userName);
  } else {
    mAuthorized = false;
    mAuthorizedUser.reset();
    mUserName->setText(localizedString("Not authorized", "Vesk"));
  }
}

void PhotoBucketProfileViewController::authorizeClicked() {
  // A sign-in whose thread is still joinable ignores further clicks. The button also stays
  // disabled until authorizationFinished runs.
  if (mAuthorization.joinable()) return;
  mAuthorizeButton->setEnabled(false);
  WebAccountPaneParts::authorizeOnThread<std::optional<PBUser>>(
      mAuthorization, mView.get(),
      [](std::stop_token stop) { return PhotoBucketShareHandler::authorize(stop); },
      [this](const std::optional<PBUser> &user) { authorizationFinished(user); });
}

void PhotoBucketProfileViewController::authorizationFinished(const std::optional<PBUser> &user) {
  // The pointer checks let this run even when the view was never built.
  if (mAuthorizeButton) mAuthorizeButton->setEnabled(true);
  // A failed or cancelled sign-in only clears the flag. mAuthorizedUser and the shown name stay as
  // they were, and verify then refuses the button.
  if (!user) {
    mAuthorized = false;
    return;
  }
  mAuthorized = true;
  mAuthorizedUser = user;
  if (mUserName) mUserName->setText(user->userName);
}

std::expected<void, QStringList> PhotoBucketProfileViewController::verify() {
  if (!mView) buildView();
  QStringList errors;
  // The base class's errors come first, and the account error is appended after them.
  if (const auto base = ProfileViewControllerBase::verify(); !base) errors = base.error();
  if (!mAuthorized) {
    errors.append(localizedString("You must authorize Vesk with %1 before this button can be "
                                  "created. This is a one-time process. Click OK, then click the "
                                  "Authorize button.",
                                  "Vesk")
                      .arg(QStringLiteral("PhotoBucket")));
  }
  // The album text is trimmed in place whether or not verification passes, so resultProfile reads
  // the trimmed name, e.g. " Trips " becomes "Trips".
  mAlbumName->setText(mAlbumName->text().trimmed());
  if (errors.isEmpty()) return {};
  return std::unexpected(errors);
}

Profile::Ptr PhotoBucketProfileViewController::resultProfile() {
  if (!mView) buildView();
  // defaultProfile always makes a PhotoBucketProfile, so the static cast holds. Settings other
  // than the album, the embed choice and the user keep their defaults.
  auto profile = std::static_pointer_cast<PhotoBucketProfile>(PhotoBucketProfile::defaultProfile());
  profile->setAlbumName(mAlbumName->text());
  profile->setIsEmbed(mClipboardContentsPop->currentData().toInt() == kTagEmbed);
  if (mAuthorizedUser) {
    // setUser keeps a signed-in account's token in memory and saves it to the keyring under the
    // user name.
    profile->setUser(mAuthorizedUser);
    // A user read from a file has its secrets in the keyring already.
    if (mAuthorizedUser->oauthToken.isEmpty()) profile->loadSecrets();
  }
  return profile;
}

}  // namespace vesk
