#pragma once

// Acting on the account window while it runs modally: the test schedules its steps before the
// run starts, and each runs from the window's own event loop once its condition holds.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>

#include "destinations/hostora/HostoraAccount.h"

namespace vesk::test {

// Runs `step` once `ready` holds, checking every 10 ms from whatever event loop is running.
inline void whenReady(std::function<bool()> ready, std::function<void()> step) {
  auto *timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, ready = std::move(ready),
                                                    step = std::move(step)] {
    if (!ready()) return;
    timer->stop();
    timer->deleteLater();
    step();
  });
  timer->start();
}

// The visible account window, if any.
inline HostoraAccount *visibleAccountWindow() {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<HostoraAccount *>(widget); window && window->isVisible())
      return window;
  return nullptr;
}

// The visible control of `type` with that accessible name inside `root`.
template <typename T>
T *control(QWidget *root, const QString &accessibleName) {
  for (T *found : root->findChildren<T *>())
    if (found->accessibleName() == accessibleName && found->isVisibleTo(root)) return found;
  return nullptr;
}

// Types into the visible field of that name, as a user would.
inline void type(QWidget *root, const QString &fieldName, const QString &text) {
  QLineEdit *field = control<QLineEdit>(root, fieldName);
  if (!field) {
    ADD_FAILURE() << "no field " << qPrintable(fieldName);
    return;
  }
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

inline void press(QWidget *root, const QString &buttonName) {
  QAbstractButton *button = control<QAbstractButton>(root, buttonName);
  if (!button) {
    ADD_FAILURE() << "no button " << qPrintable(buttonName);
    return;
  }
  button->click();
}

// The visible sheet with that object name over `window`.
inline QDialog *sheetNamed(QWidget *window, const QString &name) {
  for (QDialog *dialog : window->findChildren<QDialog *>())
    if (dialog->objectName() == name && dialog->isVisible()) return dialog;
  return nullptr;
}

}  // namespace vesk::test
