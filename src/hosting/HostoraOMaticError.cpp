/*
 * Builds the hosting facade's errors as the user sees them, with both texts looked up in the
 * "Hostora" localization table. ownWordsFor maps a fixed set of codes to their own title and
 * explanation and gives nothing for the rest. errorForErrorCode falls back to the general upload
 * error, and every other factory starts from one of these and changes one thing: it copies the
 * exchange's end, sets notAlive, or swaps in the log-in words. signInError and errorForErrorCode
 * share the same test of whether a code has words of its own, so both stay in step when a case is
 * added.
 */
#include "hosting/HostoraOMaticError.h"

#include "core/Localization.h"
#include "hosting/HostoraErrorCode.h"

namespace vesk {

namespace {
const char *const kTable = "Hostora";

// Both texts are English keys passed through localizedString; the code is kept exactly as given,
// whatever its value.
HostoraOMaticError make(int code, const char *title, const char *explanation) {
  return {code, localizedString(title, kTable), localizedString(explanation, kTable)};
}

// The words of the codes that have words of their own; nothing for the rest.
std::optional<HostoraOMaticError> ownWordsFor(int code) {
  using namespace HostoraErrorCode;
  // The empty result of the default case is what errorForErrorCode and signInError test to tell a
  // known code from an unknown one.
  switch (code) {
    case RESTError::kRequestFailed:
      return make(code, "Vesk is unable to connect to Hostora.",
                  "Verify you are connected to the Internet and try again.");
    case RESTError::kProxyAuthRequired:
      return make(code, "HTTP Proxy Requires Authentication.",
                  "Your capture cannot be shared until you log in to your HTTP proxy.");
    case kOldClient:
      return make(code, "Unable to communicate with Hostora.",
                  "This version of Vesk is unable to communicate with Hostora.");
    case kStorageLimitReached:
      return make(code, "Storage Limit Reached.",
                  "You have reached your storage limit on Hostora, try deleting some stuff to "
                  "free up space.");
    case kAccountExpired:
      return make(code, "Account Expired.", "Your Hostora account has expired.");
    case RESTError::kFileUnreadable:
      return make(code, "File cannot be opened.",
                  "Unable to share your capture.  Local file cannot be opened.");
    case kSignInRefused:
      return make(code, "Unable to sign in.", "Please verify email and password.");
    default:
      return std::nullopt;
  }
}

}  // namespace

HostoraOMaticError HostoraOMaticError::errorForErrorCode(int code) {
  if (std::optional<HostoraOMaticError> own = ownWordsFor(code)) return *own;
  return make(code, "Error", "An error occurred while uploading to Hostora.");
}

HostoraOMaticError HostoraOMaticError::signInError(HostoraOMaticError error) {
  // Only the two texts change. A code with no case of its own keeps its code and transfer but gets
  // loginFailed()'s title and explanation, while kStorageLimitReached keeps its own words
  // unchanged.
  if (ownWordsFor(error.code)) return error;
  const HostoraOMaticError words = loginFailed();
  error.localizedDescription = words.localizedDescription;
  error.localizedRecoverySuggestion = words.localizedRecoverySuggestion;
  return error;
}

HostoraOMaticError HostoraOMaticError::errorFor(const RESTError &error) {
  HostoraOMaticError shown = errorForErrorCode(error.code);
  shown.transfer = error.transfer;
  return shown;
}

HostoraOMaticError HostoraOMaticError::errorFromHostoraErrorDictionary(const RESTError &error) {
  // A null service message becomes an empty string, so the description is never null; the
  // explanation is empty and notAlive stays false.
  return {error.code, error.msg.isNull() ? QString(QLatin1String("")) : error.msg, {},
          error.transfer};
}

HostoraOMaticError HostoraOMaticError::tableErrorFor(const std::optional<RESTError> &error) {
  // With no error the result has code 0, the general words and a default transfer end.
  return error ? errorFor(*error) : errorForErrorCode(0);
}

HostoraOMaticError HostoraOMaticError::serviceNotAlive() {
  // It uses kRequestFailed's words, and notAlive makes unreachable() true even though the transfer
  // itself completed.
  HostoraOMaticError error = errorForErrorCode(RESTError::kRequestFailed);
  error.notAlive = true;
  return error;
}

HostoraOMaticError HostoraOMaticError::loginFailed() {
  return make(kLoginFailedCode, "Hostora log in failed",
              "Failed to log in to Hostora. Retry or return to button setup and try to log in "
              "again.");
}

}  // namespace vesk
