#include "destinations/evernote/EvernoteProfileViewController.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include "core/Localization.h"
#include "destinations/evernote/EvernoteProfile.h"
#include "widgets/FieldEdits.h"
#include "widgets/NamedImage.h"

namespace vesk {

namespace {

QLineEdit *makeField(const char *name, QWidget *parent) {
  auto *field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setToolTip(veskText(name));
  field->setAccessibleName(veskText(name));
  return field;
}

}  // namespace

EvernoteProfileViewController::EvernoteProfileViewController()
    : mView(std::make_unique<QWidget>()) {
  mView->setObjectName(QStringLiteral("EvernoteProfileView"));
  mView->setWindowTitle(QStringLiteral("EvernoteProfileView"));

  mButtonNameField = makeField("Button Name", mView.get());
  mButtonNameField->setValidator(makeButtonNameFormatter(mButtonNameField));
  mPreviewButton = new QToolButton(mView.get());
  mPreviewButton->setObjectName(QStringLiteral("previewButton"));
  mPreviewButton->setToolTip(veskText("Button Preview"));
  mPreviewButton->setAccessibleName(veskText("Button Preview"));
  mPreviewButton->setFocusPolicy(Qt::NoFocus);
  mUserNameTxt = makeField("User Name", mView.get());
  mNotebookName = makeField("Notebook", mView.get());

  auto *nameRow = new QHBoxLayout;
  nameRow->addWidget(mButtonNameField, 1);
  nameRow->addWidget(mPreviewButton);
  auto *form = new QFormLayout(mView.get());
  form->addRow(veskText("Button Name:"), nameRow);
  form->addRow(veskText("User Name:"), mUserNameTxt);
  form->addRow(veskText("Notebook:"), mNotebookName);

  FieldEdits::onUserEdit(*mButtonNameField, mView.get(),
                         [this](const QString &text) { controlTextDidChange(text); });
}

EvernoteProfileViewController::~EvernoteProfileViewController() = default;

const ProfileClass &EvernoteProfileViewController::profileClass() const {
  return EvernoteProfile::staticProfileClass();
}

QWidget *EvernoteProfileViewController::view() { return mView.get(); }

void EvernoteProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                          const ButtonModel &button) {
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  if (const auto evernote = std::dynamic_pointer_cast<EvernoteProfile>(profile)) {
    if (!evernote->userName().isEmpty()) mUserNameTxt->setText(evernote->userName());
    if (!evernote->notebook().isEmpty()) mNotebookName->setText(evernote->notebook());
  }
  const QImage image =
      NamedImage::load(profileClass().defaultButtonIconPath, mView->devicePixelRatioF());
  mPreviewButton->setIcon(QIcon(QPixmap::fromImage(image)));
  mPreviewButton->setIconSize(image.deviceIndependentSize().toSize());
}

void EvernoteProfileViewController::reloadButtonModelInfo() {
  ProfileViewControllerBase::reloadButtonModelInfo();
  FieldEdits::load(*mButtonNameField, buttonName());
}

void EvernoteProfileViewController::controlTextDidChange(const QString &text) {
  if (!setButtonName(text)) return;
  ButtonModel button = buttonBeingEdited();
  button.setName(text);
  setButtonBeingEdited(button);
}

std::expected<void, QStringList> EvernoteProfileViewController::verify() {
  setButtonName(mButtonNameField->text());
  (void)ProfileViewControllerBase::verify();
  FieldEdits::load(*mButtonNameField, buttonName());
  if (mNotebookName->text().trimmed().isEmpty())
    return std::unexpected(QStringList{veskText("Notebook name is required")});
  return {};
}

Profile::Ptr EvernoteProfileViewController::resultProfile() {
  auto profile = std::static_pointer_cast<EvernoteProfile>(EvernoteProfile::defaultProfile());
  const QString userName = mUserNameTxt->text().trimmed();
  if (!userName.isEmpty()) profile->setUserName(userName);
  profile->setNotebook(mNotebookName->text().trimmed());
  return profile;
}

}  // namespace vesk
