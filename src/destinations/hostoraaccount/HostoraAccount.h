#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "destinations/hostoraaccount/HostoraAccountForm.h"
#include "destinations/hostoraaccount/HostoraAccountWindowDriver.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vesk {

class CollapsibleBox;
class FieldTooltipManager;
class HyperlinkTextField;

// The account window ("HostoraAccount"): create a Hostora account or log in to one, with the
// checks of HostoraAccountForm shown as red bubbles beside the fields as the user types. On the
// first start it shows the introduction first and then becomes the account window. The sign-in
// flow runs it modally (runWindowWithInfo) and reads the result. GUI thread only.
//
// A modal run ends with a result when the user finishes a valid form, cancels, or chooses Retry
// or (first start) Skip on the no-Internet sheet; it ends without one when abortRun() is called,
// when the application closes its windows to quit, or when the application's event loops end.
// The user's own close button never ends it: it asks to sign up or quit.
class HostoraAccount : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kWindowName = QStringLiteral("HostoraAccount");

  explicit HostoraAccount(HostoraAccountUse use = HostoraAccountUse::SignIn,
                          QWidget *parent = nullptr);
  ~HostoraAccount() override;

  HostoraAccountUse use() const { return mUse; }
  const HostoraAccountForm &form() const { return mForm; }

  // Create mode for true, log-in mode for false.
  void prepareInCreateMode(bool create) { setAccountMode(create ? 0 : 1); }
  // Sets the mode, animates the two forms' boxes and titles the finish button.
  void setAccountMode(int mode);
  // A radio button was chosen: a new mode clears the bubbles and codes and focuses its e-mail.
  void chooseAccountMode(int tag);
  void prepareWindowBeforeDisplayWithInfo(const std::optional<QVariantMap> &info);
  void setCountryCodeNames(const QStringList &names);

  // Shows the window prefilled from `info` while the flow first asks the service whether it
  // answers (busy, so greyed), before runWindowWithInfo() takes it over.
  void showWithInfo(const std::optional<QVariantMap> &info);
  // Shows the window and runs it modally; `hostReachable` false opens the no-Internet sheet
  // first. The form's result, or nothing when the run was ended from outside.
  std::optional<QVariantMap> runWindowWithInfo(const std::optional<QVariantMap> &info,
                                               bool hostReachable);
  // A warning with one "OK" button over the window, run until dismissed (or the run is aborted).
  void runAlert(const QString &message, const QString &informativeText);
  // Log-in mode with the e-mail in its field.
  void switchToLogIn(const QString &email);
  // Stores the usage-data choice when it was asked, hides the bubbles and the window.
  void closeWindow();
  // While the sign-in flow waits for the service: the window takes no input and shows the busy
  // pointer; the user's close button waits too. The control that had the keys gets them back; with
  // none (the window was shown busy) the form's first field takes them, its text selected.
  void setBusy(bool busy);
  bool isBusy() const { return mBusy; }
  // Ends a modal run or alert without a result; later runs end at once.
  void abortRun();
  // A modal run is waiting for the user.
  bool isRunning() const { return mLoop != nullptr; }

  // The buttons.
  void finish();
  void cancel();
  void forgotPassword();
  void replayVideo();
  void skipVideo();
  void showWhyHostoraPanel();
  void showUsageDataMoreInfoPanel();
  void showInternetUnreachablePanel();
  void internetUnreachablePanelRetry();
  void internetUnreachablePanelSkip();

  // The introduction: its still picture with Skip (there is no video to replay).
  void beginIntroTutorial(std::function<void()> done);
  void tutorialFinished();
  void shrinkWindowAfterTutorial();
  bool tutorialIsShowing() const { return mTutorialIsShowing; }

  // The validation bubbles.
  void setupTooltipsForValidation();
  void showCreateTooltips();
  void showLoginTooltips();
  void hideTooltips();
  FieldTooltipManager *emailErrorTooltipManager() const { return mEmailBubble.get(); }
  FieldTooltipManager *nameErrorTooltipManager() const { return mNameBubble.get(); }
  FieldTooltipManager *passwordErrorTooltipManager() const { return mPasswordBubble.get(); }

 protected:
  void closeEvent(QCloseEvent *event) override;
  // Escape is Cancel where the window offers it; during the introduction it skips it. Return that
  // no control takes presses the default button (Login or Create): the window is no dialog.
  void keyPressEvent(QKeyEvent *event) override;

 private:
  enum class RunEnd { None, Stopped, Aborted };

  QWidget *buildAccountPage();
  QWidget *buildIntroPage();
  QWidget *buildCreateBox();
  QWidget *buildLoginBox();
  void bindFields();
  void triggerViewAnimations();
  void showUsageDataOptionIfNecessary();
  void hideThirdOption();
  void stopModal();
  // Runs a nested loop until the run stops or is aborted; false when it was ended from outside.
  bool runModalLoop();
  // Opens a sheet over the window; `run` waits for it.
  void openSheet(QDialog *sheet);
  bool runSheet(QDialog *sheet);
  void showCloseSheet();
  QPointF bubblePoint(const QWidget *field) const;
  void showBubble(FieldTooltipManager &bubble, int code, const QWidget *field);
  void updateFinishButton();
  // The introduction or the account form; the window takes the size of the one showing.
  void showPage(QWidget *page);
  // Shows the window in front; the first time in the middle of the screen, placed by the program
  // so that a sheet opened at once is centred on it.
  void showInFront();
  // The field a user types into first in the form of the current mode: its e-mail.
  QLineEdit *firstField() const;
  // Keeps the top-left corner and takes the size the showing page needs.
  void fitToContents();

  HostoraAccountUse mUse;
  HostoraAccountForm mForm;
  bool mDidntHaveInternet = false;
  bool mTutorialIsShowing = false;
  bool mWindowShortenedToHideUsageData = false;
  // The form showed with no sheet over it, so its usage-data option could be seen and changed.
  bool mUsageDataOptionSeen = false;
  bool mAborted = false;
  bool mBusy = false;
  // The control that had the keys when the window went busy: disabling the window takes them away.
  QPointer<QWidget> mFocusBeforeBusy;
  RunEnd mRunEnd = RunEnd::None;
  QEventLoop *mLoop = nullptr;
  std::function<void()> mTutorialDone;

  QWidget *mIntroPage = nullptr;
  QWidget *mAccountPage = nullptr;
  QLabel *mTutorialView = nullptr;
  QPushButton *mReplayVideoButton = nullptr;
  QPushButton *mSkipVideoButton = nullptr;
  QLabel *mWindowHeadline = nullptr;
  QRadioButton *mCreateNewAccountRadioButton = nullptr;
  QRadioButton *mUseExistingAccountRadioButton = nullptr;
  QRadioButton *mNoAccountRadioButton = nullptr;
  CollapsibleBox *mCreateAccountBox = nullptr;
  CollapsibleBox *mLoginBox = nullptr;
  QLineEdit *mCreateAccountBoxEmailField = nullptr;
  QLineEdit *mDisplayNameField = nullptr;
  QLineEdit *mCreatePasswordField = nullptr;
  QComboBox *mCountryPopUp = nullptr;
  QLineEdit *mUseExistingAccountEmailField = nullptr;
  QLineEdit *mLoginPasswordField = nullptr;
  HyperlinkTextField *mForgotPasswordLink = nullptr;
  QCheckBox *mKeychainCheckbox = nullptr;
  QCheckBox *mUsageDataApprovalCheckbox = nullptr;
  QPushButton *mUsageDataMoreInfoButton = nullptr;
  QPushButton *mWhyHostoraButton = nullptr;
  QPushButton *mFinishButton = nullptr;
  QPushButton *mCancelButton = nullptr;
  QPointer<QDialog> mSheet;

  std::unique_ptr<FieldTooltipManager> mEmailBubble;
  std::unique_ptr<FieldTooltipManager> mNameBubble;
  std::unique_ptr<FieldTooltipManager> mPasswordBubble;
};

}  // namespace vesk
