/*
 * Connects the hosting destination to the sharing framework. It supplies factories for the setup
 * pane and the first-run step, a start-up routine that sets the reachability host and registers
 * the default account, home page and web domain with DestinationOffers, and the fixed texts of the
 * sign-in window and the success toast.
 */
#include "destinations/hostora/HostoraDestinationHooks.h"

#include <QUrl>

#include "destinations/hostora/HostoraFirstRun.h"
#include "destinations/hostora/HostoraProfileViewController.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "destinations/hostoraaccount/HostoraRedirectTags.h"
#include "hosting/HostoraOMatic.h"
#include "hosting/HostoraServiceSettings.h"
#include "hosting/MasterHostoraInfo.h"
#include "platform/UserDefaults.h"
#include "sharing/DestinationOffers.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/RedirectManager.h"

namespace vesk {

std::unique_ptr<ProfileViewControllerProtocol> makeHostoraSetupPane() {
  return std::make_unique<HostoraProfileViewController>();
}

std::unique_ptr<FirstRunStep> makeHostoraFirstRun(std::function<void(bool goOn)> done) {
  return std::make_unique<HostoraFirstRun>(std::move(done));
}

void installHostoraDestination(const UserDefaults &defaults) {
  const QString endpoint = defaults.stringForKey(HostoraServiceSettings::kEndpointKey);
  const QString host = endpoint.isEmpty() ? QString() : QUrl::fromUserInput(endpoint).host();
  ReachabilityChecker::setDefaultHostName(host.isEmpty() ? QStringLiteral("www.hostora.com") : host);
  // The change callback reports only whether the account change returned a result; the account's
  // details themselves are not passed back.
  DestinationOffers::setDefaultAccount({
      .emailAddress = [] { return MasterHostoraInfo::sharedMasterInfo().defaultEmailAddress(); },
      .change =
          [](std::stop_token stop) {
            // The window and the service calls of this thread end at the stop.
            const HostoraOMatic::ThreadStopScope stopScope(stop);
            return HostoraLoginHandler::changeDefaultHostoraAccount().has_value();
          },
  });
  // The home-page entry is reached through a redirect tag, not a literal address.
  DestinationOffers::addHomePage({"Hostora Home Page", kRedirectTagWhatIsHostora});
  DestinationOffers::addWebDomain(QStringLiteral("hostora.com"));
}

// Adds a create-account button and a create-folder box beside the e-mail field. The
// forgotten-password link goes through its redirect tag.
LoginWindowLayout hostoraLoginWindow() {
  return {
      .name = QStringLiteral("HostoraLogin"),
      .title = "Hostora Login",
      .mainText = "Sign in to your Hostora account.",
      .accountLabel = "E-mail address:",
      .forgotPasswordRedirectTag = QString::fromLatin1(kRedirectTagForgotHRPass),
      .createAccountButton = true,
      .createFolderBox = true,
  };
}

// The title is left null. The link and embed descriptions differ only in naming which result is
// ready to paste.
SuccessToastTexts hostoraSuccessToast() {
  return {
      .title = nullptr,
      .linkDescription = "Your capture has been sent and the link is ready to be pasted.",
      .embedDescription = "Your capture has been sent and the embed code is ready to be pasted.",
      .linkText = "View on Hostora",
  };
}

}  // namespace vesk
