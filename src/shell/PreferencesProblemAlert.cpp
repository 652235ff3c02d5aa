/*
 * Turns UserDefaults problems into at most one alert per object. A problem already met while
 * loading is told from the constructor; later ones arrive through the queued problemOccurred
 * connection. tell passes the localized title and textFor's text to the Show callback, by default
 * a non-modal warning box.
 */
#include "shell/PreferencesProblemAlert.h"

#include <QMessageBox>

#include "core/Localization.h"

namespace vesk {

PreferencesProblemAlert::PreferencesProblemAlert(UserDefaults &defaults, Show show, QObject *parent)
    : QObject(parent), mShow(std::move(show)) {
  // Queued onto this object's (the GUI) thread whatever thread the problem was met on.
  connect(&defaults, &UserDefaults::problemOccurred, this, &PreferencesProblemAlert::tell,
          Qt::QueuedConnection);
  // Load problems met before the connection was made are read from the defaults and told directly.
  if (defaults.loadProblem() != UserDefaults::Problem::None) {
    tell(defaults.loadProblem(), defaults.loadProblemText());
  }
}

QString PreferencesProblemAlert::textFor(UserDefaults::Problem problem, const QString &detail) {
  switch (problem) {
    case UserDefaults::Problem::ReadFailed:
      return localizedString("Your Vesk settings could not be read:\n%1\n\nVesk uses its default settings "
                             "for now and leaves your settings file as it is.",
                             "Vesk")
          .arg(detail);
    case UserDefaults::Problem::KeptAside:
      return localizedString("Your Vesk settings file was damaged and could not be read. It has been kept "
                             "as:\n%1\n\nVesk starts again from its default settings.",
                             "Vesk")
          .arg(detail);
    case UserDefaults::Problem::WriteFailed:
      return localizedString("Your Vesk settings could not be saved:\n%1\n\nChanges you make now may be "
                             "lost when Vesk quits.",
                             "Vesk")
          .arg(detail);
    case UserDefaults::Problem::None:
      break;
  }
  return {};
}

void PreferencesProblemAlert::tell(UserDefaults::Problem problem, const QString &detail) {
  // The first real problem sets mShown, so every later call returns here, whatever its kind.
  if (mShown || problem == UserDefaults::Problem::None) {
    return;
  }
  mShown = true;
  // mShown is set even without a Show callback, so an empty one silences all alerts.
  if (mShow) {
    mShow(localizedString("Vesk Settings", "Vesk"), textFor(problem, detail));
  }
}

void PreferencesProblemAlert::showMessageBox(const QString &title, const QString &text) {
  auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
  box->setObjectName(QStringLiteral("PreferencesProblemAlert"));
  // The box deletes itself when closed; nothing else holds it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();   // not modal: start-up goes on underneath
}

}  // namespace vesk
