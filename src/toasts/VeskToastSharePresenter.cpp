/*
 * Turns the share monitor's presenter calls into the program's own UI. Failures become toasts
 * placed by the launcher, plain alerts go to VeskToast, and the batch-delete question runs a
 * blocking QMessageBox whose answer is returned.
 */
#include "toasts/VeskToastSharePresenter.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "core/Localization.h"
#include "toasts/VeskToast.h"

namespace vesk {

void VeskToastSharePresenter::displayFailureToast(const QString &title, const QString &description) {
  // The auto-hide control is hidden for failure toasts. mLauncher is passed as it stands and may
  // be null.
  VeskToast::displayToastWithTitle(title, description, {}, {}, VeskToast::AutoHideControl::Hidden, mLauncher);
}

void VeskToastSharePresenter::showAlertMessage(const QString &message, const QString &title) {
  VeskToast::showAlertMessage(message, title);
}

ShareMonitorPresenter::BatchDeleteChoice VeskToastSharePresenter::runBatchDeleteAlert(const QString &title,
                                                                                     const QString &informativeText) {
  // The title is used both as the window title and as the main text.
  QMessageBox alert(QMessageBox::Warning, title, title, QMessageBox::NoButton);
  alert.setObjectName(QStringLiteral("BatchDeleteAlert"));
  alert.setTextFormat(Qt::PlainText);
  alert.setInformativeText(informativeText);
  // Texts from a destination are shown as they stand, never read as markup.
  if (auto *details = alert.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
    details->setTextFormat(Qt::PlainText);
  }
  QPushButton *cancel = alert.addButton(localizedString("Cancel", "Common"), QMessageBox::RejectRole);
  QPushButton *remove = alert.addButton(localizedString("Delete", "Common"), QMessageBox::DestructiveRole);
  cancel->setAccessibleName(cancel->text());
  remove->setAccessibleName(remove->text());
  // Cancel is both the default button and the escape button, so neither Return nor Escape deletes;
  // only pressing Delete does.
  alert.setDefaultButton(cancel);
  alert.setEscapeButton(cancel);
  if (QWidget *window = alert.window()) {
    window->raise();
  }
  alert.activateWindow();
  // exec() blocks in a nested event loop until the box closes. Any outcome other than the Delete
  // button counts as Cancel.
  alert.exec();
  return alert.clickedButton() == remove ? BatchDeleteChoice::Delete : BatchDeleteChoice::Cancel;
}

}  // namespace vesk
