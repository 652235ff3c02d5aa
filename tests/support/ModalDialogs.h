#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vesk::test {

// Answers the next modal window once the code under test shows it (a QMessageBox, a login
// window): `answer` inspects it and presses a button. Call it before the code that runs the modal
// loop. A window that never shows, or that the answer leaves open (an ASSERT that returned early
// from it), is a test failure and is closed, so the modal loop ends and the test never hangs.
// With `objectName`, only a modal window of that name is answered. The limit is scaled by kSlowdown.
void answerNextModal(std::function<void(QWidget *window)> answer,
                     const QString &objectName = QString(), int timeoutMs = 20000);

}  // namespace vesk::test
