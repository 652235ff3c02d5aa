/*
 * A second form of the hosting destination's start-up hook, sign-in layout and success-toast
 * texts. Here the start-up hook redirects the reachability check only when the settings name an
 * endpoint with a readable host; otherwise it leaves the checker's host unchanged.
 */
#include "destinations/hostora/HostoraDestinationSetup.h"

#include <QUrl>

#include "hosting/HostoraServiceSettings.h"
#include "platform/UserDefaults.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/RedirectManager.h"

namespace vesk {

void installHostoraDestination(const UserDefaults &defaults) {
  const QString endpoint = defaults.stringForKey(HostoraServiceSettings::kEndpointKey);
  // An unset endpoint returns at once. Unlike the hooks file, nothing falls back to the public
  // site here.
  if (endpoint.isEmpty()) return;
  const QString host = QUrl::fromUserInput(endpoint).host();
  // A host that cannot be read is also ignored, leaving whatever host the checker already had.
  if (!host.isEmpty()) ReachabilityChecker::setDefaultHostName(host);
}

// This layout sets no title, unlike the one in the hooks file.
LoginWindowLayout hostoraLoginWindow() {
  return {
      .name = QStringLiteral("HostoraLogin"),
      .mainText = "Sign in to your Hostora account.",
      .accountLabel = "E-mail address:",
      .forgotPasswordRedirectTag = QString::fromLatin1(kRedirectTagForgotHRPass),
      .createAccountButton = true,
      .createFolderBox = true,
  };
}

SuccessToastTexts hostoraSuccessToast() {
  return {
      .title = nullptr,
      .linkDescription = "Your capture has been sent and the link is ready to be pasted.",
      .embedDescription = "Your capture has been sent and the embed code is ready to be pasted.",
      .linkText = "View on Hostora",
  };
}

}  // namespace vesk
