/*
 * Builds and runs the editor dialog: a row of destination cells made from the loader's profile
 * classes, a framed box that shows the active setup pane, then Cancel and Save. showWindow picks
 * the column whose class matches the profile, takes that column's pane from a cache keyed by class
 * name (making it on first use), loads the copied button into it and opens the dialog.
 * shareTypeClicked swaps panes and carries the typed name across. saveClicked verifies the active
 * pane, finds or registers its profile through the parent, calls add or update, then accepts.
 */
#include "sharingsetup/ButtonEditorController.h"

#include "core/Localization.h"
#include "sharingsetup/BevellessButtonCell.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileViewControllerBase.h"
#include "sharing/ProfileViewControllerProtocol.h"
#include "sharingsetup/VeskCommunicatorProtocol.h"
#include "widgets/NamedImage.h"
#include "widgets/WindowTitles.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

// Keys are walked in the loader's order. A key with no class, or a class without makeSetupPane, is
// skipped. A class that needs more sharing is dropped unless moreSharing is set.
std::vector<ProfileClass> ButtonEditorController::paneClasses(const ProfileLoader &loader,
                                                              bool moreSharing) {
  std::vector<ProfileClass> classes;
  for (const QString &key : loader.registeredKeys()) {
    auto profileClass = loader.profileClass(key);
    if (!profileClass || !profileClass->makeSetupPane) continue;
    if (!moreSharing && profileClass->setupPaneNeedsMoreSharing) continue;
    classes.push_back(*profileClass);
  }
  return classes;
}

// The filtering matches the row's, so the default profile always belongs to column 0. The result
// is null when there are no destinations or the first one has no makeDefault.
Profile::Ptr ButtonEditorController::newButtonProfile(const ProfileLoader &loader,
                                                      bool moreSharing) {
  const std::vector<ProfileClass> classes = paneClasses(loader, moreSharing);
  if (classes.empty() || !classes.front().makeDefault) return nullptr;
  return classes.front().makeDefault();
}

ButtonEditorController::ButtonEditorController(VeskCommunicatorProtocol &parent,
                                               const ProfileLoader &loader, bool moreSharing,
                                               QWidget *window)
    : QDialog(window),
      mParent(parent),
      mProfileViewControllerClasses(paneClasses(loader, moreSharing)) {
  WindowTitles::name(*this, QStringLiteral("ButtonEditor"));
  setWindowModality(Qt::WindowModal);
  auto *layout = new QVBoxLayout(this);
  // SetFixedSize makes the dialog take its layout's size hint again on every pane swap, so
  // resizeWindowAndAddview never sets a size itself.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // This call must come before the loop below, because buildTypeRow fills mCells.
  buildTypeRow();
  auto *row = new QWidget(this);
  auto *rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  for (BevellessButtonCell *cell : mCells) rowLayout->addWidget(cell);
  rowLayout->addStretch(1);
  layout->addWidget(row);

  auto *box = new QFrame(this);
  box->setObjectName(QStringLiteral("shareHandlerSettingsBox"));
  box->setFrameShape(QFrame::StyledPanel);
  mShareHandlerSettingsBox = box;
  mBoxLayout = new QVBoxLayout(box);
  layout->addWidget(box);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(localizedString("Cancel", "Common"), this);
  cancel->setAccessibleName(cancel->text());
  connect(cancel, &QPushButton::clicked, this, &ButtonEditorController::cancelClicked);
  mSaveButton = new QPushButton(localizedString("Save", "Common"), this);
  mSaveButton->setAccessibleName(mSaveButton->text());
  // As the default button, Save is what Return triggers.
  mSaveButton->setDefault(true);
  connect(mSaveButton, &QPushButton::clicked, this, &ButtonEditorController::saveClicked);
  buttons->addWidget(cancel);
  buttons->addWidget(mSaveButton);
  layout->addLayout(buttons);
}

ButtonEditorController::~ButtonEditorController() {
  // The panes own their views: take them out of the box before the panes go.
  for (auto &[name, pane] : mProfileViewControllerCache) {
    // Only views that still have a parent are taken out, so the box and its layout keep no entry
    // for a view that goes with its pane at the clear below.
    if (QWidget *view = pane->view(); view && view->parent()) {
      mBoxLayout->removeWidget(view);
      view->hide();
      view->setParent(nullptr);
    }
  }
  mProfileViewControllerCache.clear();
}

void ButtonEditorController::buildTypeRow() {
  mTypeSelector = new QButtonGroup(this);
  // In an exclusive group, checking one cell unchecks the others, so only one destination appears
  // picked.
  mTypeSelector->setExclusive(true);
  int column = 0;
  for (const ProfileClass &profileClass : mProfileViewControllerClasses) {
    auto *cell = new BevellessButtonCell(profileClass.profileName,
                                         NamedImage::load(profileClass.defaultIconPath), this);
    // The id is the column, so ids line up with the indexes of mProfileViewControllerClasses and
    // mCells.
    mTypeSelector->addButton(cell, column);
    // Toggled, not clicked: assistive tools toggle a checkable control.
    connect(cell, &QAbstractButton::toggled, this, [this, column](bool on) {
      // selectColumn sets mSelecting while it highlights a cell, so any toggle that highlighting
      // causes is not taken as the user's choice.
      if (on && !mSelecting) shareTypeClicked(column);
    });
    mCells.append(cell);
    ++column;
  }
}

ProfileViewControllerProtocol &ButtonEditorController::paneForColumn(int column, bool &created) {
  const ProfileClass &profileClass = mProfileViewControllerClasses.at(column);
  // operator[] inserts an empty entry for an unseen class name; `created` reports whether this
  // call made the pane. Columns that share a className share one pane.
  auto &pane = mProfileViewControllerCache[profileClass.className];
  created = !pane;
  if (!pane) pane = profileClass.makeSetupPane();
  return *pane;
}

void ButtonEditorController::selectColumn(int column) {
  mSelecting = true;
  if (column >= 0 && column < mCells.size()) mCells.at(column)->setShouldBeHighlighted(true);
  mSelecting = false;
  // mSelectedColumn is set even for an out-of-range column; shareTypeClicked compares against it
  // to ignore repeat picks.
  mSelectedColumn = column;
}

bool ButtonEditorController::showWindow(const Profile::Ptr &profile, const ButtonModel &button) {
  // A button with no profile GUID counts as new, so Save calls add instead of update.
  mIsNewButton = button.profileGuid().isEmpty();
  mCachedOriginalButtonModel = button;
  // The pane edits the copy. mCachedOriginalButtonModel keeps the button as it was, and Save
  // passes it to update as the old value.
  mCopiedButtonModel = button.copy();
  int column = -1;
  // With a null profile the loop never runs, and column stays -1 so the alert path is taken.
  for (int i = 0; profile && i < static_cast<int>(mProfileViewControllerClasses.size()); ++i) {
    if (mProfileViewControllerClasses.at(i).className == profile->profileClass().className) {
      column = i;
      break;
    }
  }
  if (column < 0) {
    showAlert(localizedString("Not Yet Implemented", "Vesk"),
              localizedString("Editing this type of button has not yet been implemented.", "Vesk"),
              localizedString("Okay", "Vesk"));
    return false;
  }
  selectColumn(column);
  bool created = false;
  ProfileViewControllerProtocol &pane = paneForColumn(column, created);
  pane.updateViewWithProfile(profile, mCopiedButtonModel);
  mActiveProfileController = &pane;
  mSaveButton->setEnabled(pane.isValidProfileView());
  resizeWindowAndAddview(pane.view());
  // open() shows the dialog window-modal and returns at once. accept() or reject() ends it later.
  open();
  return true;
}

void ButtonEditorController::shareTypeClicked(int column) {
  // Picking the column that is already selected does nothing, so the pane keeps its state.
  if (column == mSelectedColumn || column < 0 ||
      column >= static_cast<int>(mProfileViewControllerClasses.size()))
    return;
  // The name typed so far goes with the user to the other destination.
  if (auto *previous = dynamic_cast<ProfileViewControllerBase *>(mActiveProfileController))
    mCopiedButtonModel.setName(previous->buttonBeingEdited().name());
  selectColumn(column);
  bool created = false;
  ProfileViewControllerProtocol &pane = paneForColumn(column, created);
  // A new pane starts with no profile and the copied model. A cached pane keeps its own edits but
  // takes the carried name: if "Photos" was typed in A, switching back to B gives B the name
  // "Photos" and leaves its other fields as they were.
  if (created) {
    pane.updateViewWithProfile(nullptr, mCopiedButtonModel);
  } else {
    if (auto *base = dynamic_cast<ProfileViewControllerBase *>(&pane)) {
      ButtonModel edited = base->buttonBeingEdited();
      edited.setName(mCopiedButtonModel.name());
      base->setButtonBeingEdited(edited);
    }
    pane.reloadButtonModelInfo();
  }
  mActiveProfileController = &pane;
  // Validity is checked again for the pane now in front; each pane has its own.
  mSaveButton->setEnabled(pane.isValidProfileView());
  resizeWindowAndAddview(pane.view());
}

void ButtonEditorController::resizeWindowAndAddview(QWidget *view) {
  // Every other cached view is taken out of the box and hidden, so the box shows one pane at a
  // time.
  for (auto &[name, pane] : mProfileViewControllerCache) {
    QWidget *other = pane->view();
    if (other && other != view && other->parent() == mShareHandlerSettingsBox) {
      mBoxLayout->removeWidget(other);
      other->hide();
    }
  }
  if (!view) return;
  // The first time a view is shown, it is reparented into the box. The indexOf check on the next
  // line keeps it from being added to the layout twice.
  if (view->parent() != mShareHandlerSettingsBox) view->setParent(mShareHandlerSettingsBox);
  if (mBoxLayout->indexOf(view) < 0) mBoxLayout->addWidget(view);
  view->show();
  // The layout's fixed size constraint fits the window; its top-left corner stays.
}

void ButtonEditorController::saveClicked() {
  if (!mActiveProfileController) return;
  ProfileViewControllerProtocol &pane = *mActiveProfileController;
  // Verification errors are shown one per line, and the dialog stays open.
  if (const auto verified = pane.verify(); !verified) {
    showAlert(localizedString("Cannot save this button yet", "Vesk"),
              verified.error().join(QLatin1Char('\n')), localizedString("OK", "Common"));
    return;
  }
  ButtonModel button = pane.resultButtonModel();
  const Profile::Ptr profile = pane.resultProfile();
  // With no result profile, Save does nothing and the dialog stays open.
  if (!profile) return;
  QString guid = mParent.guidForProfile(*profile);
  // A profile the parent already knows reuses its GUID. Only an unknown one is registered.
  if (guid.isEmpty()) guid = mParent.registerProfile(profile);
  button.setProfileGuid(guid);
  if (mIsNewButton) {
    mParent.add(button);
  } else {
    // The index passed is -1 because the editor knows the original model but not the button's bar
    // position.
    mParent.update(mCachedOriginalButtonModel, button, -1);
  }
  // The parent has been told before the dialog closes.
  accept();
}

void ButtonEditorController::cancelClicked() { reject(); }

void ButtonEditorController::showAlert(const QString &message, const QString &informative,
                                       const QString &button) {
  // Window-modal and not blocking: the editor, or the window it belongs to, stays as it is.
  QWidget *owner = isVisible() ? static_cast<QWidget *>(this) : parentWidget();
  auto *alert = new QMessageBox(owner);
  // The object name is chosen by comparing the message with the localized "Not Yet Implemented"
  // title. Any other message is named CannotSaveAlert.
  WindowTitles::name(*alert,
                     message == localizedString("Not Yet Implemented", "Vesk")
                         ? QStringLiteral("NotYetImplementedAlert")
                         : QStringLiteral("CannotSaveAlert"),
                     message);
  alert->setIcon(QMessageBox::Warning);
  alert->setText(message);
  alert->setInformativeText(informative);
  alert->addButton(button, QMessageBox::AcceptRole);
  // The box deletes itself when dismissed, so no pointer to it is kept.
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  alert->open();
}

}  // namespace vesk
