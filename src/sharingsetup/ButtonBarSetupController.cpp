/*
 * Runs the window where the user arranges share buttons: a draggable bar, a trash drop zone, a
 * tooltip line, a help link and a "Saved" flag. It stands as the communicator for its bar and its
 * button editor. Each add, update, move or delete shows the flag and is forwarded to the parent
 * communicator. Only one ButtonEditorController lives at a time. The button being edited is
 * remembered so that update can find it. Button changes posted by others arrive as notifications
 * and relabel the matching button in place.
 */
#include "sharingsetup/ButtonBarSetupController.h"

#include "core/Localization.h"
#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "sharingsetup/ButtonBarGeometry.h"
#include "sharing/ButtonConfigManager.h"
#include "sharingsetup/ButtonEditorController.h"
#include "sharingsetup/DraggableStretchedView.h"
#include "sharingsetup/DraggableVeskButton.h"
#include "sharingsetup/NewButton.h"
#include "sharing/RedirectManager.h"
#include "sharingsetup/SavedFlag.h"
#include "sharingsetup/SharingSetup.h"
#include "sharingsetup/TrashDropZone.h"
#include "widgets/HyperlinkTextField.h"
#include "widgets/ScreenHelper.h"
#include "widgets/TooltipBarView.h"
#include "widgets/WindowTitles.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>

namespace vesk {

namespace {
constexpr int kWindowMargin = 12;
}  // namespace

ButtonBarSetupController::ButtonBarSetupController(VeskCommunicatorProtocol &parent,
                                                   const QList<ButtonModel> &buttons,
                                                   const ProfileLoader &loader,
                                                   UserDefaults &defaults)
    : QWidget(nullptr, Qt::Window),
      mParent(parent),
      mLoader(loader),
      mDefaults(defaults),
      mButtonsToEdit(buttons) {
  WindowTitles::name(*this, QStringLiteral("ButtonBarSetup"));
  // Closing only hides the window; showWindow shows the same object again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Dark like the editors' share row, so the tooltip line's white text reads.
  QPalette dark = palette();
  dark.setColor(QPalette::Window, QColor(52, 52, 52));
  dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
  setPalette(dark);
  setAutoFillBackground(true);

  auto *grid = new QGridLayout(this);
  // With a fixed size constraint, the window takes the layout's size, so a new bar width from
  // resizeViewAndWindow resizes the window too.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  grid->setContentsMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(4);

  mButtonView = new DraggableStretchedView(*this, this);
  grid->addWidget(mButtonView, 0, 0);
  mTrash = new TrashDropZone(this);
  grid->addWidget(mTrash, 0, 1, Qt::AlignBottom);

  mTooltipBar = new TooltipBarView(this);
  mTooltipBar->setFixedHeight(18);
  mTooltipBar->followButtonsIn(mButtonView);
  grid->addWidget(mTooltipBar, 1, 0, 1, 2);

  mButtonSetupLink =
      new HyperlinkTextField(localizedString("Help with share buttons", "Vesk"), this);
  mButtonSetupLink->setUpHyperlink();
  mButtonSetupLink->setMouseOverTextColor(QColor(255, 214, 32));
  mButtonSetupLink->setAccessibleName(mButtonSetupLink->text());
  connect(mButtonSetupLink, &HyperlinkTextField::clicked, this,
          [] { RedirectManager::launchRedirectTag(QStringLiteral("buttonhelp")); });
  grid->addWidget(mButtonSetupLink, 2, 0, 1, 2, Qt::AlignLeft);
  grid->setRowMinimumHeight(2, 24);

  mSavedFlag = new SavedFlag(this);
  mSavedFlag->setFlagColor(QColor::fromRgbF(240 / 255.0, 214 / 255.0, 32 / 255.0, 1));
  mSavedFlag->setTextColor(Qt::black);

  // The share buttons go in before the New button is set and before doneAddingButtons is called.
  for (const ButtonModel &button : mButtonsToEdit) addButtonToView(button);
  mNewButton = new NewButton(mButtonView);
  connect(mNewButton, &QAbstractButton::clicked, this, &ButtonBarSetupController::newButtonClicked);
  mButtonView->setNewButton(mNewButton);
  updateNewButtonActivity();
  mButtonView->doneAddingButtons();
  mNewButton->setTag(1);
  mNewButton->setToolTip(localizedString("Create New Share Button", "Vesk"));
  mNewButton->setAccessibleName(localizedString("Create New Share Button", "Vesk"));
  mNewButton->enableTooltips();

  // Registered with this window as owner, so the destructor's removeOwner drops the observer.
  NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(PrefsUpdateButton),
      [this](const Notification &note) { updateButton(note); }, nullptr, this);
}

ButtonBarSetupController::~ButtonBarSetupController() {
  NotificationCenter::defaultCenter().removeOwner(this);
  // Deleting a null pointer does nothing, so this holds whether or not an editor was ever opened.
  delete mButtonEditorController.data();
}

ButtonEditorController *ButtonBarSetupController::buttonEditorController() const {
  return mButtonEditorController;
}

void ButtonBarSetupController::addButtonToView(const ButtonModel &model) {
  auto *button = new DraggableVeskButton(model, *mButtonView);
  mButtonView->addButton(button);
  button->enableTooltips();
}

void ButtonBarSetupController::showWindow() {
  // Only the first showing centers the window; later showings keep the position the user left.
  if (mWindowShouldBeCentered) {
    mWindowShouldBeCentered = false;
    ScreenHelper::centreOnPrimaryScreen(*this);
  }
  // Opened, the keys start on the bar (its first button, or New), not on the help link below.
  if (!isVisible()) {
    const QList<DraggableVeskButton *> &buttons = mButtonView->buttonArray();
    QWidget *first = buttons.isEmpty() ? static_cast<QWidget *>(mNewButton) : buttons.first();
    first->setFocus(Qt::OtherFocusReason);
  }
  show();
  raise();
  activateWindow();
}

void ButtonBarSetupController::resizeViewAndWindow(int width) {
  // Skips the work when the bar already has exactly this fixed width.
  if (mButtonView->width() == width && mButtonView->minimumWidth() == width) return;
  mButtonView->setFixedWidth(width);
  // The layout's fixed size constraint fits the window to the bar.
}

void ButtonBarSetupController::showSaved() {
  mSavedFlag->beginShowHideSequenceWithText(localizedString("Saved", "Vesk"));
}

void ButtonBarSetupController::updateNewButtonActivity() {
  // The New button is active below kMaxButtons (8): with 7 buttons it is active, with 8 it is not.
  if (mNewButton)
    mNewButton->setIsActive(mButtonView->buttonCount() < ButtonBarGeometry::kMaxButtons);
}

void ButtonBarSetupController::add(const ButtonModel &button) {
  // The bar and the New button are updated before the parent hears of the new button.
  addButtonToView(button);
  mButtonView->refreshButtonBar();
  updateNewButtonActivity();
  showSaved();
  mParent.add(button);
}

void ButtonBarSetupController::update(const ButtonModel &oldButton, const ButtonModel &newButton,
                                      int index) {
  // The remembered edited button is used while its model still matches oldButton; otherwise the
  // bar is searched by model. When a button is found, its position in the bar replaces the index
  // the caller passed.
  DraggableVeskButton *target = mEditedButton && mEditedButton->buttonModel().matches(oldButton)
                                    ? mEditedButton.data()
                                    : mButtonView->buttonForModel(oldButton);
  if (target) {
    index = mButtonView->indexOfButton(target);
    target->setButtonModel(newButton);
  }
  mParent.update(oldButton, newButton, index);
  showSaved();
}

void ButtonBarSetupController::move(const ButtonModel &button, int fromIndex, int toIndex) {
  showSaved();
  mParent.move(button, fromIndex, toIndex);
}

void ButtonBarSetupController::deleteButton(const ButtonModel &button, int index) {
  // The New button can turn active again before the parent is told of the delete.
  updateNewButtonActivity();
  showSaved();
  mParent.deleteButton(button, index);
}

Profile::Ptr ButtonBarSetupController::profileForGuid(const QString &guid) const {
  return mParent.profileForGuid(guid);
}

QString ButtonBarSetupController::guidForProfile(const Profile &profile) const {
  return mParent.guidForProfile(profile);
}

QString ButtonBarSetupController::registerProfile(const Profile::Ptr &profile) {
  return mParent.registerProfile(profile);
}

void ButtonBarSetupController::preferencesAreClosing() { mParent.preferencesAreClosing(); }

void ButtonBarSetupController::openEditor(const Profile::Ptr &profile, const ButtonModel &button,
                                          DraggableVeskButton *edited) {
  // The old editor is only scheduled for deletion, and the guarded pointer clears itself once that
  // happens.
  if (mButtonEditorController) mButtonEditorController->deleteLater();
  // The more-sharing preference is read each time an editor opens, so a change applies to the next
  // editor.
  const bool moreSharing = mDefaults.boolForKey(SharingSetup::kMoreSharingKey);
  mButtonEditorController = new ButtonEditorController(*this, mLoader, moreSharing, this);
  mEditedButton = edited;
  mButtonEditorController->showWindow(profile, button);
}

void ButtonBarSetupController::handleButtonClick(DraggableVeskButton *button) {
  const ButtonModel model = button->buttonModel();
  openEditor(mParent.profileForGuid(model.profileGuid()), model, button);
}

void ButtonBarSetupController::newButtonClicked() {
  // At the limit the flag shows the refusal with the count filled in, and no editor opens.
  if (mButtonView->buttonCount() >= ButtonBarGeometry::kMaxButtons) {
    mSavedFlag->beginShowHideSequenceWithText(
        localizedString("Sorry, %d buttons is the most you can have. ", "Vesk")
            .replace(QStringLiteral("%d"), QString::number(ButtonBarGeometry::kMaxButtons)));
    return;
  }
  const bool moreSharing = mDefaults.boolForKey(SharingSetup::kMoreSharingKey);
  // A new button has no bar button behind it, so a later update finds its target by searching the
  // models.
  openEditor(ButtonEditorController::newButtonProfile(mLoader, moreSharing), ButtonModel(),
             nullptr);
}

void ButtonBarSetupController::updateButton(const Notification &note) {
  // Changes this window or its parent posted are already on the bar.
  if (note.object == &mParent || note.object == this) return;
  const QVariant oldValue = note.userInfo.value(ButtonConfigManager::kOldButton);
  const QVariant newValue = note.userInfo.value(ButtonConfigManager::kNewButton);
  // Both values must hold a ButtonModel; anything else is ignored.
  if (oldValue.typeId() != qMetaTypeId<ButtonModel>() ||
      newValue.typeId() != qMetaTypeId<ButtonModel>())
    return;
  const ButtonModel oldButton = oldValue.value<ButtonModel>();
  DraggableVeskButton *target = nullptr;
  bool indexOk = false;
  const int index = note.userInfo.value(ButtonConfigManager::kButtonIndex).toInt(&indexOk);
  // The index from the notification is trusted only when it is in range and the button there
  // matches oldButton. Otherwise the bar is searched by model, and no match means no change.
  if (indexOk && index >= 0 && index < mButtonView->buttonCount() &&
      mButtonView->buttonArray().at(index)->buttonModel().matches(oldButton)) {
    target = mButtonView->buttonArray().at(index);
  } else {
    target = mButtonView->buttonForModel(oldButton);
  }
  if (target) target->setButtonModel(newValue.value<ButtonModel>());
}

void ButtonBarSetupController::keyPressEvent(QKeyEvent *event) {
  // Ctrl+W, and Escape as the window has no Cancel of its own: every change is already saved.
  if ((event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_W) ||
      event->matches(QKeySequence::Cancel)) {
    // Closing goes through closeEvent, which tells the parent that preferences are closing.
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ButtonBarSetupController::closeEvent(QCloseEvent *event) {
  QWidget::closeEvent(event);
  // Each close that reaches this handler is passed on to the parent communicator.
  preferencesAreClosing();
}

}  // namespace vesk
