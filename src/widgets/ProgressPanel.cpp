/*
 * Builds a modal dialog holding a label, a bar and Cancel, and runs a loop that handles pending
 * events and polls the subclass until the user cancels or the subclass finishes. The dialog
 * reports cancels to its ProgressPanel through a reference. The panel owns the dialog through a
 * unique_ptr, so the dialog never outlives the panel.
 */
#include "widgets/ProgressPanel.h"

#include "widgets/WindowTitles.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

ProgressPanelObject::ProgressPanelObject(ProgressPanel &parent) : mParent(parent) {
  WindowTitles::name(*this, QStringLiteral("ProgressPanelObject"));
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  mText = new QLabel(this);
  mProgressIndicator = new QProgressBar(this);
  mProgressIndicator->setRange(0, 0);  // indeterminate until the subclass sets a range
  mProgressIndicator->setAccessibleName(tr("Progress"));
  mCancelButton = new QPushButton(tr("Cancel"), this);
  layout->addWidget(mText);
  layout->addWidget(mProgressIndicator);
  layout->addWidget(mCancelButton, 0, Qt::AlignRight);
  connect(mCancelButton, &QPushButton::clicked, this, [this] { mParent.cancelClicked(); });
  // Closing the window is a cancel, not a way to leave the loop running unseen.
  connect(this, &QDialog::rejected, this, [this] { mParent.cancelClicked(); });
  resize(360, sizeHint().height());
}

void ProgressPanelObject::setTextTitleWithMnemonic(const QString &text) {
  mText->setText(text);
  // The accessible name drops the '&' mnemonic markers from a copy of the text, while the label
  // keeps them.
  mText->setAccessibleName(QString(text).remove(u'&'));
}

void ProgressPanelObject::setPanelTitle(const QString &title) { setWindowTitle(title); }

ProgressPanel::ProgressPanel() : mProgressPanelObj(std::make_unique<ProgressPanelObject>(*this)) {}

ProgressPanel::~ProgressPanel() = default;

void ProgressPanel::showPanel() {
  // Both flags are reset so that a panel shown again runs afresh.
  mCancelPanel = false;
  mFinished = false;
  mProgressPanelObj->show();
  startProgress();
  while (!mCancelPanel && !mFinished) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Checked again after events are handled, so a Cancel clicked meanwhile skips the next
    // updateProgress.
    if (mCancelPanel) break;
    updateProgress();
  }
  endProgress();
  mProgressPanelObj->hide();
}

}  // namespace vesk
