// The account window's sheets (why Hostora, usage data, no Internet, close, alerts) and its
// introduction.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/Localization.h"
#include "destinations/hostoraaccount/HostoraAccount.h"
#include "destinations/hostoraaccount/HostoraRedirectTags.h"
#include "sharing/RedirectManager.h"
#include "widgets/NamedImage.h"
#include "widgets/WindowTitles.h"

// The art lives in a static library; referencing its initialiser keeps the linker from dropping it.
static void initHostoraArt() { Q_INIT_RESOURCE(hostora); }

namespace vesk {

namespace {

QString panelText(const char *text) { return localizedString(text, "Hostora"); }

// The introduction's window turns into the account window over this time.
constexpr int kShrinkAnimationMs = 300;

// A sheet: a window-modal dialog over the account window, named for scripts and tests; its title
// is `title` when given (the common table names no destination), else the common one for `name`.
QDialog *makeSheet(QWidget *window, const char *name, const QString &text,
                   const char *title = nullptr) {
  auto *sheet = new QDialog(window);
  WindowTitles::name(*sheet, QString::fromLatin1(name),
                     title ? localizedString(title, "Vesk") : QString());
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto *column = new QVBoxLayout(sheet);
  auto *label = new QLabel(text);
  label->setObjectName(QStringLiteral("sheetText"));
  label->setWordWrap(true);
  label->setMinimumWidth(360);
  column->addWidget(label);
  return sheet;
}

QPushButton *addButton(QDialog *sheet, QHBoxLayout *row, const char *title) {
  auto *made = new QPushButton(panelText(title));
  made->setAccessibleName(panelText(title));
  made->setObjectName(QString::fromLatin1(title));
  row->addWidget(made);
  return made;
}

QHBoxLayout *buttonRow(QDialog *sheet) {
  auto *row = new QHBoxLayout;
  row->addStretch();
  static_cast<QVBoxLayout *>(sheet->layout())->addLayout(row);
  return row;
}

// Makes the user's Escape and close of a sheet press one of its buttons instead of only hiding the
// sheet, which would leave the window's run waiting for an answer the sheet no longer asks for.
class LeaveAsButton : public QObject {
 public:
  LeaveAsButton(QDialog *sheet, QPushButton *button) : QObject(sheet), mButton(button) {
    sheet->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    const bool escape = event->type() == QEvent::KeyPress &&
                        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel);
    const bool userClose = event->type() == QEvent::Close && event->spontaneous();
    if (!escape && !userClose) return QObject::eventFilter(watched, event);
    event->ignore();
    mButton->click();
    return true;
  }

 private:
  QPushButton *mButton;
};

}  // namespace

void HostoraAccount::openSheet(QDialog *sheet) {
  if (mSheet) mSheet->reject();
  mSheet = sheet;
  sheet->open();
}

bool HostoraAccount::runSheet(QDialog *sheet) {
  openSheet(sheet);
  QPointer<QDialog> open(sheet);
  QEventLoop wait;
  bool finished = false;
  connect(sheet, &QDialog::finished, &wait, [&finished, &wait] {
    finished = true;
    wait.quit();
  });
  QPointer<HostoraAccount> self(this);
  // The run's own loop is what an abort ends; the sheet then goes too.
  QEventLoop *outer = mLoop;
  mLoop = &wait;
  wait.exec(QEventLoop::DialogExec);
  if (!self) return false;
  mLoop = outer;
  // Neither the user nor an abort ended it, so the application did, leaving its event loops: the
  // window is done with, as after abortRun().
  if (!finished && !mAborted) {
    mAborted = true;
    mRunEnd = RunEnd::Aborted;
  }
  if (open) open->reject();
  if (mRunEnd == RunEnd::Aborted || mAborted) {
    if (mLoop) mLoop->exit();
    return false;
  }
  return true;
}

void HostoraAccount::runAlert(const QString &message, const QString &informativeText) {
  if (mAborted) return;
  if (!isVisible()) showInFront();
  auto *alert = new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
  alert->setObjectName(QStringLiteral("HostoraAccountAlert"));
  alert->setInformativeText(informativeText);
  alert->setWindowModality(Qt::WindowModal);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->button(QMessageBox::Ok)->setAccessibleName(QStringLiteral("OK"));
  runSheet(alert);
}

void HostoraAccount::showCloseSheet() {
  auto *sheet =
      new QMessageBox(QMessageBox::Warning, windowTitle(),
                      panelText("You need to sign up to continue."), QMessageBox::NoButton, this);
  sheet->setObjectName(QStringLiteral("SignUpOrQuit"));
  sheet->setInformativeText(QString());
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton *signUp = sheet->addButton(panelText("Sign Up"), QMessageBox::AcceptRole);
  signUp->setAccessibleName(panelText("Sign Up"));
  QPushButton *quit = sheet->addButton(panelText("Quit"), QMessageBox::DestructiveRole);
  quit->setAccessibleName(panelText("Quit"));
  sheet->setDefaultButton(signUp);
  sheet->setEscapeButton(signUp);  // Escape keeps the window, as Sign Up does
  connect(quit, &QPushButton::clicked, this, [this] {
    // The run ends first, so nothing waits for the window while the application quits.
    abortRun();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  openSheet(sheet);
}

void HostoraAccount::showWhyHostoraPanel() {
  QDialog *sheet = makeSheet(this, "whyHostoraPanel",
                             panelText("Hostora keeps your captures online, so a link is all you "
                                       "need to share them. Your account is free."),
                             "Why Hostora?");
  auto *links = new QLabel;
  links->setObjectName(QStringLiteral("whyHostoraPanelLinkTextField"));
  links->setTextFormat(Qt::RichText);
  links->setWordWrap(true);
  links->setTextInteractionFlags(Qt::TextBrowserInteraction);
  links->setText(QStringLiteral("<a href=\"%1\">%2</a>%3<a href=\"%4\">%5</a>")
                     .arg(QString::fromLatin1(kRedirectTagWhatIsHostora),
                          panelText("Learn more").toHtmlEscaped(),
                          panelText(" about how Hostora makes Vesk even better! ").toHtmlEscaped(),
                          QString::fromLatin1(kRedirectTagHostoraTOS),
                          panelText("View Hostora Service Agreement").toHtmlEscaped()));
  connect(links, &QLabel::linkActivated, this,
          [](const QString &tag) { RedirectManager::launchRedirectTag(tag); });
  static_cast<QVBoxLayout *>(sheet->layout())->addWidget(links);
  QPushButton *done = addButton(sheet, buttonRow(sheet), "Done");
  done->setDefault(true);
  connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
  openSheet(sheet);
}

void HostoraAccount::showUsageDataMoreInfoPanel() {
  QDialog *sheet = makeSheet(
      this, "usageDataMoreInfoPanel",
      panelText(
          "Vesk can tell us which kinds of destinations you share to and whether the shares "
          "work, so that we know what to improve. It never sends your captures, their titles, "
          "your account names or your passwords."));
  QPushButton *done = addButton(sheet, buttonRow(sheet), "Done");
  done->setDefault(true);
  connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
  openSheet(sheet);
}

void HostoraAccount::showInternetUnreachablePanel() {
  QString text = panelText(
      "Vesk cannot reach Hostora. Check that you are connected to the Internet, then choose "
      "Retry.");
  // The first start's other way on, and what the user keeps on it.
  if (mUse == HostoraAccountUse::FirstLaunch) {
    text += QStringLiteral("\n\n") +
            panelText("Or choose Skip to start Vesk without an account: Save and Copy work without "
                      "one, and Hosting Account... in Vesk's preferences signs in later.");
  }
  QDialog *sheet = makeSheet(this, "internetUnreachablePanel", text);
  QHBoxLayout *row = buttonRow(sheet);
  QPushButton *skip = addButton(sheet, row, "Skip");
  QPushButton *retry = addButton(sheet, row, "Retry");
  retry->setDefault(true);
  connect(skip, &QPushButton::clicked, this, &HostoraAccount::internetUnreachablePanelSkip);
  connect(retry, &QPushButton::clicked, this, &HostoraAccount::internetUnreachablePanelRetry);
  // Leaving the sheet is its Skip: at the first start the form behind it could only fail.
  new LeaveAsButton(sheet, skip);
  openSheet(sheet);
}

void HostoraAccount::internetUnreachablePanelRetry() {
  mDidntHaveInternet = true;
  if (mSheet) mSheet->accept();
  stopModal();
}

void HostoraAccount::internetUnreachablePanelSkip() {
  if (mSheet) mSheet->accept();
  // The first start goes on without an account only when the user says so here; elsewhere the
  // form stays, the usage-data option in sight.
  if (mUse == HostoraAccountUse::FirstLaunch) {
    mForm.setAccountMode(2);
    stopModal();
  } else {
    mUsageDataOptionSeen = true;
  }
}

// --- Introduction --------------------------------------------------------------------------------

QWidget *HostoraAccount::buildIntroPage() {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  mTutorialView = new QLabel;
  mTutorialView->setObjectName(QStringLiteral("tutorialView"));
  mTutorialView->setAccessibleName(panelText("Introduction"));
  // The picture's own words, for those who cannot see it.
  mTutorialView->setAccessibleDescription(
      panelText("Capture it. Share a link. Vesk puts each capture on Hostora and its link on your clipboard."));
  mTutorialView->setAlignment(Qt::AlignCenter);
  static const bool artReady = (initHostoraArt(), true);
  Q_UNUSED(artReady);
  const QImage graphic = NamedImage::load(QStringLiteral("NoFlashTutorialGraphic"));
  if (!graphic.isNull()) mTutorialView->setPixmap(QPixmap::fromImage(graphic));
  column->addWidget(mTutorialView, 1);
  auto *row = new QHBoxLayout;
  row->addStretch();
  mReplayVideoButton = new QPushButton(panelText("Replay"));
  mReplayVideoButton->setObjectName(QStringLiteral("replayVideoButton"));
  mReplayVideoButton->setAccessibleName(panelText("Replay"));
  connect(mReplayVideoButton, &QPushButton::clicked, this, &HostoraAccount::replayVideo);
  row->addWidget(mReplayVideoButton);
  mSkipVideoButton = new QPushButton(panelText("Skip"));
  mSkipVideoButton->setObjectName(QStringLiteral("skipVideoButton"));
  mSkipVideoButton->setAccessibleName(panelText("Skip"));
  mSkipVideoButton->setDefault(true);
  connect(mSkipVideoButton, &QPushButton::clicked, this, &HostoraAccount::skipVideo);
  row->addWidget(mSkipVideoButton);
  column->addLayout(row);
  return page;
}

void HostoraAccount::beginIntroTutorial(std::function<void()> done) {
  mTutorialDone = std::move(done);
  // A still picture stands in for the video, so there is nothing to replay.
  mReplayVideoButton->hide();
  mSkipVideoButton->show();
  mTutorialView->show();
  showPage(mIntroPage);
  mTutorialIsShowing = true;
  adjustSize();
  showInFront();
}

void HostoraAccount::replayVideo() {}

void HostoraAccount::skipVideo() {
  if (mTutorialIsShowing) tutorialFinished();
}

void HostoraAccount::tutorialFinished() {
  mTutorialIsShowing = false;
  // Run from the event loop, not from inside the Skip button's click.
  if (auto done = std::exchange(mTutorialDone, {}))
    QTimer::singleShot(0, this, [done = std::move(done)] { done(); });
}

void HostoraAccount::shrinkWindowAfterTutorial() {
  mSkipVideoButton->hide();
  mTutorialView->hide();
  const QRect from = geometry();
  showPage(mAccountPage);
  if (layout()) layout()->activate();
  const QSize target = sizeHint();
  QRect to(QPoint(0, 0), target);
  to.moveCenter(from.center());
  if (isVisible()) {
    QVariantAnimation animation;
    animation.setDuration(kShrinkAnimationMs);
    animation.setStartValue(from);
    animation.setEndValue(to);
    connect(&animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setGeometry(value.toRect()); });
    QEventLoop wait;
    connect(&animation, &QVariantAnimation::finished, &wait, &QEventLoop::quit);
    animation.start();
    if (animation.state() == QAbstractAnimation::Running)
      wait.exec(QEventLoop::ExcludeUserInputEvents);
  }
  setGeometry(to);
  mCreateAccountBoxEmailField->setFocus();
}

}  // namespace vesk
