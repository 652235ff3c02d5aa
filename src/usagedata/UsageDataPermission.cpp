/*
 * Keeps the user's answer about usage statistics in user defaults and asks for it through a
 * consent dialog built on first show, with a details dialog as its child. Continue stores the
 * box's state, synchronizes the defaults and calls the sender's getConfig.
 * sendUsageDataForCaptureInfo checks the stored answer, turns a capture and profile into three
 * words plus a pixel size, and hands them to the sender.
 */
#include "usagedata/UsageDataPermission.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/CaptureInfo.h"
#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "platform/UserDefaults.h"
#include "sharing/Profile.h"
#include "usagedata/UsageDataSender.h"
#include "widgets/WindowTitles.h"

namespace vesk {

namespace {

// The accessible name is the title, so a screen reader speaks the visible words.
QPushButton *pushButton(const QString &title, QWidget *parent) {
  auto *button = new QPushButton(title, parent);
  button->setAccessibleName(title);
  return button;
}

}  // namespace

UsageDataPermission::UsageDataPermission(UserDefaults &defaults, UsageDataSender &sender)
    : mDefaults(defaults), mSender(sender) {}

UsageDataPermission::~UsageDataPermission() {
  // The details window is a child of the consent window. Deleting the child first, and reading
  // both through QPointer, means neither window is deleted twice.
  delete mUsageDetailsWindow.data();
  delete mUsageWindow.data();
}

void UsageDataPermission::buildUsageWindow() {
  // No parent: this object owns the window and deletes it in its destructor.
  mUsageWindow = new QDialog;
  WindowTitles::name(*mUsageWindow, QStringLiteral("UsagePermission"));
  mUsageWindow->setWindowModality(Qt::ApplicationModal);
  auto *layout = new QVBoxLayout(mUsageWindow);
  auto *message = new QLabel(
      veskText(
          "Help us make Vesk better. Vesk can send anonymous information about where you share "
          "your captures: the destination, the kind and size of the capture. Nothing that "
          "identifies you or your captures is sent."),
      mUsageWindow);
  message->setWordWrap(true);
  message->setMinimumWidth(360);
  layout->addWidget(message);
  mAllowCollection = new QCheckBox(veskText("Send anonymous usage data"), mUsageWindow);
  mAllowCollection->setAccessibleName(mAllowCollection->text());
  layout->addWidget(mAllowCollection);
  auto *buttons = new QHBoxLayout;
  QPushButton *moreInfo = pushButton(veskText("More Info"), mUsageWindow);
  QPushButton *goOn = pushButton(veskText("Continue"), mUsageWindow);
  goOn->setDefault(true);
  buttons->addWidget(moreInfo);
  buttons->addStretch();
  buttons->addWidget(goOn);
  layout->addLayout(buttons);
  QObject::connect(moreInfo, &QPushButton::clicked, mUsageWindow, [this] { openUsageDetail(); });
  QObject::connect(goOn, &QPushButton::clicked, mUsageWindow, [this] { usageContinue(); });
  // Closing the window is no answer: it is asked again at the next start.
  QObject::connect(mUsageWindow, &QDialog::rejected, mUsageWindow, [this] { closeUsageDetail(); });
}

void UsageDataPermission::showUsageDataWindow() {
  if (!mUsageWindow) buildUsageWindow();
  // Ticked while unanswered, as in the account window that may ask first.
  mAllowCollection->setChecked(!hasAnswered() || userAllowsSendingStats() != 0);
  mUsageWindow->adjustSize();
  mUsageWindow->show();
  mUsageWindow->raise();
  mUsageWindow->activateWindow();
}

void UsageDataPermission::usageContinue() {
  if (!mUsageWindow) return;
  // The details window is closed as well, so it is not left open after the consent window hides.
  closeUsageDetail();
  mUsageWindow->hide();
  // The answer is stored as 1 or 0, and synchronize() writes it out straight away rather than at
  // some later point.
  mDefaults.setInteger(mAllowCollection->isChecked() ? 1 : 0, OvlUDUserAllowsSendingStats);
  mDefaults.synchronize();
  // getConfig's result is not needed here; the call writes a fresh configuration file when none is
  // present or the one there is unusable.
  writeStatSenderConfig();
}

void UsageDataPermission::openUsageDetail() {
  if (!mUsageDetailsWindow) {
    // Built once and reused. As a child of the consent window it stays with that window and goes
    // with it.
    mUsageDetailsWindow = new QDialog(mUsageWindow);
    WindowTitles::name(*mUsageDetailsWindow, QStringLiteral("UsageDetails"));
    mUsageDetailsWindow->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(mUsageDetailsWindow);
    auto *details = new QLabel(
        veskText(
            "For every capture you share, Vesk sends: where it went (such as Hostora, Save or "
            "Copy), whether it was an image or a video, whether a link or an embed code was "
            "made, its width and height in pixels, the date of the share and the date Vesk was "
            "first set up. No file names, addresses, account names or capture contents are "
            "sent."),
        mUsageDetailsWindow);
    details->setWordWrap(true);
    details->setMinimumWidth(360);
    layout->addWidget(details);
    QPushButton *close = pushButton(veskText("OK"), mUsageDetailsWindow);
    layout->addWidget(close, 0, Qt::AlignRight);
    QObject::connect(close, &QPushButton::clicked, mUsageDetailsWindow,
                     [this] { closeUsageDetail(); });
  }
  mUsageDetailsWindow->adjustSize();
  mUsageDetailsWindow->show();
  mUsageDetailsWindow->raise();
  mUsageDetailsWindow->activateWindow();
}

void UsageDataPermission::closeUsageDetail() {
  if (mUsageDetailsWindow) mUsageDetailsWindow->hide();
}

int UsageDataPermission::userAllowsSendingStats() const {
  return static_cast<int>(mDefaults.integerForKey(OvlUDUserAllowsSendingStats));
}

bool UsageDataPermission::hasAnswered() const {
  // This checks for a stored value rather than its integer, so a stored 0 still counts as
  // answered.
  return mDefaults.persistentObjectForKey(OvlUDUserAllowsSendingStats).isValid();
}

UsageDataPermission::ShareWords UsageDataPermission::shareWords(const CaptureInfo &capture,
                                                                const Profile &profile) {
  ShareWords words;
  words.sharedTo = UsageDataSender::normalizedSharedTo(profile.usageDataShareType());
  // A clipboard image always reports Copy and Image, overriding the normalized share type.
  if (profile.resultType() == ResultTypeKind::ClipboardImage) {
    words.sharedTo = QStringLiteral("Copy");
    words.shareType = QStringLiteral("Image");
  } else {
    words.shareType = profile.isEmbed() ? QStringLiteral("Embed") : QStringLiteral("URL");
  }
  // MP4 is tested first, so a capture for which both isMP4 and isVideo hold reports MPEG4.
  if (capture.isMP4()) {
    words.shareFileType = QStringLiteral("MPEG4");
  } else if (capture.isVideo()) {
    words.shareFileType = QStringLiteral("Video");
  } else {
    words.shareFileType = QStringLiteral("Image");
  }
  return words;
}

void UsageDataPermission::sendUsageDataForCaptureInfo(const CaptureInfo &capture,
                                                      const Profile &profile) {
  // Only a stored 0 stops the record; any other value sends it.
  if (userAllowsSendingStats() == 0) return;
  const ShareWords words = shareWords(capture, profile);
  const QSizeF size = capture.size();
  // The height goes before the width, matching sendOutData's parameter order. Fractions are cut
  // toward zero, so 1079.6 becomes 1079.
  mSender.sendOutData(words.sharedTo, words.shareFileType, words.shareType,
                      static_cast<int>(std::trunc(size.height())),
                      static_cast<int>(std::trunc(size.width())));
}

// The returned map is discarded; the call is made for getConfig's effect of writing the
// configuration file when it is missing.
void UsageDataPermission::writeStatSenderConfig() { mSender.getConfig(); }

}  // namespace vesk
