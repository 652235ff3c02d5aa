/*
 * Turns CurlConnectionResult codes into what the user reads: share failures as ShareError
 * warnings, the setup pane's test line and the failed-delete notice. Every warning ends with the
 * sentence that the capture stays in History, and results that have no text of their own show only
 * that sentence.
 */
#include "destinations/ftp/FTPShareMessages.h"

#include "core/Localization.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk::FTPShareMessages {

namespace {

// An empty sentence gives only the History sentence; otherwise the two are joined by a space.
ShareError warning(const QString &reason, const QString &sentence) {
  const QString tail = veskText("Your capture was not shared but is in your History.");
  return ShareError::destination(reason, localizedString("Vesk Warning", "Notifications"),
                                 sentence.isEmpty() ? tail : sentence + u' ' + tail);
}

}  // namespace

std::optional<ShareError> errorForResult(CurlConnectionResult result, const QString &host,
                                         const QString &userName) {
  using enum CurlConnectionResult;
  switch (result) {
    case OK:
      // No error: callers check for a value before using it.
      return std::nullopt;
    case Cancelled:
      return ShareFailureMessageFactory::uploadCanceledMessage();
    case CouldNotConnect:
      return warning(
          QStringLiteral("couldNotConnect"),
          veskText("There was a problem connecting to the host server. Make sure you are "
                   "connected to the Internet and the hostname is valid."));
    case LoginDenied:
      return warning(QStringLiteral("loginDenied"),
                     veskText("Authentication failed for host \"%1\" and user name \"%2\"")
                         .arg(host, userName));
    case TimedOut:
      return warning(QStringLiteral("timedOut"),
                     veskText("The connection timed out while waiting for your request."));
    case HostKeyChanged:
      return warning(
          QStringLiteral("hostKeyChanged"),
          veskText("The identity of server \"%1\" has changed since you trusted it. "
                   "Someone may be intercepting the connection, so Vesk did not log in. If "
                   "the server was reinstalled, remove its line from Vesk's known_hosts "
                   "file.")
              .arg(host));
    case HostKeyNotTrusted:
      return warning(
          QStringLiteral("hostKeyNotTrusted"),
          veskText("The identity of server \"%1\" was not trusted, so Vesk did not log in.")
              .arg(host));
    // These four results show only the History sentence.
    case LocalFileError:
      return warning(QStringLiteral("localFileError"), QString());
    case NotFound:
      return warning(QStringLiteral("notFound"), QString());
    case RemoteFileExists:
      return warning(QStringLiteral("remoteFileExists"), QString());
    case Failed:
      return warning(QStringLiteral("failed"), QString());
  }
  // Reached only for a value outside the enumerators, which gets the same message as Failed.
  return warning(QStringLiteral("failed"), QString());
}

ShareError ftpDeleteFailedMessage(const QString &title) {
  // Callers pass a capture title or, from removeRemoteCopy, a remote file name; either goes into
  // the sentence as it is.
  return ShareError::destination(QStringLiteral("ftpDeleteFailed"), veskText("Delete did not work"),
                                 veskText("Failed to delete file: %1.").arg(title));
}

QString testMessageForResult(CurlConnectionResult result) {
  using enum CurlConnectionResult;
  switch (result) {
    case NotFound:
      return veskText("Directory does not exist.");
    case LoginDenied:
      return veskText("Please check your username and password.");
    case HostKeyChanged:
      return veskText("The server's identity has changed since you trusted it.");
    case HostKeyNotTrusted:
      return veskText("The server's identity was not trusted.");
    // Every other result, including timeouts and connection failures, gets the general advice to
    // check the settings.
    default:
      return veskText("Connection failed. Please verify settings.");
  }
}

}  // namespace vesk::FTPShareMessages
