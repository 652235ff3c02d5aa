/*
 * Turns a YouTube service error into the ShareError shown to the user, and builds the text copied
 * to the clipboard for an uploaded video. A fixed table of refusal names supplies the titles and
 * messages for a refused login, and every user-facing text goes through the Vesk localization
 * table. Errors are tested in a fixed order, cancel and untrusted certificate first, so a later,
 * broader case never hides them.
 */
#include "destinations/youtube/YoutubeShareMessages.h"

#include <array>

#include "core/Localization.h"
#include "destinations/youtube/GDataServiceGoogleYouTube.h"
#include "sharing/TransferShareError.h"

namespace vesk::YoutubeShareMessages {

namespace {

// One refused-login reason: the errorName it must match exactly, and the untranslated title and
// message shown for it.
struct NamedRefusal {
  const char *name;
  const char *title;
  const char *message;
};

// Searched front to back by convertYoutubeErrorToDictionary; a refused login whose name is not
// listed here falls through to the default Unknown error.
constexpr std::array<NamedRefusal, 7> kRefusals = {{
    {"BadAuthentication", "Bad Username/Password",
     "Hmm, YouTube is telling Vesk that your username or password is incorrect. Please "
     "double-check your YouTube account."},
    {"NotVerified", "Account Not Verified",
     "It appears that you may not have verified the email address for your YouTube account. "
     "Please access your YouTube account to resolve the issue."},
    {"TermsNotAgreed", "Terms of Use Not Agreed To",
     "You know that fine print you need to check in order to upload to YouTube? Well, it seems "
     "you may need to access your YouTube account and make sure you check the box agreeing to the "
     "terms of use."},
    {"AccountDeleted", "Account Deleted",
     "Whoops! It seems your YouTube account no longer exists. Perhaps it was deleted? Make a new "
     "one to upload from Vesk again."},
    {"AccountDisabled", "Account Disabled",
     "Vesk would love to upload this to YouTube, but it seems your account is disabled.  Please "
     "access your YouTube account to resolve the issue."},
    {"ServiceDisabled", "Access Disabled",
     "Vesk would love to upload this to YouTube, but your access to this service is disabled. "
     "(It wasn't disabled by Vesk.) Please access your YouTube account to learn more."},
    {"ServiceUnavailable", "YouTube Unavailable",
     "Uploading content to YouTube is temporarily unavailable.  Youtube may have locked you out.  "
     "Vesk saved your video in your History. Please try again later."},
}};

// Every title and message in this file is passed through localizedString with the Vesk table
// before it reaches a ShareError.
QString texts(const char *text) { return localizedString(text, "Vesk"); }

// The kind of every failure but the service's named ones is the exchange's end, as for every web
// destination; what the program could not use itself is the destination's "Unknown".
std::optional<ShareError> transferError(const GDataError &error) {
  return shareErrorForTransfer(error.transfer);
}

// The default failure carries the Unknown title and message. When shareErrorForTransfer classifies
// the exchange, it also takes that kind and HTTP status and has its reason cleared; otherwise it
// keeps the kind destination() gives.
ShareError unknown(const GDataError &error) {
  ShareError result = ShareError::destination(
      QStringLiteral("Unknown"), texts("Unknown"),
      texts("Vesk's not sure what just happened. If this happens again, you probably should "
            "contact ") +
          QString::fromLatin1(kSupportAddress) +
          texts(". Be sure to tell them you were trying to upload to YouTube."));
  if (const auto transfer = transferError(error)) {
    result.kind = transfer->kind;
    result.reason.clear();
    result.httpStatus = transfer->httpStatus;
  }
  return result;
}

}  // namespace

// For example, a refused login whose errorName is NotVerified gives the title Account Not Verified
// with the error's code as HTTP status, while a refused login with a name not in kRefusals gives
// the default Unknown.
ShareError convertYoutubeErrorToDictionary(const GDataError &error) {
  // A cancel and an untrusted certificate are told in the words of every destination.
  const std::optional<ShareError> transfer = transferError(error);
  if (transfer && (transfer->kind == ShareError::Kind::UploadCancelled ||
                   transfer->kind == ShareError::Kind::Untrusted))
    return *transfer;
  if (transfer && transfer->kind == ShareError::Kind::AuthenticationRefused) {
    for (const NamedRefusal &refusal : kRefusals) {
      if (error.errorName != QLatin1String(refusal.name)) continue;
      ShareError result =
          ShareError::destination(error.errorName, texts(refusal.title), texts(refusal.message));
      // Only a bad username or password keeps the AuthenticationRefused kind; the other named
      // refusals keep the kind destination() gives.
      if (error.errorName == QLatin1String("BadAuthentication")) {
        result.kind = ShareError::Kind::AuthenticationRefused;
      }
      // The status is the service's own code, not the one shareErrorForTransfer reported.
      result.httpStatus = error.code;
      return result;
    }
    return unknown(error);
  }
  // The user-cancel code together with this exact name becomes LoginCancelled, with no transfer
  // kind or HTTP status set.
  if (error.code == GDataError::kUserCanceled &&
      error.errorName == QLatin1String("empty username/password")) {
    ShareError cancelled;
    cancelled.kind = ShareError::Kind::LoginCancelled;
    cancelled.title = texts("User Canceled");
    cancelled.message = QStringLiteral("User canceled the action");
    return cancelled;
  }
  // This applies only to a completed exchange, so the server itself answered 404 or 410. The
  // result keeps the Unknown texts but takes the NotFound kind in place of the exchange's.
  if (error.transfer.outcome == HttpExchange::Outcome::Completed &&
      (error.code == 404 || error.code == 410)) {
    ShareError gone = unknown(error);
    gone.kind = ShareError::Kind::NotFound;
    return gone;
  }
  // The exchange got no response at all, so the user is told the network is unavailable, tagged
  // with the no-network error type.
  if (error.transfer.outcome == HttpExchange::Outcome::Failed) {
    ShareError offline;
    offline.kind = ShareError::Kind::ConnectionFailed;
    offline.title = texts("Network Unavailable");
    offline.message = texts(
        "There was a problem connecting to the Internet.  Your capture was "
        "not uploaded but is in your History.");
    offline.errorType = ShareError::kErrorTypeNoNetwork;
    return offline;
  }
  return unknown(error);
}

// A webBase W and videoId abc give W/watch?v=abc. With isEmbed they give the object markup whose
// movie parameter and embed source are both W/v/abc&hl=en&fs=1, since arg fills every %1.
QString generateClipboardContents(const QString &webBase, const QString &videoId, bool isEmbed) {
  if (!isEmbed) return QStringLiteral("%1/watch?v=%2").arg(webBase, videoId);
  const QString player = QStringLiteral("%1/v/%2&hl=en&fs=1").arg(webBase, videoId);
  return QStringLiteral(
             "<object width=\"640\" height=\"385\"><param name=\"movie\" value=\"%1\"></param>"
             "<param name=\"allowFullScreen\" value=\"true\"></param><embed src=\"%1\" "
             "type=\"application/x-shockwave-flash\" allowfullscreen=\"true\" width=\"640\" "
             "height=\"385\"></embed></object>")
      .arg(player);
}

}  // namespace vesk::YoutubeShareMessages
