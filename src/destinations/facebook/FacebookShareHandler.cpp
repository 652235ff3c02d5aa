/*
 * Publishes a capture's wall post through FacebookRESTServer with the session key and secret kept
 * by the profile. Progress and a status message are announced first. Missing credentials fail
 * before anything is sent, and beginPublishing may refuse before the call. A failed call is
 * logged, then turned into a destination error whose message carries the failure code and whose
 * transfer kind comes from how the call ended.
 */
#include "destinations/facebook/FacebookShareHandler.h"

#include "core/Localization.h"
#include "destinations/facebook/FacebookProfile.h"
#include "destinations/facebook/FacebookRESTServer.h"
#include "log/HVLog.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

bool FacebookShareHandler::takes(const Profile &profile) const {
  return dynamic_cast<const FacebookProfile *>(&profile) != nullptr;
}

QString FacebookShareHandler::hostoraAuthCode(Profile &profile) const {
  return static_cast<FacebookProfile &>(profile).keychainValueForKey(
      FacebookProfile::kHostoraAuth);
}

std::expected<QString, ShareError> FacebookShareHandler::publish(const CaptureInfo::Ptr &capture,
                                                                 const Profile::Ptr &profile) {
  auto &facebook = static_cast<FacebookProfile &>(*profile);
  // Zero percent, with 0 of 1000 units done, before any network work.
  shareUpdateProgress(capture, profile, 0, 0, 1000);
  shareUpdateProgressMessage(localizedString("Posting to your Wall", "Localizable"), capture,
                             profile);
  const QString sessionKey = facebook.facebookSessionkey();
  const QString secret = facebook.keychainValueForKey(FacebookProfile::kFacebookInfo);
  if (sessionKey.isEmpty() || secret.isEmpty())
    return std::unexpected(ShareFailureMessageFactory::keychainFailureMessage());
  // From here the post cannot be taken back; beginPublishing gets that warning, and when it
  // returns an error the service is never called.
  if (const std::optional<ShareError> refused = beginPublishing(
          localizedString("The post is being published and cannot be taken back.", "Vesk")))
    return std::unexpected(*refused);
  FacebookRESTServer server;
  const auto published = server.publishToStream(capture->profileSpecificInfo(), sessionKey, secret);
  // On success the result is the post's permalink.
  if (published) return *published;
  const FacebookRESTServer::PublishFailure &failure = published.error();
  HVLogWithPrefix(LogCategory::Sharing, "facebook couldn't publish (%s): %s",
                  qUtf8Printable(failure.code), qUtf8Printable(failure.call.error.msg));
  // An empty code, from a reply that could not be read, leaves the parentheses empty in the
  // message.
  return std::unexpected(withTransferKind(
      failure.call.transferError(),
      ShareError::destination(
          QStringLiteral("publishFailed"),
          localizedString("Could not publish to Facebook", "Localizable"),
          localizedString("An unexpected problem occurred while posting to Facebook (%1)",
                          "Localizable")
              .arg(failure.code))));
}

}  // namespace vesk
