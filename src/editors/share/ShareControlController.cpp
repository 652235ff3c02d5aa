/*
 * Builds and maintains the share panel's row. It holds one entry per configured button whose
 * profile exists, with a visible button when that profile handles a file type the delegate's
 * editor supports, followed by Cancel and an optional customise button. The entry list mirrors the
 * row's order and ends with the Cancel entry, which has no model. Notifications about added,
 * deleted, updated and moved buttons edit that list and reposition the row, and share and Cancel
 * clicks reach the delegate through queued calls.
 */
#include "editors/share/ShareControlController.h"

#include "core/Localization.h"
#include "core/NotificationNames.h"
#include "editors/EditorArt.h"
#include "editors/share/ShareControlDelegate.h"
#include "log/HVLog.h"
#include "platform/NotificationCenter.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileManager.h"
#include "widgets/ToolPaletteWindow.h"
#include "widgets/TooltipBarView.h"
#include "widgets/VeskButton.h"

#include <QFileInfo>

namespace vesk {

namespace {

std::function<void()> &showSharingSetup() {
  // One setting shared by every controller; it sets the customise button's visibility only at the
  // moment each panel's closing buttons are made.
  static std::function<void()> show;
  return show;
}

constexpr int kInsetTop = 10;
constexpr int kInsetLeft = 10;
constexpr int kInsetBottom = 20;
constexpr int kInsetRight = 25;
constexpr int kConfigWidth = 22;

std::optional<ButtonModel> buttonFrom(const QVariant &value) {
  if (value.typeId() == qMetaTypeId<ButtonModel>()) {
    return value.value<ButtonModel>();
  }
  return std::nullopt;
}

}  // namespace

void ShareControlController::setShowSharingSetup(std::function<void()> show) {
  showSharingSetup() = std::move(show);
}

ShareControlController::ShareControlController(ShareControlDelegate &delegate,
                                               ProfileManager &profileManager)
    : ShareControlController(delegate, profileManager, ButtonConfigManager::sharedButtonConfigManager()) {}

ShareControlController::ShareControlController(ShareControlDelegate &delegate,
                                               ProfileManager &profileManager,
                                               ButtonConfigManager &buttons)
    : ButtonPanelController(QStringLiteral("ShareControl")),
      mDelegate(delegate),
      mProfileManager(profileManager),
      mButtons(buttons) {
  // buildPanel makes the views that the buttons and the notification handlers use, so it runs
  // first.
  buildPanel();
  NotificationCenter &center = NotificationCenter::defaultCenter();
  // Each observer is registered with this as owner, so the destructor's removeOwner drops all
  // four.
  center.addObserver(QString::fromLatin1(PrefsAddButton), [this](const Notification &n) { addButton(n); },
                     nullptr, this);
  center.addObserver(QString::fromLatin1(PrefsDeleteButton),
                     [this](const Notification &n) { deleteButtonNotificationReceiver(n); }, nullptr, this);
  center.addObserver(QString::fromLatin1(PrefsUpdateButton), [this](const Notification &n) { updateButton(n); },
                     nullptr, this);
  center.addObserver(QString::fromLatin1(PrefsMoveButton), [this](const Notification &n) { moveButton(n); },
                     nullptr, this);
  generateAndAddButtons();
  reenableTooltips();
}

ShareControlController::~ShareControlController() { NotificationCenter::defaultCenter().removeOwner(this); }

void ShareControlController::buildPanel() {
  QWidget *frame = frameView();

  mDynamicButtonView = new QWidget(frame);
  mDynamicButtonView->setObjectName(QStringLiteral("ShareButtons"));
  mTooltipBarView = new TooltipBarView(frame);
  // The tooltip bar follows buttons both in the row and directly on the frame, where Cancel and
  // customise are placed.
  mTooltipBarView->followButtonsIn(mDynamicButtonView);
  mTooltipBarView->followButtonsIn(frame);

  interfaceLoaded();
  // Unlike the other panels it takes the keyboard focus: Tab goes on from its editor into the row.
  window()->setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
  window()->setSliceTop(kInsetTop, kInsetLeft, kInsetBottom, kInsetRight);
  window()->setTheImage(EditorArt::image(QStringLiteral("ButtonPaletteBackground")));
}

void ShareControlController::buildClosingButtons() {
  // Made after the first share buttons: a window's Tab order starts with the controls made first,
  // and a row is entered at its first share button. Buttons added later are placed before these two
  // (orderTabStops).
  QWidget *frame = frameView();
  mCancelButton = new VeskButton(frame);
  mCancelButton->setImage(EditorArt::pixmap(QStringLiteral("bCancel")));
  mCancelButton->setAccessibleName(localizedString("Cancel", "Common"));
  mCancelButton->setToolTip(localizedString("Cancel", "Common"));
  connect(mCancelButton, &QAbstractButton::clicked, this, [this] {
    // Queued like a share click, so the delegate runs only after the click has returned.
    QMetaObject::invokeMethod(this, [this] { mDelegate.cancelShareClicked(); }, Qt::QueuedConnection);
  });

  mConfigButton = new VeskButton(frame);
  mConfigButton->setImage(EditorArt::pixmap(QStringLiteral("bConfig")));
  mConfigButton->setAccessibleName(localizedString("Customize Vesk Buttons", "Vesk"));
  mConfigButton->setToolTip(localizedString("Customize Vesk Buttons", "Vesk"));
  // The button is hidden when no setup callback is set; the click handler reads the callback again
  // when it is pressed.
  mConfigButton->setVisible(static_cast<bool>(showSharingSetup()));
  connect(mConfigButton, &QAbstractButton::clicked, this, [] {
    if (showSharingSetup()) {
      showSharingSetup()();
    }
  });
}

bool ShareControlController::shouldIncludeButton(const ButtonModel &model) const {
  const Profile::Ptr profile = mProfileManager.profileForGUID(model.profileGuid());
  // For example, an editor reporting only MPEG4, checked against a profile that supports only SWF,
  // gives 0, so that button is left out.
  return profile && (mDelegate.kindsEditorSupports() & profile->supportsFileTypes()) != 0;
}

VeskButton *ShareControlController::generateButtonAtIndex(int index, const ButtonModel &model) {
  auto *button = new VeskButton(mDynamicButtonView);
  // Buttons sit kButtonStep apart from x 0 in the row view, and the tag records the slot.
  button->setGeometry(kButtonStep * index, 0, kButtonWidth, kButtonHeight);
  const QString icon = QFileInfo(model.iconPath()).fileName();
  const QPixmap image = EditorArt::pixmap(icon);
  // If no art is found for the icon's file name, the button shows its name as text.
  if (!image.isNull()) {
    button->setImage(image);
  } else {
    button->setText(model.name());
  }
  button->setTag(index);
  button->setAccessibleName(model.name());
  button->setToolTip(model.name());
  button->setModelObject(model);
  connect(button, &QAbstractButton::clicked, this, [this, button] { handleButtonClick(button); });
  button->show();
  button->enableTooltips();
  return button;
}

ShareControlController::ButtonEntry ShareControlController::entryFor(const ButtonModel &model,
                                                                     int visibleIndex) {
  ButtonEntry entry;
  entry.name = model.name();
  entry.model = model;
  // An excluded model still gets an entry, with no button and isVisible false, so later updates
  // and moves can find it.
  if (shouldIncludeButton(model)) {
    entry.button = generateButtonAtIndex(visibleIndex, model);
    entry.isVisible = true;
  }
  return entry;
}

void ShareControlController::generateAndAddButtons() {
  mButtonDictionaryArray.clear();
  int visible = 0;
  for (const ButtonModel &model : mButtons.buttons()) {
    // A model whose profile is missing gets no entry at all, unlike one excluded only by file
    // type.
    if (!mProfileManager.profileForGUID(model.profileGuid())) {
      continue;
    }
    ButtonEntry entry = entryFor(model, visible);
    if (entry.isVisible) {
      ++visible;
    }
    mButtonDictionaryArray.append(entry);
  }
  buildClosingButtons();
  // Cancel goes last as a visible entry with no model, so model lookups never match it.
  mButtonDictionaryArray.append(ButtonEntry{localizedString("Cancel", "Common"), mCancelButton, true, {}});
  layoutPanel();
}

int ShareControlController::visibleButtonCount() const {
  // The count includes the Cancel entry, so callers that want only share buttons subtract 1.
  return static_cast<int>(std::count_if(mButtonDictionaryArray.begin(), mButtonDictionaryArray.end(),
                                        [](const ButtonEntry &entry) { return entry.isVisible; }));
}

qsizetype ShareControlController::entryIndexForModel(const ButtonModel &model) const {
  for (qsizetype i = 0; i < mButtonDictionaryArray.size(); ++i) {
    const auto &entry = mButtonDictionaryArray[i];
    if (entry.model && entry.model->isEqualToButtonModel(model)) {
      // The first entry whose model compares equal wins.
      return i;
    }
  }
  return -1;
}

VeskButton *ShareControlController::buttonForModel(const ButtonModel &model) const {
  const qsizetype index = entryIndexForModel(model);
  return index < 0 ? nullptr : mButtonDictionaryArray[index].button.data();
}

void ShareControlController::recreateButtonFrames() {
  int position = 0;
  for (ButtonEntry &entry : mButtonDictionaryArray) {
    // Cancel (no model) and hidden entries are skipped, and the shown share buttons are renumbered
    // into contiguous slots 0, 1, 2 and so on.
    if (!entry.isVisible || !entry.model || !entry.button) {
      continue;
    }
    entry.button->setGeometry(kButtonStep * position, 0, kButtonWidth, kButtonHeight);
    entry.button->setTag(position);
    ++position;
  }
  orderTabStops();
}

void ShareControlController::orderTabStops() {
  // As the row reads: the share buttons, then cancel and customise.
  QWidget *previous = nullptr;
  const auto follow = [&previous](QWidget *widget) {
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  };
  for (const ButtonEntry &entry : mButtonDictionaryArray) {
    if (entry.isVisible && entry.model && entry.button) follow(entry.button);
  }
  follow(mCancelButton);
  follow(mConfigButton);
}

void ShareControlController::layoutPanel() {
  // For example, with three shown share buttons the count is 4 and the row is 3·kButtonStep wide.
  // Cancel starts right after the row, and customise, if visible, adds kConfigWidth.
  const int shareButtons = std::max(0, visibleButtonCount() - 1);
  const int rowWidth = kButtonStep * shareButtons;
  mDynamicButtonView->setGeometry(kInsetLeft, kInsetTop, rowWidth, kButtonHeight);
  int x = kInsetLeft + rowWidth;
  mCancelButton->setGeometry(x, kInsetTop, kButtonWidth, kButtonHeight);
  x += kButtonStep;
  // isVisibleTo reflects the setVisible call made in buildClosingButtons.
  if (mConfigButton->isVisibleTo(frameView())) {
    mConfigButton->setGeometry(x, kInsetTop, kConfigWidth, kButtonHeight);
    x += kConfigWidth;
  }
  // The right inset completes the width; the height is fixed by the insets and the button height.
  const int width = x + kInsetRight;
  orderTabStops();
  mTooltipBarView->setGeometry(kInsetLeft, kInsetTop + kButtonHeight, width - kInsetLeft - kInsetRight,
                                 kInsetBottom);
  // The panel keeps its lower-left corner where it is.
  QRectF frame = window()->frame();
  frame.setSize(QSizeF(width, kInsetTop + kButtonHeight + kInsetBottom));
  window()->setFrame(frame);
}

double ShareControlController::windowWidth() const { return window()->frame().width(); }

void ShareControlController::refreshSizes() {
  const double before = windowWidth();
  layoutPanel();
  // The delegate is told only about a nonzero change in width, given as the difference.
  const double delta = windowWidth() - before;
  if (delta != 0) {
    mDelegate.adjustViewAfterResizingShareControl(delta);
  }
  // Tooltips are enabled again on both views, which also covers any new buttons.
  reenableTooltips();
}

void ShareControlController::reenableTooltips() {
  VeskButton::setTooltipsForButtonsInView(frameView());
  VeskButton::setTooltipsForButtonsInView(mDynamicButtonView);
}

void ShareControlController::setHiddenTooltips(bool hidden) { mTooltipBarView->setHidden(hidden); }

void ShareControlController::handleButtonClick(VeskButton *button) {
  const auto *model = std::any_cast<ButtonModel>(&button->modelObject());
  // A button without a ButtonModel in its model object is ignored.
  if (!model) {
    return;
  }
  // The GUID and name are copied out now, so the queued call does not read the button, which may
  // be gone by then.
  const QString guid = model->profileGuid();
  const QString name = model->name();
  HVLogWithPrefix(LogCategory::UI, "Share button pressed: %s", qPrintable(name));
  // After the click has returned: the editor (and this row) may be closed by the share.
  QMetaObject::invokeMethod(
      this, [this, guid, name] { mDelegate.shareClickedWithProfileGUID(guid, name); },
      Qt::QueuedConnection);
}

void ShareControlController::addButton(const Notification &note) {
  const auto model = buttonFrom(note.userInfo.value(ButtonConfigManager::kButton));
  if (!model) {
    return;
  }
  // visibleButtonCount() - 1 is the number of shown share buttons, so a shown new button takes the
  // slot right after the last one; its entry goes just before Cancel.
  ButtonEntry entry = entryFor(*model, std::max(0, visibleButtonCount() - 1));
  mButtonDictionaryArray.insert(mButtonDictionaryArray.size() - 1, entry);
  // A hidden new entry changes nothing on screen, so the row is not laid out again.
  if (entry.isVisible) {
    refreshSizes();
  }
}

void ShareControlController::deleteButtonNotificationReceiver(const Notification &note) {
  const auto model = buttonFrom(note.userInfo.value(ButtonConfigManager::kButton));
  const qsizetype index = model ? entryIndexForModel(*model) : -1;
  if (index < 0) {
    return;
  }
  const ButtonEntry entry = mButtonDictionaryArray.takeAt(index);
  // A hidden entry had no button on screen, so removing it needs no relayout.
  if (entry.isVisible) {
    if (entry.button) {
      entry.button->hide();
      entry.button->deleteLater();
    }
    recreateButtonFrames();
    refreshSizes();
  }
}

void ShareControlController::updateButton(const Notification &note) {
  const auto oldModel = buttonFrom(note.userInfo.value(ButtonConfigManager::kOldButton));
  const auto newModel = buttonFrom(note.userInfo.value(ButtonConfigManager::kNewButton));
  const qsizetype index = oldModel ? entryIndexForModel(*oldModel) : -1;
  if (index < 0 || !newModel) {
    return;
  }
  ButtonEntry &entry = mButtonDictionaryArray[index];
  const bool wasVisible = entry.isVisible;
  if (entry.button) {
    entry.button->hide();
    entry.button->deleteLater();
  }
  // The new button is made at slot 0, and recreateButtonFrames moves it to its place.
  entry = entryFor(*newModel, 0);
  recreateButtonFrames();
  // The panel's width changes only when the entry switched between shown and hidden.
  if (wasVisible != entry.isVisible) {
    refreshSizes();
  }
  frameView()->update();
}

void ShareControlController::moveButton(const Notification &note) {
  const auto model = buttonFrom(note.userInfo.value(ButtonConfigManager::kButton));
  // Only the destination index places the entry; the origin index is used just to skip a move to
  // the same place.
  const int origin = note.userInfo.value(ButtonConfigManager::kOriginIndex).toInt();
  const int destination = note.userInfo.value(ButtonConfigManager::kDestinationIndex).toInt();
  const qsizetype index = model ? entryIndexForModel(*model) : -1;
  if (index >= 0 && origin != destination) {
    const ButtonEntry entry = mButtonDictionaryArray.takeAt(index);
    // The cancel entry stays last.
    const qsizetype last = mButtonDictionaryArray.size() - 1;
    // The clamp keeps the entry no later than just before Cancel. With three share entries and
    // Cancel, removing one leaves three, last is 2, and a destination of 5 becomes 2.
    mButtonDictionaryArray.insert(std::clamp<qsizetype>(destination, 0, last), entry);
    recreateButtonFrames();
  }
  frameView()->update();
}

}  // namespace vesk
