#pragma once

#include <QString>

namespace vesk {

// How the share monitor shows failures to the user: the application's toasts and alerts. The shell
// implements it. Called on the GUI thread.
class ShareMonitorPresenter {
 public:
  enum class BatchDeleteChoice { Cancel, Delete };

  virtual ~ShareMonitorPresenter() = default;

  // A failed share: a toast beside the launcher, without link or auto-hide control.
  virtual void displayFailureToast(const QString &title, const QString &description) = 0;
  // A failure that needs an answer (a cancelled login): a modal alert with "OK".
  virtual void showAlertMessage(const QString &message, const QString &title) = 0;
  // The failures of a delete batch: a modal alert with "Cancel" (the default) and "Delete"
  // (remove the failed captures from the history anyway). The informative text is shown as it
  // stands.
  virtual BatchDeleteChoice runBatchDeleteAlert(const QString &title, const QString &informativeText) = 0;
};

}  // namespace vesk
