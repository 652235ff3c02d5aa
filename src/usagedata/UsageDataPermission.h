#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <QString>

namespace vesk {

class CaptureInfo;
class Profile;
class UsageDataSender;
class UserDefaults;

// The user's consent to anonymous usage statistics ("UserAllowsSendingStats", an integer 0 or 1,
// absent until the consent window was confirmed once), the consent window ("UsagePermission") and
// its details window ("UsageDetails"), and the record of each completed share handed to the
// sender when the user allows it.
//
// The program makes one, with the sender, for the life of its event loop. GUI thread.
class UsageDataPermission {
 public:
  UsageDataPermission(UserDefaults &defaults, UsageDataSender &sender);
  ~UsageDataPermission();
  UsageDataPermission(const UsageDataPermission &) = delete;
  UsageDataPermission &operator=(const UsageDataPermission &) = delete;

  // The consent window, application-modal: the box shows the stored answer (ticked while there is
  // none). Returns at once; "Continue" stores the answer.
  void showUsageDataWindow();
  QDialog *usageWindow() const { return mUsageWindow; }
  QDialog *usageDetailsWindow() const { return mUsageDetailsWindow; }
  // "Continue": stores the box's state, closes the window and makes sure the sender's
  // configuration exists.
  void usageContinue();
  void openUsageDetail();
  void closeUsageDetail();

  // The stored answer; 0 while there is none.
  int userAllowsSendingStats() const;
  bool hasAnswered() const;

  // Hands the share's record to the sender when the user allows it; nothing otherwise.
  void sendUsageDataForCaptureInfo(const CaptureInfo &capture, const Profile &profile);
  // The record's words for a share: sharedTo, shareFileType, shareType.
  struct ShareWords {
    QString sharedTo;
    QString shareFileType;
    QString shareType;
  };
  static ShareWords shareWords(const CaptureInfo &capture, const Profile &profile);

  void writeStatSenderConfig();

 private:
  void buildUsageWindow();

  UserDefaults &mDefaults;
  UsageDataSender &mSender;
  QPointer<QDialog> mUsageWindow;
  QPointer<QCheckBox> mAllowCollection;
  QPointer<QDialog> mUsageDetailsWindow;
};

}  // namespace vesk
