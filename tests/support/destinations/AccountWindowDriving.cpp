/*
 * Lets a test drive the account window from inside its modal run. whenReady polls a condition on a
 * repeating timer owned by qApp and runs its step once; the other helpers find the visible window,
 * its named controls and its sheets, and act on them through Qt widgets and QTest. A missing
 * control is reported as a non-fatal gtest failure, and the step returns instead of touching a
 * null pointer.
 */
#include "AccountWindowDriving.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

#include "destinations/hostoraaccount/HostoraAccount.h"

namespace vesk::test {

void whenReady(std::function<bool()> ready, std::function<void()> step) {
  auto *timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, ready = std::move(ready), step = std::move(step)] {
                     if (!ready()) return;
                     // The timer is stopped and its deletion queued before the step runs, so the
                     // step runs only once even if it spins an event loop of its own.
                     timer->stop();
                     timer->deleteLater();
                     step();
                   });
  timer->start();
}

HostoraAccount *visibleAccountWindow() {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<HostoraAccount *>(widget); window && window->isVisible())
      return window;
  return nullptr;
}

void type(QWidget *root, const QString &fieldName, const QString &text) {
  QLineEdit *field = control<QLineEdit>(root, fieldName);
  if (!field) {
    ADD_FAILURE() << "no field " << qPrintable(fieldName);
    return;
  }
  // Selecting everything and pressing Backspace clears any earlier text through the keyboard, so
  // the field sees the same edits a user would make.
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

void press(QWidget *root, const QString &buttonName) {
  QAbstractButton *button = control<QAbstractButton>(root, buttonName);
  if (!button) {
    ADD_FAILURE() << "no button " << qPrintable(buttonName);
    return;
  }
  button->click();
}

QDialog *sheetNamed(QWidget *window, const QString &name) {
  for (QDialog *dialog : window->findChildren<QDialog *>())
    if (dialog->objectName() == name && dialog->isVisible()) return dialog;
  return nullptr;
}

}  // namespace vesk::test
