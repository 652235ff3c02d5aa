#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vesk {

class ProgressPanel;

// The panel of a ProgressPanel: a line of text, a progress bar and Cancel. GUI thread.
class ProgressPanelObject : public QDialog {
  Q_OBJECT
 public:
  explicit ProgressPanelObject(ProgressPanel &parent);

  void setTextTitleWithMnemonic(const QString &text);
  void setPanelTitle(const QString &title);
  QPushButton *cancelButton() const { return mCancelButton; }
  QLabel *text() const { return mText; }

 private:
  ProgressPanel &mParent;
  QLabel *mText;
  QProgressBar *mProgressIndicator;
  QPushButton *mCancelButton;
};

// A modal progress panel driven by a subclass: showPanel() shows it, calls startProgress(), then
// updateProgress() again and again (the events running between calls) until the user cancels or
// the subclass calls finish(), then endProgress(), and closes it. GUI thread.
class ProgressPanel {
 public:
  ProgressPanel();
  virtual ~ProgressPanel();

  void showPanel();
  void cancelClicked() { mCancelPanel = true; }
  bool isCancelled() const { return mCancelPanel; }
  // Ends the panel's run after the current updateProgress().
  void finish() { mFinished = true; }
  ProgressPanelObject &panel() { return *mProgressPanelObj; }

 protected:
  virtual void startProgress() = 0;
  virtual void updateProgress() = 0;
  virtual void endProgress() = 0;

 private:
  std::unique_ptr<ProgressPanelObject> mProgressPanelObj;
  bool mCancelPanel = false;
  bool mFinished = false;
};

}  // namespace vesk
