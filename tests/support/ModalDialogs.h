#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace vesk::test {

// Answers the next modal window once the code under test shows it (a QMessageBox, a login
// window): `answer` inspects it and presses a button. Call it before the code that runs the modal
// loop. A window that never shows, or that the answer leaves open (an ASSERT that returned early
// from it), is a test failure and is closed, so the modal loop ends and the test never hangs.
// With `objectName`, only a modal window of that name is answered. The limit is scaled by kSlowdown.
void answerNextModal(std::function<void(QWidget *window)> answer,
                     const QString &objectName = QString(), int timeoutMs = 20000);

// For code that must show no modal window: while it lives, every modal window shown is closed as
// its Cancel would close it, and its name kept. The windows are seen while the GUI thread's events
// run (a modal window runs them itself).
class ModalWindowsClosed {
 public:
  ModalWindowsClosed();
  ~ModalWindowsClosed();
  ModalWindowsClosed(const ModalWindowsClosed &) = delete;
  ModalWindowsClosed &operator=(const ModalWindowsClosed &) = delete;

  // The object names (the class names of windows without one) of those closed, in order.
  const QStringList &closed() const { return mClosed; }

 private:
  std::unique_ptr<QTimer> mPoll;
  QStringList mClosed;
};

}  // namespace vesk::test
