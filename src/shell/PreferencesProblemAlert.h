#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "platform/UserDefaults.h"

namespace vesk {

// Tells the user, once per run, that their settings could not be read or saved: the first problem
// UserDefaults meets (while reading the file at start-up or on any later save) becomes one
// non-blocking alert; later problems only reach the preferences log. Lives on the GUI thread; a
// problem met on another thread is shown from the GUI thread's event loop.
class PreferencesProblemAlert : public QObject {
  Q_OBJECT
 public:
  // Shows an alert with a window title and a text; the program's shows a message box.
  using Show = std::function<void(const QString &title, const QString &text)>;

  explicit PreferencesProblemAlert(UserDefaults &defaults, Show show = showMessageBox,
                                   QObject *parent = nullptr);

  // The text the user reads for a problem; `detail` names the file or the failure.
  static QString textFor(UserDefaults::Problem problem, const QString &detail);

 private:
  static void showMessageBox(const QString &title, const QString &text);
  void tell(UserDefaults::Problem problem, const QString &detail);

  Show mShow;
  bool mShown = false;
};

}  // namespace vesk
