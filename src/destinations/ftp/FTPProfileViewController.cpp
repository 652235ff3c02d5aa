/*
 * Builds the FTP/SFTP setup pane of the button editor, loads a profile into it and writes the
 * fields back out as a new profile. buildView() makes the widgets once, then resets them through
 * updateViewWithProfile(), which reads the password from the keyring when the profile keeps it
 * there. verify() and the connection test share settingsProblems(). resultProfile() starts from
 * the default profile and saves the password to the keyring when asked. Test Connection runs on a
 * worker thread with the pane disabled and reports back on the GUI thread through finishTest(),
 * guarded by the shared mAlive flag.
 */
#include "destinations/ftp/FTPProfileViewController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/PaneRows.h"
#include "destinations/ftp/FTPHostKeyDialog.h"
#include "destinations/ftp/FTPProfile.h"
#include "destinations/ftp/FTPShareHandler.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/RedirectManager.h"
#include "widgets/HyperlinkTextField.h"

namespace vesk {

namespace {

// Only the accessible name is set; the visible label comes from the form row the caller adds.
QLineEdit *labelledField(const char *label) {
  auto *field = new QLineEdit;
  field->setAccessibleName(veskText(label));
  return field;
}

}  // namespace

FTPProfileViewController::FTPProfileViewController() { buildView(); }

FTPProfileViewController::~FTPProfileViewController() {
  *mAlive = false;
  // This runs after the alive flag is cleared, so a result the worker still posts to the GUI
  // thread finds it false and is dropped. Destroying the thread also requests its stop.
  mTestThread.reset();  // joins a test still under way
  // A view taken in by a parent widget is deleted with it; only a view without a parent is deleted
  // here.
  if (mView && !mView->parent()) delete mView;
}

const ProfileClass &FTPProfileViewController::profileClass() const {
  return FTPProfile::staticProfileClass();
}

QWidget *FTPProfileViewController::view() { return mView; }

void FTPProfileViewController::buildView() {
  mView = new QWidget;
  mView->setObjectName(QStringLiteral("FTPProfileView"));
  auto *column = new QVBoxLayout(mView);
  auto *form = new QFormLayout;
  column->addLayout(form);

  PaneRows::addButtonNameRow(*form, mView, *this);

  mFTP = new QRadioButton(veskText("FTP"));
  mFTP->setAccessibleName(veskText("FTP"));
  mSFTP = new QRadioButton(veskText("SFTP"));
  mSFTP->setAccessibleName(veskText("SFTP"));
  auto *types = new QButtonGroup(mView);
  types->addButton(mFTP, kFTPTypeTag);
  types->addButton(mSFTP, kSFTPTypeTag);
  auto *typeRow = new QHBoxLayout;
  typeRow->addWidget(mFTP);
  typeRow->addWidget(mSFTP);
  typeRow->addStretch();
  form->addRow(veskText("Type:"), typeRow);
  // Activated over AT-SPI a radio button emits toggled, not clicked.
  connect(mFTP, &QRadioButton::toggled, this, [this](bool on) {
    // Only the button that turned on acts; the other button's toggled(false) is ignored.
    if (on) setFtpTypeTag(kFTPTypeTag);
  });
  connect(mSFTP, &QRadioButton::toggled, this, [this](bool on) {
    if (on) setFtpTypeTag(kSFTPTypeTag);
  });

  mServer = labelledField("Server");
  mServer->setPlaceholderText(QStringLiteral("ftp.example.com"));
  form->addRow(veskText("Server:"), mServer);
  mPort = labelledField("Port");
  mPort->setMaximumWidth(80);
  form->addRow(veskText("Port:"), mPort);
  mDirectory = labelledField("Directory");
  form->addRow(veskText("Directory:"), mDirectory);
  auto *directoryHelp = new QLabel(
      veskText("FTP: a folder inside the one you log in to. SFTP: a path from the server's root, "
               "such as /home/you/www."));
  directoryHelp->setWordWrap(true);
  directoryHelp->setStyleSheet(QStringLiteral("color: palette(mid);"));
  form->addRow(QString(), directoryHelp);
  mUserName = labelledField("User Name");
  form->addRow(veskText("User Name:"), mUserName);
  mPassword = labelledField("Password");
  mPassword->setEchoMode(QLineEdit::Password);
  form->addRow(veskText("Password:"), mPassword);
  mStorePassword = new QCheckBox(veskText("Store password in keyring"));
  mStorePassword->setAccessibleName(veskText("Store password in keyring"));
  form->addRow(QString(), mStorePassword);

  auto *testRow = new QHBoxLayout;
  mTestButton = new QPushButton(veskText("Test Connection"));
  mTestButton->setAccessibleName(veskText("Test Connection"));
  connect(mTestButton, &QPushButton::clicked, this,
          &FTPProfileViewController::testConnectionClicked);
  mTestResult = new QLabel;
  mTestResult->setObjectName(QStringLiteral("testResult"));
  mTestResult->setAccessibleName(veskText("Test Result"));
  mTestResult->setWordWrap(true);
  testRow->addWidget(mTestButton);
  testRow->addWidget(mTestResult, 1);
  column->addLayout(testRow);

  mNoEmbedCode = new QRadioButton(veskText("Copy nothing to the clipboard"));
  mNoEmbedCode->setAccessibleName(veskText("No Embed Code"));
  mEmbedCode = new QRadioButton(veskText("Copy custom embed code to the clipboard"));
  mEmbedCode->setAccessibleName(veskText("Embed Code"));
  auto *clipboard = new QButtonGroup(mView);
  clipboard->addButton(mNoEmbedCode, kNoEmbedCodeTag);
  clipboard->addButton(mEmbedCode, kEmbedCodeTag);
  column->addWidget(mNoEmbedCode);
  column->addWidget(mEmbedCode);
  connect(mNoEmbedCode, &QRadioButton::toggled, this, [this](bool on) {
    if (on) setClipboardResultTag(kNoEmbedCodeTag);
  });
  connect(mEmbedCode, &QRadioButton::toggled, this, [this](bool on) {
    if (on) setClipboardResultTag(kEmbedCodeTag);
  });

  mEmbedDetails = new QWidget;
  mEmbedDetails->setObjectName(QStringLiteral("embedCodeDetails"));
  auto *details = new QFormLayout(mEmbedDetails);
  details->setContentsMargins(0, 0, 0, 0);
  mImageEmbedCode = new QPlainTextEdit;
  mImageEmbedCode->setAccessibleName(veskText("Image Embed Code"));
  mImageEmbedCode->setFixedHeight(48);
  mVideoEmbedCode = new QPlainTextEdit;
  mVideoEmbedCode->setAccessibleName(veskText("Video Embed Code"));
  mVideoEmbedCode->setFixedHeight(48);
  details->addRow(veskText("Image:"), mImageEmbedCode);
  details->addRow(veskText("Video:"), mVideoEmbedCode);
  auto *placeholders =
      new QLabel(veskText("[filename], [width] and [height] are replaced by the capture's."));
  placeholders->setWordWrap(true);
  details->addRow(QString(), placeholders);
  column->addWidget(mEmbedDetails);

  auto *learnMore = new HyperlinkTextField(veskText("Learn more about share buttons"));
  learnMore->setObjectName(QStringLiteral("learnMoreLink"));
  learnMore->setToolTip(
      RedirectManager::URLForRedirectTag(QStringLiteral("buttonhelp")).toString());
  connect(learnMore, &HyperlinkTextField::clicked, this,
          [] { RedirectManager::launchRedirectTag(QStringLiteral("buttonhelp")); });
  column->addWidget(learnMore);
  column->addStretch();

  // Fills the new widgets from the default profile and an empty button model.
  updateViewWithProfile(nullptr, ButtonModel());
}

void FTPProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                     const ButtonModel &button) {
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  auto ftp = std::dynamic_pointer_cast<FTPProfile>(profile);
  // Anything but an FTPProfile, null included, shows the defaults: FTP, port 21, keyring on.
  if (!ftp) ftp = std::static_pointer_cast<FTPProfile>(FTPProfile::defaultProfile());

  // Only SFTP selects the SFTP button; an Undefined type shows as FTP.
  mFtpTypeTag = ftp->ftpType() == FTPProfile::Type::SFTP ? kSFTPTypeTag : kFTPTypeTag;
  (mFtpTypeTag == kSFTPTypeTag ? mSFTP : mFTP)->setChecked(true);
  mServer->setText(ftp->host());
  mPort->setText(ftp->port());  // after the type, which would set its own port
  mDirectory->setText(ftp->path());
  mUserName->setText(ftp->userName());
  mStorePassword->setChecked(ftp->storePasswordInKeychain());
  QString password;
  // Without a server there is no keyring lookup, since the keyring host would be only ":" and the
  // port.
  if (ftp->storePasswordInKeychain() && !ftp->host().isEmpty()) {
    const auto stored = PasswordKeeper::passwordForHost(ftp->keychainHost(), ftp->userName(),
                                                        FTPProfile::kKeychainShareType);
    // Both levels of the nested result must hold a value; otherwise the field stays empty.
    if (stored && *stored) password = **stored;
  }
  mPassword->setText(password);
  mImageEmbedCode->setPlainText(ftp->imageEmbedCode());
  mVideoEmbedCode->setPlainText(ftp->videoEmbedCode());
  const int tag = ftp->isEmbed() ? kEmbedCodeTag : kNoEmbedCodeTag;
  (tag == kEmbedCodeTag ? mEmbedCode : mNoEmbedCode)->setChecked(true);
  // Called directly as well as through toggled, because a button already checked emits nothing and
  // the details' visibility must still match the tag.
  setClipboardResultTag(tag);
  // Clears a test message left from an earlier profile.
  mTestResult->clear();
}

void FTPProfileViewController::setFtpTypeTag(int tag) {
  // Choosing a type resets the port to that type's usual one, 21 for FTP and 22 for SFTP,
  // replacing a custom port.
  if (tag == kFTPTypeTag) mPort->setText(QStringLiteral("21"));
  if (tag == kSFTPTypeTag) mPort->setText(QStringLiteral("22"));
  mFtpTypeTag = tag;
  // When the button is already on this emits nothing. Otherwise its toggled re-enters once with
  // the same tag, which then finds it on.
  if (tag == kFTPTypeTag || tag == kSFTPTypeTag)
    (tag == kSFTPTypeTag ? mSFTP : mFTP)->setChecked(true);
}

void FTPProfileViewController::setClipboardResultTag(int tag) {
  // Before the pane is shown the detail's visibility is only its flag.
  const auto visibility = tag == kEmbedCodeTag ? DetailVisibility::Shown : DetailVisibility::Hidden;
  if (mView->isVisible()) {
    resizeParentWindow(visibility, mEmbedDetails);
  } else {
    mEmbedDetails->setHidden(visibility == DetailVisibility::Hidden);
  }
  mClipboardResultTag = tag;
}

QStringList FTPProfileViewController::settingsProblems() const {
  QStringList problems;
  if (mServer->text().isEmpty()) problems << veskText("Server must be defined.");
  if (mPort->text().isEmpty()) problems << veskText("Port must be defined.");
  bool isNumber = false;
  const int port = mPort->text().trimmed().toInt(&isNumber);
  // One check also covers empty and non-number text, so an empty port gives two problems. "0x15"
  // fails, while " 8021 " passes after trimming.
  if (!isNumber || port < 1 || port > 49151)
    problems << veskText("Port must be a number between 1 and 49151.");
  // A user name of only spaces counts as missing.
  if (mUserName->text().trimmed().isEmpty()) problems << veskText("User name must be defined.");
  return problems;
}

std::expected<void, QStringList> FTPProfileViewController::verify() {
  (void)ProfileViewControllerBase::verify();
  // All problems are returned together, in field order.
  if (const QStringList problems = settingsProblems(); !problems.isEmpty())
    return std::unexpected(problems);
  return {};
}

Profile::Ptr FTPProfileViewController::resultProfile() {
  // Starting from the default profile, keys not set below keep their default values.
  auto profile = std::static_pointer_cast<FTPProfile>(FTPProfile::defaultProfile());
  profile->setHost(mServer->text().trimmed());
  profile->setPort(mPort->text().trimmed());
  profile->setFtpType(mFtpTypeTag == kSFTPTypeTag ? FTPProfile::Type::SFTP : FTPProfile::Type::FTP);
  profile->setPath(mDirectory->text().trimmed());
  profile->setUserName(mUserName->text());
  profile->setStorePasswordInKeychain(mStorePassword->isChecked());
  // The password is saved under the new profile's trimmed server and port and its untrimmed user
  // name. With the box off nothing is saved.
  if (mStorePassword->isChecked()) {
    // A failure is logged by the keyring layer; the share then asks for the password.
    (void)PasswordKeeper::savePasswordToKeychain(mPassword->text(), profile->keychainHost(),
                                                 profile->userName(),
                                                 FTPProfile::kKeychainShareType);
  }
  profile->setIsEmbed(mClipboardResultTag == kEmbedCodeTag);
  // The typed templates are kept only when embed code is chosen.
  if (profile->isEmbed()) {
    profile->setImageEmbedCode(mImageEmbedCode->toPlainText());
    profile->setVideoEmbedCode(mVideoEmbedCode->toPlainText());
  }
  return profile;
}

QString FTPProfileViewController::testResultMessage() const { return mTestResult->text(); }

void FTPProfileViewController::testConnectionClicked() {
  // A second click while a test runs does nothing.
  if (testInProgress()) return;
  mTestResult->clear();
  if (const QStringList problems = settingsProblems(); !problems.isEmpty()) {
    // Only the first problem is shown, and finishTest still emits testFinished.
    finishTest(problems.constFirst());
    return;
  }
  // A throwaway profile carries the fields to connectionSettings; nothing from it is saved or put
  // in the keyring.
  FTPProfile fields;
  fields.setHost(mServer->text().trimmed());
  fields.setPort(mPort->text().trimmed());
  fields.setFtpType(mFtpTypeTag == kSFTPTypeTag ? FTPProfile::Type::SFTP : FTPProfile::Type::FTP);
  fields.setPath(mDirectory->text().trimmed());
  fields.setUserName(mUserName->text());
  CurlConnectionSettings settings = FTPShareHandler::connectionSettings(fields, mPassword->text(), {});
  // Disabling the whole pane keeps the fields from being edited while the worker holds their text.
  mView->setEnabled(false);
  mTestResult->setText(veskText("Testing..."));
  mTestDone = false;
  // Destroys any earlier worker thread, joining it, before the new one takes its place.
  mTestThread.reset();
  mTestThread.emplace([this, settings = std::move(settings),
                       alive = mAlive](std::stop_token stop) mutable {
    // The settings share their strings with the pane's fields, and the answer is handed to the
    // GUI thread whole: the worker lets go of both before the GUI thread gets the answer, or its
    // last release of a shared string could come after the pane has replaced that text.
    QString message;
    {
      CurlConnectionSettings mine = std::move(settings);
      // The pane's going stops the thread before it joins it: a question not shown by then is not
      // shown, and the test ends as with the question's Cancel.
      mine.hostKeyPrompt = FTPShareHandler::hostKeyQuestion(&FTPHostKeyDialog::ask, stop);
      // No message means success; a returned message is shown as it is.
      message = FTPShareHandler::testConnection(mine).value_or(veskText("Settings look good."));
    }
    // alive is a copy of the shared pointer, so the flag outlives the pane, and finishTest runs
    // only while the pane still exists.
    MainThread::run([this, alive, message = std::move(message)] {
      if (*alive) finishTest(message);
    });
  });
}

void FTPProfileViewController::finishTest(const QString &message) {
  // The pane is marked done and enabled again before the signal, so a listener sees it finished.
  mTestDone = true;
  mView->setEnabled(true);
  mTestResult->setText(message);
  Q_EMIT testFinished(message);
}

}  // namespace vesk
