/*
 * Both helpers run on GUI-thread timers, which keep firing inside a modal window's own event loop.
 * answerNextModal schedules poll(), which reschedules itself every 10 ms until a matching modal
 * window is active or the time runs out. Its state lives in shared pointers copied into each
 * timer's lambda. ModalWindowsClosed's repeating timer closes any visible active modal window and
 * records its name.
 */
#include "ModalDialogs.h"

#include <gtest/gtest.h>

#include "Wait.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace vesk::test {

namespace {

constexpr int kPollMs = 10;

// reject() ends a QDialog with the Rejected result, as Cancel does; any other widget is just
// closed.
void closeModal(QWidget *window) {
  if (auto *dialog = qobject_cast<QDialog *>(window))
    dialog->reject();
  else
    window->close();
}

void poll(std::shared_ptr<std::function<void(QWidget *)>> answer, QString objectName,
          std::shared_ptr<QElapsedTimer> clock, int timeoutMs) {
  QWidget *window = QApplication::activeModalWidget();
  if (window && (objectName.isEmpty() || window->objectName() == objectName)) {
    // The QPointer becomes null if the answer deletes the window, so the check afterwards never
    // touches a freed widget.
    QPointer<QWidget> answered(window);
    (*answer)(window);
    if (answered && answered->isVisible() && QApplication::activeModalWidget() == answered) {
      ADD_FAILURE() << "the answer left the modal window \"" << qPrintable(objectName)
                    << "\" open; closed it";
      closeModal(answered);
    }
    return;
  }
  // The limit is checked only while no matching window is active. A modal window of another name
  // that is active at the limit is closed so its loop ends.
  if (clock->elapsed() > scaledMs(timeoutMs)) {
    ADD_FAILURE() << "no modal window \"" << qPrintable(objectName) << "\" was shown";
    if (window) closeModal(window);
    return;
  }
  // The clock is shared, so the time counts from the answerNextModal() call and not from each
  // poll.
  QTimer::singleShot(kPollMs, [=] { poll(answer, objectName, clock, timeoutMs); });
}

}  // namespace

void answerNextModal(std::function<void(QWidget *window)> answer, const QString &objectName,
                     int timeoutMs) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto shared = std::make_shared<std::function<void(QWidget *)>>(std::move(answer));
  // With a 0 ms delay, the first poll runs once the event loop runs, which happens inside the
  // modal loop the caller starts next.
  QTimer::singleShot(0, [=] { poll(shared, objectName, clock, timeoutMs); });
}

ModalWindowsClosed::ModalWindowsClosed() : mPoll(std::make_unique<QTimer>()) {
  // The timer belongs to this object, so it stops when the object is destroyed and the captured
  // this is never used afterwards.
  QObject::connect(mPoll.get(), &QTimer::timeout, [this] {
    QWidget *window = QApplication::activeModalWidget();
    if (!window || !window->isVisible()) return;
    mClosed.append(window->objectName().isEmpty()
                       ? QString::fromLatin1(window->metaObject()->className())
                       : window->objectName());
    closeModal(window);
  });
  mPoll->start(kPollMs);
}

ModalWindowsClosed::~ModalWindowsClosed() = default;

}  // namespace vesk::test
