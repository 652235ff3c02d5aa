#include "destinations/photobucket/PhotoBucketProfileViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/photobucket/PhotoBucketProfile.h"
#include "destinations/photobucket/PhotoBucketShareHandler.h"
#include "platform/MainThread.h"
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

PhotoBucketProfileViewController::PhotoBucketProfileViewController() = default;

PhotoBucketProfileViewController::~PhotoBucketProfileViewController() = default;

const ProfileClass &PhotoBucketProfileViewController::profileClass() const {
  return PhotoBucketProfile::staticProfileClass();
}

QWidget *PhotoBucketProfileViewController::view() {
  if (!mView) buildView();
  return mView.get();
}

void PhotoBucketProfileViewController::buildView() {
  mView = std::make_unique<QWidget>();
  mView->setWindowTitle(QStringLiteral("PhotoBucket"));
  QWidget *pane = mView.get();

  mButtonNameField = named(new QLineEdit(pane), QStringLiteral("Button Name"));
  mButtonNameField->setValidator(makeButtonNameFormatter(mButtonNameField));
  QObject::connect(mButtonNameField, &QLineEdit::textEdited, pane,
                   [this](const QString &text) { setButtonName(text); });
  mPreview = named(new QLabel(pane), QStringLiteral("Button Preview"));
  mUserName = named(new QLabel(pane), QStringLiteral("Account"));
  mAuthorizeButton = named(new QPushButton(localizedString("Authorize", "Vesk"), pane),
                           QStringLiteral("Authorize"));
  QObject::connect(mAuthorizeButton, &QPushButton::clicked, pane, [this] { authorizeClicked(); });
  mAlbumName = named(new QLineEdit(pane), QStringLiteral("Album"));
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
  QObject::connect(help, &QLabel::linkActivated, pane,
                   [](const QString &link) { RedirectManager::openURL(QUrl(link)); });

  auto *name = new QHBoxLayout;
  name->addWidget(mButtonNameField, 1);
  name->addWidget(mPreview);
  auto *account = new QHBoxLayout;
  account->addWidget(mUserName, 1);
  account->addWidget(mAuthorizeButton);
  auto *form = new QFormLayout;
  form->addRow(localizedString("Button Name:", "Vesk"), name);
  form->addRow(localizedString("Account:", "Vesk"), account);
  form->addRow(localizedString("Album:", "Vesk"), mAlbumName);
  form->addRow(localizedString("Clipboard:", "Vesk"), mClipboardContentsPop);
  auto *layout = new QVBoxLayout(pane);
  layout->addLayout(form);
  layout->addWidget(help, 0, Qt::AlignRight);
  layout->addStretch();
  updateViewWithProfile(nullptr, {});
}

void PhotoBucketProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                             const ButtonModel &button) {
  if (!mView) buildView();
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  mPreview->setPixmap(QPixmap::fromImage(NamedImage::load(profileClass().defaultButtonIconPath)));
  auto photobucket = std::dynamic_pointer_cast<PhotoBucketProfile>(profile);
  mAlbumName->setText(photobucket ? photobucket->albumName() : QString());
  mClipboardContentsPop->setCurrentIndex(mClipboardContentsPop->findData(
      photobucket && photobucket->isEmbed() ? kTagEmbed : kTagLink));
  const std::optional<PBUser> user = photobucket ? photobucket->user() : std::nullopt;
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

void PhotoBucketProfileViewController::reloadButtonModelInfo() {
  ProfileViewControllerBase::reloadButtonModelInfo();
  if (mButtonNameField) mButtonNameField->setText(buttonName());
}

void PhotoBucketProfileViewController::authorizeClicked() {
  if (mAuthorization.joinable()) return;
  mAuthorizeButton->setEnabled(false);
  QPointer<QWidget> pane = mView.get();
  mAuthorization = std::jthread([this, pane] {
    const std::optional<PBUser> user = PhotoBucketShareHandler::authorize();
    MainThread::run([this, pane, user] {
      if (!pane) return;
      mAuthorization.join();
      authorizationFinished(user);
    });
  });
}

void PhotoBucketProfileViewController::authorizationFinished(const std::optional<PBUser> &user) {
  if (mAuthorizeButton) mAuthorizeButton->setEnabled(true);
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
  if (const auto base = ProfileViewControllerBase::verify(); !base) errors = base.error();
  mButtonNameField->setText(buttonName());
  if (!mAuthorized) {
    errors.append(localizedString("You must authorize Vesk with %1 before this button can be "
                                  "created. This is a one-time process. Click OK, then click the "
                                  "Authorize button.",
                                  "Vesk")
                      .arg(QStringLiteral("PhotoBucket")));
  }
  mAlbumName->setText(mAlbumName->text().trimmed());
  if (errors.isEmpty()) return {};
  return std::unexpected(errors);
}

Profile::Ptr PhotoBucketProfileViewController::resultProfile() {
  if (!mView) buildView();
  auto profile = std::static_pointer_cast<PhotoBucketProfile>(PhotoBucketProfile::defaultProfile());
  profile->setAlbumName(mAlbumName->text());
  profile->setIsEmbed(mClipboardContentsPop->currentData().toInt() == kTagEmbed);
  if (mAuthorizedUser) {
    profile->setUser(mAuthorizedUser);
    // A user read from a file has its secrets in the keyring already.
    if (mAuthorizedUser->oauthToken.isEmpty()) profile->loadSecrets();
  }
  return profile;
}

}  // namespace vesk
