/*
 * Builds the modal authorisation dialog in code and runs it as a two-step state machine on
 * mAuthorizing. The first press of the main button opens the authorisation URL in the browser and
 * relabels the button Finish; the second closes the dialog with Finish. Cancel, Escape and the
 * close button all go through reject, which ends with Cancel, and run maps the exec result to
 * Outcome.
 */
#include "destinations/web/FlickrAuthorizationController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "widgets/DesktopLinks.h"

namespace vesk {

namespace {

// Callers pass the untranslated label, so the accessible name and tooltip are the same in every
// language while the visible text is localized.
void name(QWidget *widget, const QString &text) {
  widget->setAccessibleName(text);
  widget->setToolTip(text);
}

}  // namespace

FlickrAuthorizationController::FlickrAuthorizationController(QWidget *parent)
    : FlickrAuthorizationController(QStringLiteral("Flickr"), parent) {}

FlickrAuthorizationController::FlickrAuthorizationController(const QString &serviceName,
                                                             QWidget *parent)
    : QDialog(parent) {
  setModal(true);
  mHeader = new QLabel(this);
  mHeader->setWordWrap(true);
  QFont headerFont = mHeader->font();
  headerFont.setBold(true);
  mHeader->setFont(headerFont);
  mAuthorizationStatus = new QLabel(this);
  mAuthorizationStatus->setWordWrap(true);
  auto *explanation = new QLabel(
      localizedString("Press Start to open the authorization page in your browser. Grant Vesk "
                      "access there, then come back and press Finish.",
                      "Vesk"),
      this);
  explanation->setWordWrap(true);
  mStartContinueButton = new QPushButton(this);
  // As the default button, the main button is the one Return presses.
  mStartContinueButton->setDefault(true);
  mCancelButton = new QPushButton(localizedString("Cancel", "Common"), this);
  name(mCancelButton, QStringLiteral("Cancel"));

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(mCancelButton);
  buttons->addWidget(mStartContinueButton);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(mHeader);
  layout->addWidget(explanation);
  layout->addWidget(mAuthorizationStatus);
  layout->addStretch();
  layout->addLayout(buttons);
  setMinimumWidth(420);

  connect(mStartContinueButton, &QPushButton::clicked, this,
          &FlickrAuthorizationController::startContinueAuthorization);
  connect(mCancelButton, &QPushButton::clicked, this, &FlickrAuthorizationController::reject);
  // The texts naming the service are set first; reset then puts the button and status into their
  // first state.
  setServiceName(serviceName);
  reset();
}

void FlickrAuthorizationController::setServiceName(const QString &serviceName) {
  mServiceName = serviceName;
  mHeader->setText(
      localizedString("Vesk requires authorization before it can upload images to %1", "Vesk")
          .arg(serviceName));
  setWindowTitle(localizedString("%1 Authorization", "Vesk").arg(serviceName));
}

void FlickrAuthorizationController::reset() {
  mAuthorizing = false;
  mStartContinueButton->setText(localizedString("Start", "Vesk"));
  name(mStartContinueButton, QStringLiteral("Start"));
  mAuthorizationStatus->setText(localizedString("Ready to authorize", "Vesk"));
}

FlickrAuthorizationController::Outcome FlickrAuthorizationController::run() {
  // Only a dialog ended with done(Finish) counts as Finish; any other exec result counts as
  // Cancel.
  return exec() == Finish ? Finish : Cancel;
}

// QDialog's own reject ends with Rejected, which equals 0, the value of Finish; overriding it
// keeps Escape and close from reading as Finish.
void FlickrAuthorizationController::reject() { done(Cancel); }

void FlickrAuthorizationController::startContinueAuthorization() {
  // The second press of the same button ends the dialog instead of opening the page again.
  if (mAuthorizing) {
    done(Finish);
    return;
  }
  mAuthorizing = true;
  DesktopLinks::openWebPage(mAuthorizationURL);
  mStartContinueButton->setText(localizedString("Finish", "Vesk"));
  name(mStartContinueButton, QStringLiteral("Finish"));
  mAuthorizationStatus->setText(localizedString("Authorization in progress", "Vesk"));
}

}  // namespace vesk
