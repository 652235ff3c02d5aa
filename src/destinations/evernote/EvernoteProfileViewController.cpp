/*
 * Builds the Evernote setup pane: a form with the shared button-name row, then a user-name and a
 * notebook field, all owned by mView. updateViewWithProfile fills the fields from a profile,
 * verify() insists on a notebook, and resultProfile() turns the fields into a fresh default
 * profile. Settings the pane does not show therefore come from the default profile, not from the
 * profile being edited.
 */
#include "destinations/evernote/EvernoteProfileViewController.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

#include "core/Localization.h"
#include "destinations/PaneRows.h"
#include "destinations/evernote/EvernoteProfile.h"

namespace vesk {

namespace {

// The untranslated name becomes the object name; the localized text serves as tooltip and
// accessible name.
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

  // Parented to mView, so the layout and the fields under it are deleted together with the view.
  auto *form = new QFormLayout(mView.get());
  PaneRows::addButtonNameRow(*form, mView.get(), *this);
  mUserNameTxt = makeField("User Name", mView.get());
  mNotebookName = makeField("Notebook", mView.get());
  form->addRow(veskText("User Name:"), mUserNameTxt);
  form->addRow(veskText("Notebook:"), mNotebookName);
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
  // A profile of another kind leaves the fields as they were, and so does an empty user name or
  // notebook.
  if (const auto evernote = std::dynamic_pointer_cast<EvernoteProfile>(profile)) {
    if (!evernote->userName().isEmpty()) mUserNameTxt->setText(evernote->userName());
    if (!evernote->notebook().isEmpty()) mNotebookName->setText(evernote->notebook());
  }
}

std::expected<void, QStringList> EvernoteProfileViewController::verify() {
  (void)ProfileViewControllerBase::verify();
  // A notebook of spaces only counts as empty.
  if (mNotebookName->text().trimmed().isEmpty())
    return std::unexpected(QStringList{veskText("Notebook name is required")});
  return {};
}

Profile::Ptr EvernoteProfileViewController::resultProfile() {
  // Starts from the default profile rather than the edited one, so only the two fields' values
  // carry over.
  auto profile = std::static_pointer_cast<EvernoteProfile>(EvernoteProfile::defaultProfile());
  const QString userName = mUserNameTxt->text().trimmed();
  // An empty user name is left unset, while the notebook is stored even when empty.
  if (!userName.isEmpty()) profile->setUserName(userName);
  profile->setNotebook(mNotebookName->text().trimmed());
  return profile;
}

}  // namespace vesk
