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
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrShareHandler2.h"
#include "platform/MainThread.h"
#include "sharing/MaxLengthFormatter.h"
#include "sharing/RedirectManager.h"
#include "widgets/NamedImage.h"

namespace vesk {

namespace {

template <class Widget>
Widget *named(Widget *widget, const QString &name) {
  widget->setAccessibleName(name);
  widget->setToolTip(name);
  return widget;
}

}  // namespace

FlickrProfileViewController::FlickrProfileViewController() = default;

FlickrProfileViewController::~FlickrProfileViewController() = default;

const ProfileClass &FlickrProfileViewController::profileClass() const {
  return FlickrProfile::staticProfileClass();
}

QWidget *FlickrProfileViewController::view() {
  if (!mView) buildView();
  return mView.get();
}

void FlickrProfileViewController::buildView() {
  mView = std::make_unique<QWidget>();
  mView->setWindowTitle(QStringLiteral("Flickr"));
  QWidget *pane = mView.get();

  mButtonNameField = named(new QLineEdit(pane), QStringLiteral("Button Name"));
  mButtonNameField->setValidator(makeButtonNameFormatter(mButtonNameField));
  QObject::connect(mButtonNameField, &QLineEdit::textEdited, pane,
                   [this](const QString &text) { setButtonName(text); });
  mPreview = named(new QLabel(pane), QStringLiteral("Button Preview"));

  mAccountLabel = named(new QLabel(pane), QStringLiteral("Account"));
  mAuthorizeButton = named(new QPushButton(localizedString("Authorize", "Vesk"), pane),
                           QStringLiteral("Authorize"));
  QObject::connect(mAuthorizeButton, &QPushButton::clicked, pane, [this] { authorizedClicked(); });

  mPhotoSetTxt = named(new QLineEdit(pane), QStringLiteral("Photo Set"));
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
  auto *visibility = new QButtonGroup(pane);
  visibility->addButton(mShareToOnlyYouRdo);
  visibility->addButton(mShareToAnyoneRdo);
  QObject::connect(mShareToOnlyYouRdo, &QRadioButton::toggled, pane, [this](bool on) {
    if (on) shareWithToggledToOnlyYou(true);
  });
  QObject::connect(mShareToAnyoneRdo, &QRadioButton::toggled, pane, [this](bool on) {
    if (on) shareWithToggledToOnlyYou(false);
  });

  mClipboardContentsPop = named(new QComboBox(pane), QStringLiteral("Clipboard"));
  mClipboardContentsPop->addItem(localizedString("Link", "Vesk"), kTagLink);
  mClipboardContentsPop->addItem(localizedString("Embed Code", "Vesk"), kTagEmbed);

  auto *help = named(new QLabel(pane), QStringLiteral("Help"));
  help->setText(
      QStringLiteral("<a href=\"%1\">%2</a>")
          .arg(RedirectManager::URLForRedirectTag(QString::fromLatin1(kRedirectTagButtonHelp))
                   .toString(QUrl::FullyEncoded)
                   .toHtmlEscaped(),
               localizedString("Help", "Vesk").toHtmlEscaped()));
  help->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QObject::connect(help, &QLabel::linkActivated, pane,
                   [](const QString &link) { RedirectManager::openURL(QUrl(link)); });

  auto *account = new QHBoxLayout;
  account->addWidget(mAccountLabel, 1);
  account->addWidget(mAuthorizeButton);
  auto *people = new QHBoxLayout;
  people->addWidget(mShareToYourFriendsChk);
  people->addWidget(mShareToYourFamilyChk);
  people->addStretch();
  auto *name = new QHBoxLayout;
  name->addWidget(mButtonNameField, 1);
  name->addWidget(mPreview);

  auto *form = new QFormLayout;
  form->addRow(localizedString("Button Name:", "Vesk"), name);
  form->addRow(localizedString("Account:", "Vesk"), account);
  form->addRow(localizedString("Photo Set:", "Vesk"), mPhotoSetTxt);
  form->addRow(localizedString("Share with:", "Vesk"), mShareToOnlyYouRdo);
  form->addRow(QString(), people);
  form->addRow(QString(), mShareToAnyoneRdo);
  form->addRow(localizedString("Clipboard:", "Vesk"), mClipboardContentsPop);
  auto *layout = new QVBoxLayout(pane);
  layout->addLayout(form);
  layout->addWidget(help, 0, Qt::AlignRight);
  layout->addStretch();
  updateViewWithProfile(nullptr, {});
}

void FlickrProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                        const ButtonModel &button) {
  if (!mView) buildView();
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  mPreview->setPixmap(QPixmap::fromImage(NamedImage::load(profileClass().defaultButtonIconPath)));
  auto flickr = std::dynamic_pointer_cast<FlickrProfile>(profile);
  if (!flickr) flickr = std::static_pointer_cast<FlickrProfile>(FlickrProfile::defaultProfile());
  // A profile read from its file holds no token: its account name says it was authorised, and
  // the token waits in the keyring.
  mToken = flickr->token();
  mAccountName = flickr->accountName();
  mAuthorized = !mToken.isEmpty() || !mAccountName.isEmpty();
  showAccount();
  mPhotoSetTxt->setText(flickr->setName());
  const bool isPublic = flickr->isPublic();
  mShareToAnyoneRdo->setChecked(isPublic);
  mShareToOnlyYouRdo->setChecked(!isPublic);
  mShareToYourFriendsChk->setChecked(flickr->isFriends());
  mShareToYourFamilyChk->setChecked(flickr->isFamily());
  shareWithToggledToOnlyYou(!isPublic);
  mClipboardContentsPop->setCurrentIndex(
      mClipboardContentsPop->findData(flickr->isEmbed() ? kTagEmbed : kTagLink));
}

void FlickrProfileViewController::reloadButtonModelInfo() {
  ProfileViewControllerBase::reloadButtonModelInfo();
  if (mButtonNameField) mButtonNameField->setText(buttonName());
}

void FlickrProfileViewController::showAccount() {
  mAccountLabel->setText(mAuthorized && !mAccountName.isEmpty()
                             ? mAccountName
                             : localizedString("Not authorized", "Vesk"));
}

void FlickrProfileViewController::shareWithToggledToOnlyYou(bool onlyYou) {
  mShareToYourFriendsChk->setEnabled(onlyYou);
  mShareToYourFamilyChk->setEnabled(onlyYou);
}

void FlickrProfileViewController::authorizedClicked() {
  if (mAuthorization.joinable()) return;  // a window is already up
  mAuthorizeButton->setEnabled(false);
  QPointer<QWidget> pane = mView.get();
  mAuthorization = std::jthread([this, pane] {
    const std::optional<QVariantMap> result = FlickrShareHandler2::authorizeUsingFreshUser(true);
    MainThread::run([this, pane, result] {
      if (!pane) return;
      mAuthorization.join();
      authorizationFinished(result);
    });
  });
}

void FlickrProfileViewController::authorizationFinished(const std::optional<QVariantMap> &result) {
  if (mAuthorizeButton) mAuthorizeButton->setEnabled(true);
  if (result) {
    mAuthorized = true;
    mToken = result->value(FlickrShareHandler2::kFlickrToken).toString();
    mAccountName = result->value(FlickrShareHandler2::kFlickrAccount).toString();
  } else {
    mAuthorized = false;
  }
  if (mView) showAccount();
}

std::expected<void, QStringList> FlickrProfileViewController::verify() {
  if (!mView) buildView();
  QStringList errors;
  if (const auto base = ProfileViewControllerBase::verify(); !base) errors = base.error();
  mButtonNameField->setText(buttonName());
  if (!mAuthorized) {
    errors.append(
        localizedString("You must authorize Vesk with Flickr before this button can be "
                        "created. This is a one-time process. Click OK, then click the "
                        "Authorize button.",
                        "Vesk"));
  }
  mPhotoSetTxt->setText(mPhotoSetTxt->text().trimmed());
  if (errors.isEmpty()) return {};
  return std::unexpected(errors);
}

Profile::Ptr FlickrProfileViewController::resultProfile() {
  if (!mView) buildView();
  auto profile = std::static_pointer_cast<FlickrProfile>(FlickrProfile::defaultProfile());
  profile->setIsEmbed(mClipboardContentsPop->currentData().toInt() != kTagLink);
  profile->setSetName(mPhotoSetTxt->text());
  const bool isPublic = mShareToAnyoneRdo->isChecked();
  profile->setIsPublic(isPublic);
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
