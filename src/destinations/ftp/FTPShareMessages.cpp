#include "destinations/ftp/FTPShareMessages.h"

#include "core/Localization.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk::FTPShareMessages {

namespace {

QString text(const char *source) { return localizedString(source, "Vesk"); }

ShareError warning(const QString &reason, const QString &sentence) {
  const QString tail = text("Your capture was not shared but is in your History.");
  return ShareError::destination(reason, localizedString("Vesk Warning", "Notifications"),
                                 sentence.isEmpty() ? tail : sentence + u' ' + tail);
}

}  // namespace

std::optional<ShareError> errorForResult(CurlConnectionResult result, const QString &host,
                                         const QString &userName) {
  using enum CurlConnectionResult;
  switch (result) {
    case OK:
      return std::nullopt;
    case Cancelled:
      return ShareFailureMessageFactory::uploadCanceledMessage();
    case CouldNotConnect:
      return warning(QStringLiteral("couldNotConnect"),
                     text("There was a problem connecting to the host server. Make sure you are "
                          "connected to the Internet and the hostname is valid."));
    case LoginDenied:
      return warning(
          QStringLiteral("loginDenied"),
          text("Authentication failed for host \"%1\" and user name \"%2\"").arg(host, userName));
    case TimedOut:
      return warning(QStringLiteral("timedOut"),
                     text("The connection timed out while waiting for your request."));
    case HostKeyChanged:
      return warning(QStringLiteral("hostKeyChanged"),
                     text("The identity of server \"%1\" has changed since you trusted it. "
                          "Someone may be intercepting the connection, so Vesk did not log in. If "
                          "the server was reinstalled, remove its line from Vesk's known_hosts "
                          "file.")
                         .arg(host));
    case HostKeyNotTrusted:
      return warning(
          QStringLiteral("hostKeyNotTrusted"),
          text("The identity of server \"%1\" was not trusted, so Vesk did not log in.").arg(host));
    case LocalFileError:
      return warning(QStringLiteral("localFileError"), QString());
    case NotFound:
      return warning(QStringLiteral("notFound"), QString());
    case RemoteFileExists:
      return warning(QStringLiteral("remoteFileExists"), QString());
    case Failed:
      return warning(QStringLiteral("failed"), QString());
  }
  return warning(QStringLiteral("failed"), QString());
}

ShareError ftpDeleteFailedMessage(const QString &title) {
  return ShareError::destination(QStringLiteral("ftpDeleteFailed"), text("Delete did not work"),
                                 text("Failed to delete file: %1.").arg(title));
}

QString testMessageForResult(CurlConnectionResult result) {
  using enum CurlConnectionResult;
  switch (result) {
    case NotFound:
      return text("Directory does not exist.");
    case LoginDenied:
      return text("Please check your username and password.");
    case HostKeyChanged:
      return text("The server's identity has changed since you trusted it.");
    case HostKeyNotTrusted:
      return text("The server's identity was not trusted.");
    default:
      return text("Connection failed. Please verify settings.");
  }
}

}  // namespace vesk::FTPShareMessages
