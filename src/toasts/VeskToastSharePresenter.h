#pragma once

#include "sharing/ShareMonitorPresenter.h"

namespace vesk {

class VeskToastAnchor;

// Shows the share monitor's failures with the program's toasts and alerts: a failure toast beside
// the launcher, the toast alert, and the delete-batch alert. GUI thread.
class VeskToastSharePresenter : public ShareMonitorPresenter {
 public:
  // `launcher` places the toasts; null while there is no launcher.
  explicit VeskToastSharePresenter(const VeskToastAnchor *launcher = nullptr) : mLauncher(launcher) {}

  void displayFailureToast(const QString &title, const QString &description) override;
  void showAlertMessage(const QString &message, const QString &title) override;
  BatchDeleteChoice runBatchDeleteAlert(const QString &title, const QString &informativeText) override;

 private:
  const VeskToastAnchor *mLauncher;
};

}  // namespace vesk
