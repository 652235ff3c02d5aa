/*
 * Builds the Hostora account window and keeps its widgets in step with the form model mForm. The
 * constructor builds both pages, wires each field to an mForm setter (bindFields) and starts in
 * create mode. A mode change goes through chooseAccountMode and setAccountMode: the radio buttons
 * are set from the form's mode, the two collapsible forms are animated to their new heights, and
 * the finish button is retitled. finish copies the fields into mForm, validates, refreshes the
 * bubbles and stops the modal run only on success. The validation bubbles exist only after
 * setupTooltipsForValidation; until then every bubble method returns early or skips null bubbles.
 */
#include "destinations/hostoraaccount/HostoraAccount.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "destinations/hostoraaccount/CollapsibleBox.h"
#include "destinations/hostoraaccount/FieldTooltipManager.h"
#include "destinations/hostoraaccount/HostoraAccountValidation.h"
#include "platform/ScreenGeometry.h"
#include "platform/UserDefaults.h"
#include "sharing/RedirectManager.h"
#include "widgets/FieldEdits.h"
#include "widgets/HyperlinkTextField.h"
#include "widgets/TextLimitFormatter.h"
#include "widgets/WindowTitles.h"

namespace vesk {

namespace {

// Looks the text up in the "Hostora" localization table, so every label, accessible name and
// tooltip below comes from that one table.
QString uiText(const char *text) { return localizedString(text, "Hostora"); }

// How far a bubble's point sits inside the right edge of its form's box.
constexpr int kBubbleInset = 25;
// How long the forms take to open and close.
constexpr int kBoxAnimationMs = 120;

// Returns an unparented line edit; it gets a parent once a form layout takes it.
QLineEdit *field(const char *objectName, const char *accessibleName, const char *tooltip) {
  auto *edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(objectName));
  edit->setAccessibleName(uiText(accessibleName));
  edit->setToolTip(uiText(tooltip));
  return edit;
}

// Auto-default is switched off so that focusing one of these buttons does not make it the button
// Return presses; only the finish button turns it back on.
QPushButton *button(const char *objectName, const char *title) {
  auto *made = new QPushButton(uiText(title));
  made->setObjectName(QString::fromLatin1(objectName));
  made->setAccessibleName(uiText(title));
  made->setAutoDefault(false);
  return made;
}

}  // namespace

// Order matters here: the widgets must exist before bindFields connects them and before
// setAccountMode touches the radio buttons and boxes.
HostoraAccount::HostoraAccount(HostoraAccountUse use, QWidget *parent)
    : QWidget(parent, Qt::Window), mUse(use) {
  // Its own title: the common table names no destination.
  WindowTitles::name(*this, kWindowName, localizedString("Hostora Account", "Vesk"));
  setAccessibleName(uiText("Hostora Account"));
  // Closing the window must not delete it, because the owner reads the form after a run and can
  // show the window again.
  setWindowModality(Qt::ApplicationModal);
  setAttribute(Qt::WA_DeleteOnClose, false);

  mIntroPage = buildIntroPage();
  mAccountPage = buildAccountPage();
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSizeConstraint(QLayout::SetMinimumSize);
  column->addWidget(mIntroPage);
  column->addWidget(mAccountPage);
  // Both pages sit in one minimum-size column, so hiding the intro page leaves the window the size
  // of the account page.
  showPage(mAccountPage);

  bindFields();
  // The No Account radio button stays in the layout and in the auto-exclusive group, but the user
  // never sees it; cancel still reaches that mode.
  hideThirdOption();
  // The window is not visible yet, so triggerViewAnimations skips the animation and sets the boxes
  // straight to their create-mode heights.
  setAccountMode(0);
  const QList<QWidget *> keyViewLoop = {
      mCreateNewAccountRadioButton, mCreateAccountBoxEmailField,   mDisplayNameField,
      mCreatePasswordField,         mCountryPopUp,                 mUseExistingAccountRadioButton,
      mUseExistingAccountEmailField, mLoginPasswordField,          mKeychainCheckbox,
      mUsageDataApprovalCheckbox,   mCancelButton,                 mFinishButton};
  // Links each control to the one after it: 12 controls give 11 setTabOrder calls, from the create
  // radio button to Finish.
  for (qsizetype i = 1; i < keyViewLoop.size(); ++i)
    setTabOrder(keyViewLoop[i - 1], keyViewLoop[i]);
}

// Without this exit, a nested loop still running in runWindowWithInfo or runAlert would keep
// waiting on a window that no longer exists.
HostoraAccount::~HostoraAccount() {
  // A run still waiting (the window destroyed under it) ends without a result.
  mAborted = true;
  // mLoop is non-null only while a modal run waits, as isRunning() shows.
  if (mLoop) mLoop->exit();
}

// The page's layout is activated before the window's so that the window's size hint already
// includes the boxes' new heights. resize changes only the size, so the top-left corner stays put.
void HostoraAccount::fitToContents() {
  mAccountPage->layout()->activate();
  layout()->activate();
  resize(sizeHint());
}

// Only one page is visible at a time, so the minimum-size layout shrinks or grows the window to
// fit that page.
void HostoraAccount::showPage(QWidget *page) {
  mIntroPage->setVisible(page == mIntroPage);
  mAccountPage->setVisible(page == mAccountPage);
}

QWidget *HostoraAccount::buildAccountPage() {
  auto *page = new QWidget;
  // Narrow enough that the validation bubbles fit beside it on a small screen.
  page->setFixedWidth(470);
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(20, 16, 20, 16);

  mWindowHeadline = new QLabel;
  mWindowHeadline->setObjectName(QStringLiteral("windowHeadline"));
  QFont headlineFont = mWindowHeadline->font();
  headlineFont.setBold(true);
  // Makes the headline 10% larger than the label's default size, for example 13 points becomes
  // 14.3.
  headlineFont.setPointSizeF(headlineFont.pointSizeF() * 1.1);
  mWindowHeadline->setFont(headlineFont);
  column->addWidget(mWindowHeadline);

  mCreateNewAccountRadioButton = new QRadioButton(uiText("Create Account"));
  mCreateNewAccountRadioButton->setObjectName(QStringLiteral("createNewAccountRadioButton"));
  mCreateNewAccountRadioButton->setAccessibleName(uiText("Create Account"));
  mCreateNewAccountRadioButton->setToolTip(uiText("Make a new Hostora account, free of charge"));
  column->addWidget(mCreateNewAccountRadioButton);
  column->addWidget(buildCreateBox());

  mUseExistingAccountRadioButton = new QRadioButton(uiText("Sign In"));
  mUseExistingAccountRadioButton->setObjectName(QStringLiteral("useExistingAccountRadioButton"));
  mUseExistingAccountRadioButton->setAccessibleName(uiText("Sign In"));
  mUseExistingAccountRadioButton->setToolTip(uiText("Use the Hostora account you already have"));
  column->addWidget(mUseExistingAccountRadioButton);
  column->addWidget(buildLoginBox());

  mNoAccountRadioButton = new QRadioButton(uiText("No Account"));
  mNoAccountRadioButton->setObjectName(QStringLiteral("noAccountRadioButton"));
  mNoAccountRadioButton->setAccessibleName(uiText("No Account"));
  column->addWidget(mNoAccountRadioButton);
  // The tags 0, 1 and 2 are the mode numbers that setAccountMode and chooseAccountMode compare
  // with static_cast<int>(mForm.mode()).
  for (auto [radio, tag] : {std::pair{mCreateNewAccountRadioButton, 0},
                            std::pair{mUseExistingAccountRadioButton, 1},
                            std::pair{mNoAccountRadioButton, 2}}) {
    // Toggled rather than clicked: assistive tools toggle a radio button without clicking it.
    connect(radio, &QRadioButton::toggled, this, [this, tag = tag](bool on) {
      // One click emits toggled twice, false for the button that was checked and true for the new
      // one; only the newly checked button passes its tag on.
      if (on) chooseAccountMode(tag);
    });
  }

  mKeychainCheckbox = new QCheckBox(uiText("Remember password in keyring"));
  mKeychainCheckbox->setObjectName(QStringLiteral("storePasswordInKeychain"));
  mKeychainCheckbox->setAccessibleName(uiText("Remember password in keyring"));
  mKeychainCheckbox->setToolTip(
      uiText("Keep the password in your keyring so that sharing never asks for it"));
  column->addWidget(mKeychainCheckbox);

  auto *usage = new QHBoxLayout;
  mUsageDataApprovalCheckbox = new QCheckBox(uiText("Send anonymous usage data"));
  mUsageDataApprovalCheckbox->setObjectName(QStringLiteral("usageDataApprovalCheckbox"));
  mUsageDataApprovalCheckbox->setAccessibleName(uiText("Send anonymous usage data"));
  mUsageDataApprovalCheckbox->setToolTip(uiText("Help improve Vesk by telling us how you share"));
  usage->addWidget(mUsageDataApprovalCheckbox);
  mUsageDataMoreInfoButton = button("usageDataMoreInfoButton", "More Info");
  connect(mUsageDataMoreInfoButton, &QPushButton::clicked, this,
          &HostoraAccount::showUsageDataMoreInfoPanel);
  usage->addWidget(mUsageDataMoreInfoButton);
  usage->addStretch();
  column->addLayout(usage);

  auto *buttons = new QHBoxLayout;
  mWhyHostoraButton = button("whyHostoraButton", "Why Hostora?");
  connect(mWhyHostoraButton, &QPushButton::clicked, this, &HostoraAccount::showWhyHostoraPanel);
  buttons->addWidget(mWhyHostoraButton);
  buttons->addStretch();
  mCancelButton = button("cancelButton", "Cancel");
  connect(mCancelButton, &QPushButton::clicked, this, &HostoraAccount::cancel);
  buttons->addWidget(mCancelButton);
  // "Create" is only the first title; updateFinishButton replaces it with the form's title for the
  // current mode.
  mFinishButton = button("finishButton", "Create");
  mFinishButton->setDefault(true);
  mFinishButton->setAutoDefault(true);
  connect(mFinishButton, &QPushButton::clicked, this, &HostoraAccount::finish);
  buttons->addWidget(mFinishButton);
  column->addLayout(buttons);
  column->addStretch();
  return page;
}

QWidget *HostoraAccount::buildCreateBox() {
  mCreateAccountBox = new CollapsibleBox(QStringLiteral("createAccountBox"));
  auto *form = new QFormLayout(mCreateAccountBox->contentView());
  mCreateAccountBoxEmailField =
      field("createAccountBoxEmailField", "Email", "The e-mail address of your new account");
  mDisplayNameField = field("displayNameField", "Display Name",
                            "Your user name on Hostora: 2 to 20 letters, digits, \".\", \"-\" or "
                            "\"_\", starting with a letter");
  // The validator caps what can be typed at the form's display-name maximum, so the name check
  // never sees a longer entry.
  mDisplayNameField->setValidator(
      new TextLimitFormatter(HostoraAccountValidation::kDisplayNameMaxLength, mDisplayNameField));
  mCreatePasswordField =
      field("createPasswordField", "Password", "6 to 20 characters, not your display name");
  mCreatePasswordField->setEchoMode(QLineEdit::Password);
  mCountryPopUp = new QComboBox;
  mCountryPopUp->setObjectName(QStringLiteral("countryPopUp"));
  mCountryPopUp->setAccessibleName(uiText("Country"));
  mCountryPopUp->setToolTip(uiText("The country you live in"));
  form->addRow(uiText("Email"), mCreateAccountBoxEmailField);
  form->addRow(uiText("Display Name"), mDisplayNameField);
  form->addRow(uiText("Password"), mCreatePasswordField);
  form->addRow(uiText("Country"), mCountryPopUp);
  return mCreateAccountBox;
}

QWidget *HostoraAccount::buildLoginBox() {
  mLoginBox = new CollapsibleBox(QStringLiteral("loginBox"));
  auto *form = new QFormLayout(mLoginBox->contentView());
  mUseExistingAccountEmailField = field("useExistingAccountEmailField", "Email",
                                        "The e-mail address you signed up with");
  mLoginPasswordField = field("loginPasswordField", "Password", "Your Hostora password");
  mLoginPasswordField->setEchoMode(QLineEdit::Password);
  mForgotPasswordLink = new HyperlinkTextField(uiText("Forgot your password?"));
  mForgotPasswordLink->setObjectName(QStringLiteral("forgotPasswordLink"));
  mForgotPasswordLink->setAccessibleName(uiText("Forgot your password?"));
  connect(mForgotPasswordLink, &HyperlinkTextField::clicked, this, &HostoraAccount::forgotPassword);
  form->addRow(uiText("Email"), mUseExistingAccountEmailField);
  form->addRow(uiText("Password"), mLoginPasswordField);
  form->addRow(QString(), mForgotPasswordLink);
  return mLoginBox;
}

// Edits the user makes push their text into mForm and at once re-run the checks of the current
// form; the login password updates the form but shows no bubble. The checkbox and combo box use
// plain Qt signals, which fire on changes made in code as well.
void HostoraAccount::bindFields() {
  FieldEdits::onUserEdit(*mCreateAccountBoxEmailField, this, [this](const QString &text) {
    mForm.setEmailAddressForCreate(text);
    showCreateTooltips();
  });
  FieldEdits::onUserEdit(*mDisplayNameField, this, [this](const QString &text) {
    mForm.setDisplayNameForCreate(text);
    showCreateTooltips();
  });
  FieldEdits::onUserEdit(*mCreatePasswordField, this, [this](const QString &text) {
    mForm.setPasswordForCreate(text);
    showCreateTooltips();
  });
  FieldEdits::onUserEdit(*mUseExistingAccountEmailField, this, [this](const QString &text) {
    mForm.setEmailAddressForLogin(text);
    showLoginTooltips();
  });
  FieldEdits::onUserEdit(*mLoginPasswordField, this,
                         [this](const QString &text) { mForm.setPasswordForLogin(text); });
  connect(mKeychainCheckbox, &QCheckBox::toggled, this,
          [this](bool on) { mForm.setStorePasswordInKeychain(on); });
  connect(mCountryPopUp, &QComboBox::currentIndexChanged, this,
          [this](int index) { mForm.setCountryCodeSelection(index); });
}

// The radio buttons follow the mode the form actually took, not the argument. Checking one of them
// emits toggled, which calls chooseAccountMode; that call returns at once because the form already
// holds the mode. This only works because the form is set first.
void HostoraAccount::setAccountMode(int mode) {
  mForm.setAccountMode(mode);
  mCreateNewAccountRadioButton->setChecked(mForm.mode() == HostoraAccountMode::Create);
  mUseExistingAccountRadioButton->setChecked(mForm.mode() == HostoraAccountMode::LogIn);
  mNoAccountRadioButton->setChecked(mForm.mode() == HostoraAccountMode::NoAccount);
  triggerViewAnimations();
  updateFinishButton();
}

void HostoraAccount::updateFinishButton() {
  mFinishButton->setText(mForm.finishButtonTitle());
  mFinishButton->setAccessibleName(mForm.finishButtonTitle());
}

// The bubbles are hidden before the switch because they point at fields in the form that is about
// to collapse. Focus moves to the new form's e-mail only after setAccountMode, once that form has
// fully expanded.
void HostoraAccount::chooseAccountMode(int tag) {
  if (tag == static_cast<int>(mForm.mode())) return;
  hideTooltips();
  mForm.chooseAccountMode(tag);
  setAccountMode(tag);
  if (tag == 0) mCreateAccountBoxEmailField->setFocus();
  if (tag == 1) mUseExistingAccountEmailField->setFocus();
}

// The start heights are read after setExpanded but before any step changes them, so the animation
// runs from wherever the boxes stand now. For example, a box going from 30 to 190 is 30 + 80 = 110
// at t = 0.5.
void HostoraAccount::triggerViewAnimations() {
  const bool create = mForm.mode() == HostoraAccountMode::Create;
  const bool logIn = mForm.mode() == HostoraAccountMode::LogIn;
  mCreateAccountBox->setExpanded(create);
  mLoginBox->setExpanded(logIn);
  const int createFrom = mCreateAccountBox->height();
  const int loginFrom = mLoginBox->height();
  const int createTo =
      create ? mCreateAccountBox->expandedHeight() : CollapsibleBox::kCollapsedHeight;
  const int loginTo = logIn ? mLoginBox->expandedHeight() : CollapsibleBox::kCollapsedHeight;
  // Both forms hide while they move; then only the current one shows.
  mCreateAccountBox->showContents(false);
  mLoginBox->showContents(false);
  auto step = [&](double t) {
    mCreateAccountBox->setBoxHeight(createFrom + qRound((createTo - createFrom) * t));
    mLoginBox->setBoxHeight(loginFrom + qRound((loginTo - loginFrom) * t));
    // The window's top edge stays where it is; it grows or shrinks at the bottom.
    fitToContents();
  };
  // The animation runs only when the user can see it; otherwise the code drops through to
  // step(1.0), which puts the boxes at their final heights at once.
  if (isVisible() && mAccountPage->isVisible()) {
    // The animation, the loop and the step lambda are locals captured by reference, so this
    // function must block in the nested loop until the animation has finished.
    QVariantAnimation animation;
    animation.setDuration(kBoxAnimationMs);
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    connect(&animation, &QVariantAnimation::valueChanged, this,
            [&](const QVariant &value) { step(value.toDouble()); });
    QEventLoop wait;
    connect(&animation, &QVariantAnimation::finished, &wait, &QEventLoop::quit);
    animation.start();
    // The loop waits only if the animation is still running, because no finished signal would be
    // left to quit it. Excluding user input keeps clicks and typing from acting on the half-moved
    // forms.
    if (animation.state() == QAbstractAnimation::Running) wait.exec(QEventLoop::ExcludeUserInputEvents);
  }
  // This last step always lands on the exact end heights, whether or not the animation ran.
  step(1.0);
  mCreateAccountBox->showContents(create);
  mLoginBox->showContents(logIn);
}

// Fills the fields from the form after mForm loads `info`. The login password is always reloaded,
// and a missing `info` both hides Cancel and picks the sign-up headline.
void HostoraAccount::prepareWindowBeforeDisplayWithInfo(const std::optional<QVariantMap> &info) {
  mForm.prepareWithInfo(info);
  mKeychainCheckbox->setChecked(mForm.storePasswordInKeychain());
  // The same address again keeps its selection: the run that follows a showing reloads it.
  if (mUseExistingAccountEmailField->text() != mForm.emailAddressForLogin())
    FieldEdits::load(*mUseExistingAccountEmailField, mForm.emailAddressForLogin());
  FieldEdits::load(*mLoginPasswordField, mForm.passwordForLogin());
  // The first start has no way back: an account, or quitting.
  mCancelButton->setVisible(info.has_value() && mUse != HostoraAccountUse::FirstLaunch);
  hideThirdOption();
  showUsageDataOptionIfNecessary();
  mWindowHeadline->setText(info ? uiText("Enter or create a Hostora account")
                                : uiText("Sign up and start sharing your captures online"));
}

// Keeps the old selection when it is still in range; otherwise it takes the first entry, or -1
// when the list is empty. For example, index 5 with 3 new names becomes 0. Signals are blocked so
// the -1 from clear() and the interim indexes never reach mForm; the form then gets the final
// index exactly once.
void HostoraAccount::setCountryCodeNames(const QStringList &names) {
  const int selected = mCountryPopUp->currentIndex();
  QSignalBlocker block(mCountryPopUp);
  mCountryPopUp->clear();
  mCountryPopUp->addItems(names);
  mCountryPopUp->setCurrentIndex(selected >= 0 && selected < names.size() ? selected
                                 : names.isEmpty()                         ? -1
                                                                           : 0);
  mForm.setCountryCodeSelection(mCountryPopUp->currentIndex());
}

void HostoraAccount::hideThirdOption() { mNoAccountRadioButton->hide(); }

// A stored value under the usage-data key means the user already answered. With no answer, the box
// starts ticked; with one, the option is hidden and the window shortens, but only the first time,
// as the flag records.
void HostoraAccount::showUsageDataOptionIfNecessary() {
  const bool asked =
      UserDefaults::standard().persistentObjectForKey(OvlUDUserAllowsSendingStats).isValid();
  if (!asked) {
    mUsageDataApprovalCheckbox->setChecked(true);
    return;
  }
  mUsageDataApprovalCheckbox->hide();
  mUsageDataMoreInfoButton->hide();
  if (!mWindowShortenedToHideUsageData) {
    mWindowShortenedToHideUsageData = true;
    fitToContents();
  }
}

// The usage-data answer is written only while the checkbox is showing. Any open sheet is rejected
// before the window hides, so it does not stay behind on its own.
void HostoraAccount::closeWindow() {
  // Only an answer the user could give: a box ticked beforehand under a sheet that came up at
  // once and ended the run (the first start's Skip offline) is no consent, so the question is
  // asked again as for an unanswered one.
  if (!mUsageDataApprovalCheckbox->isHidden() && mUsageDataOptionSeen) {
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setInteger(mUsageDataApprovalCheckbox->isChecked() ? 1 : 0,
                        OvlUDUserAllowsSendingStats);
    defaults.synchronize();
  }
  hideTooltips();
  if (mSheet) mSheet->reject();
  hide();
}

// --- Actions -------------------------------------------------------------------------------------

void HostoraAccount::finish() {
  // Takes what is in the fields even when the last edit has not been reported yet.
  mForm.setPasswordForLogin(mLoginPasswordField->text());
  // The login password is copied in every mode; the other fields are copied only for the current
  // mode's form.
  if (mForm.mode() == HostoraAccountMode::Create) {
    mForm.setEmailAddressForCreate(mCreateAccountBoxEmailField->text());
    mForm.setDisplayNameForCreate(mDisplayNameField->text());
    mForm.setPasswordForCreate(mCreatePasswordField->text());
  } else if (mForm.mode() == HostoraAccountMode::LogIn) {
    mForm.setEmailAddressForLogin(mUseExistingAccountEmailField->text());
  }
  // The bubbles are refreshed after the check whatever its outcome, so the fields that fail show
  // why. Only a valid form ends the modal run.
  const bool valid = mForm.finish();
  if (mForm.mode() == HostoraAccountMode::Create) showCreateTooltips();
  if (mForm.mode() == HostoraAccountMode::LogIn) showLoginTooltips();
  if (valid) stopModal();
}

// Mode 2 is the no-account tag, so the result the run reads after stopModal holds no account.
void HostoraAccount::cancel() {
  mForm.setAccountMode(2);
  stopModal();
}

void HostoraAccount::forgotPassword() {
  // Opens the redirect stored under the forgot-password tag; the window and its run stay as they
  // are.
  RedirectManager::launchRedirectTag(QString::fromLatin1(kRedirectTagForgotHRPass));
}

// --- Validation bubbles --------------------------------------------------------------------------

void HostoraAccount::setupTooltipsForValidation() {
  // The three bubbles belong to this window and start hidden. The show methods refuse to work
  // until they exist.
  mEmailBubble = std::make_unique<FieldTooltipManager>(this, QStringLiteral("email"));
  mNameBubble = std::make_unique<FieldTooltipManager>(this, QStringLiteral("name"));
  mPasswordBubble = std::make_unique<FieldTooltipManager>(this, QStringLiteral("password"));
  for (FieldTooltipManager *bubble : {mEmailBubble.get(), mNameBubble.get(), mPasswordBubble.get()}) {
    bubble->applyValidationStyle();
    bubble->enableTooltips(false);
  }
}

// The x comes from the right edge of the current mode's box and the y from the middle of the
// field, so every bubble of one form points at the same column. For example, a box at global x 100
// and 430 wide gives x 505; a field at y 300 and 22 high gives y 311, both before the conversion
// to y-up.
QPointF HostoraAccount::bubblePoint(const QWidget *field) const {
  const QWidget *box = mForm.mode() == HostoraAccountMode::LogIn ? mLoginBox : mCreateAccountBox;
  const QPoint right = box->mapToGlobal(QPoint(box->width() - kBubbleInset, 0));
  const QPoint centre = field->mapToGlobal(QPoint(0, field->height() / 2));
  return ScreenGeometry::qtToYUp(QPointF(right.x(), centre.y()));
}

// Code 0 means the field passed its check, so the bubble hides. Any other code moves the bubble,
// sets the text for that code and opens it to the right of its point.
void HostoraAccount::showBubble(FieldTooltipManager &bubble, int code, const QWidget *field) {
  if (code == 0) {
    bubble.enableTooltips(false);
    return;
  }
  bubble.moveTooltipTo(bubblePoint(field));
  bubble.setTooltipText(HostoraAccountValidation::textForCode(code));
  bubble.setXDir(1, 0);
  bubble.enableTooltips(true);
}

// The bubbles are passed to keepApart from the top down, email, name and then password, which is
// the order of their fields in the create form.
void HostoraAccount::showCreateTooltips() {
  if (!mEmailBubble) return;
  showBubble(*mEmailBubble, mForm.emailValidation(), mCreateAccountBoxEmailField);
  showBubble(*mNameBubble, mForm.nameValidation(), mDisplayNameField);
  showBubble(*mPasswordBubble, mForm.passwordValidation(), mCreatePasswordField);
  FieldTooltipManager::keepApart({mEmailBubble.get(), mNameBubble.get(), mPasswordBubble.get()});
}

// The login form has no display-name field, so the name bubble is hidden and only the two bubbles
// in use are kept apart.
void HostoraAccount::showLoginTooltips() {
  if (!mEmailBubble) return;
  showBubble(*mEmailBubble, mForm.emailValidation(), mUseExistingAccountEmailField);
  showBubble(*mPasswordBubble, mForm.passwordValidation(), mLoginPasswordField);
  mNameBubble->enableTooltips(false);
  FieldTooltipManager::keepApart({mEmailBubble.get(), mPasswordBubble.get()});
}

// The null check lets chooseAccountMode and closeWindow call this before
// setupTooltipsForValidation has created the bubbles.
void HostoraAccount::hideTooltips() {
  for (FieldTooltipManager *bubble : {mEmailBubble.get(), mNameBubble.get(), mPasswordBubble.get()})
    if (bubble) bubble->enableTooltips(false);
}

}  // namespace vesk
