/*
 * Builds the setup pane's Help link, which opens the help redirect tag in the browser.
 */
#include "sharingsetup/SetupPaneParts.h"

#include "core/Localization.h"
#include "sharing/RedirectManager.h"
#include "widgets/LinkButton.h"

namespace vesk::SetupPaneParts {

QWidget *makeHelpLink(QWidget *parent) {
  auto *link = new LinkButton(localizedString("Help", "Vesk"), parent);
  link->setAccessibleName(link->text());
  // The link is the connection's context, so the connection ends when the link is destroyed.
  QObject::connect(link, &LinkButton::clicked, link, [] {
    RedirectManager::launchRedirectTag(QString::fromLatin1(kRedirectTagButtonHelp));
  });
  return link;
}

}  // namespace vesk::SetupPaneParts
