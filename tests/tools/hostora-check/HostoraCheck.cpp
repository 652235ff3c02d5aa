/*
 * Implements the hosting-service check tool. parse turns command-line words into Arguments or a
 * problem message. run drives a HostoraProxy through account lookup, sign-in and one command,
 * writing result lines to the output stream and upload progress to the error stream. Sign-in
 * always comes before the command, so "signin" is just the case where no command branch matches
 * afterwards. Every failing call leaves run through one reporting lambda that prints an error line
 * and returns 1; success returns 0.
 */
#include "HostoraCheck.h"

#include <QFileInfo>
#include <QImageReader>

#include "hosting/HostoraOMatic.h"
#include "hosting/HostoraOMaticError.h"
#include "hosting/HostoraProxy.h"
#include "sharing/ProgressObserver.h"

namespace vesk {

namespace {

// Progress of the upload on stderr, one line per report.
class StderrProgress : public ProgressObserver {
 public:
  explicit StderrProgress(QTextStream &err) : mErr(err) {}
  // Writes the percent with one decimal and the byte counts, so 12.345, 1024 and 8192 give
  // "progress 12.3 1024/8192". It flushes so each report shows at once, and returns true on every
  // call.
  bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                      const QVariant &) override {
    mErr << QStringLiteral("progress %1 %2/%3\n").arg(percent, 0, 'f', 1).arg(bytesSent).arg(totalSize);
    mErr.flush();
    return true;
  }

 private:
  QTextStream &mErr;
};

}  // namespace

QString HostoraCheck::usage() {
  return QStringLiteral(
      "usage: hostora-check --api HOST:PORT/PATH/ --api-key K --secret S --user NAME "
      "--password PW [--cacert FILE] [--timeout SECONDS] COMMAND\n"
      "  COMMAND: signin | folders | upload FILE [--folder NAME] | delete MEDIASETID\n"
      "  --api may start with https:// (certificates are always verified; --cacert names the\n"
      "  authorities to trust instead of the system's).\n");
}

// Walks the words once, and an option's value is the word after it. A repeated option replaces the
// earlier value. Any word not starting with "--" is positional wherever it stands, so "upload
// --folder X a.png" gives command upload and operand a.png.
std::optional<HostoraCheck::Arguments> HostoraCheck::parse(const QStringList &arguments,
                                                           QString &problem) {
  Arguments parsed;
  QStringList positional;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments[i];
    // Takes the next word by advancing the loop's own index; when there is none it sets problem
    // and reports failure instead.
    const auto value = [&](QString &into) {
      if (i + 1 >= arguments.size()) {
        problem = QStringLiteral("%1 needs a value").arg(argument);
        return false;
      }
      into = arguments[++i];
      return true;
    };
    QString timeOut;
    bool ok = true;
    if (argument == QLatin1String("--api")) ok = value(parsed.api);
    else if (argument == QLatin1String("--api-key")) ok = value(parsed.apiKey);
    else if (argument == QLatin1String("--secret")) ok = value(parsed.secret);
    else if (argument == QLatin1String("--user")) ok = value(parsed.user);
    else if (argument == QLatin1String("--password")) ok = value(parsed.password);
    else if (argument == QLatin1String("--cacert")) ok = value(parsed.caFile);
    else if (argument == QLatin1String("--folder")) ok = value(parsed.folder);
    else if (argument == QLatin1String("--timeout")) {
      ok = value(timeOut);
      // A missing value leaves timeOut empty and ok false, so the check below is skipped and the
      // value lambda's message stands. A non-numeric or zero value converts to 0 and is rejected.
      parsed.timeOutSeconds = timeOut.toInt();
      if (ok && parsed.timeOutSeconds <= 0) {
        problem = QStringLiteral("--timeout needs a positive number of seconds");
        return std::nullopt;
      }
    } else if (argument.startsWith(QLatin1String("--"))) {
      problem = QStringLiteral("unknown option %1").arg(argument);
      return std::nullopt;
    } else {
      positional.append(argument);
    }
    if (!ok) return std::nullopt;
  }
  if (parsed.api.isEmpty() || parsed.apiKey.isEmpty() || parsed.secret.isEmpty() ||
      parsed.user.isEmpty() || parsed.password.isEmpty()) {
    problem = QStringLiteral("--api, --api-key, --secret, --user and --password are required");
    return std::nullopt;
  }
  // value() yields an empty string for a missing position, which then fails the known-command
  // test.
  parsed.command = positional.value(0);
  parsed.operand = positional.value(1);
  const bool needsOperand = parsed.command == QLatin1String("upload") ||
                            parsed.command == QLatin1String("delete");
  const bool known = needsOperand || parsed.command == QLatin1String("signin") ||
                     parsed.command == QLatin1String("folders");
  // Extra positional words are rejected: "upload a.png b.png" has three where upload allows two,
  // and "signin x" has two where one is allowed.
  if (!known || (needsOperand && parsed.operand.isEmpty()) ||
      positional.size() > (needsOperand ? 2 : 1)) {
    problem = QStringLiteral("unknown or incomplete command");
    return std::nullopt;
  }
  return parsed;
}

int HostoraCheck::run(const Arguments &arguments) {
  // Code 0 stands for a failure with no error attached. When the error has no message, the text
  // comes from the code's localized description.
  const auto fail = [this](const std::optional<RESTError> &error) {
    const int code = error ? error->code : 0;
    const QString message = error && !error->msg.isEmpty()
                                ? error->msg
                                : HostoraOMaticError::errorForErrorCode(code).localizedDescription;
    mOut << QStringLiteral("error %1 %2\n").arg(code).arg(message);
    mOut.flush();
    return 1;
  };

  HostoraProxyOptions options;
  options.restTimeOutSeconds = arguments.timeOutSeconds;
  const auto proxy =
      HostoraProxy::serverWithURL(arguments.api, arguments.apiKey, arguments.secret, options);
  proxy->setCACertificatesFile(arguments.caFile);
  const RESTCallOptions callOptions = RESTCallOptions::withTimeOut(arguments.timeOutSeconds);

  // Sign in by e-mail address or by user name, then learn the account's own name and id.
  const bool byEmail = arguments.user.contains(QLatin1Char('@'));
  // Any '@' in the user word selects the e-mail lookup.
  HostoraResult<QVariantMap> userInfo =
      byEmail ? proxy->getUserInfoFromEmail(arguments.user, callOptions)
              : proxy->getUserInfoFromName(arguments.user, callOptions);
  if (!userInfo) return fail(userInfo.error());
  const QString userName = userInfo->value(QStringLiteral("userName")).toString();
  const QString userId = userInfo->value(QStringLiteral("userId")).toString();
  // authenticateUser is given the name the server returned, not the word typed; a reply without
  // one counts as a server error.
  if (userName.isEmpty()) return fail(RESTError::serverRuntimeError());
  const HostoraResult<QString> authCode = proxy->authenticateUser(userName, arguments.password);
  if (!authCode) return fail(authCode.error());
  mOut << "authCode <redacted>\n";

  if (arguments.command == QLatin1String("folders")) {
    const HostoraResult<QVariantList> folders =
        proxy->getMediaGroupInfoListAscendingByTitleForUser(userId, callOptions);
    if (!folders) return fail(folders.error());
    for (const QVariant &folder : *folders) {
      const QVariantMap info = folder.toMap();
      mOut << QStringLiteral("folder %1 %2\n")
                  .arg(info.value(QStringLiteral("mediaGroupId")).toString(),
                       info.value(QStringLiteral("title")).toString());
    }
  } else if (arguments.command == QLatin1String("upload")) {
    // The lookup can succeed with no folder. An empty id then means creating a folder with the
    // --folder name, "Vesk" unless given.
    const auto found = proxy->findMediaGroupByUser(userName, arguments.folder, callOptions);
    if (!found) return fail(found.error());
    QString folderId = found->value_or(QString());
    if (folderId.isEmpty()) {
      const HostoraResult<QString> created = HostoraOMatic::createFolder(arguments.folder, *proxy);
      if (!created) return fail(created.error());
      folderId = *created;
    }
    mOut << QStringLiteral("folder %1 %2\n").arg(folderId, arguments.folder);
    mOut.flush();
    const QFileInfo file(arguments.operand);
    // An unreadable or non-image file gives an invalid size, which is passed on as an empty
    // QSizeF.
    const QSize pixels = QImageReader(arguments.operand).size();
    StderrProgress progress(mErr);
    // The title is the file name without its last extension, run through the filename correction.
    const HostoraUploadResult mediaSet = proxy->uploadFile(
        arguments.operand, HostoraOMatic::validateAndCorrectFilename(file.completeBaseName()),
        pixels.isValid() ? QSizeF(pixels) : QSizeF(), folderId, &progress, {}, {0, 100},
        callOptions);
    if (!mediaSet) return fail(mediaSet.error());
    mOut << QStringLiteral("mediaSetId %1\n").arg(*mediaSet);
    const auto link = proxy->getURLStringForMediaSet(*mediaSet, folderId);
    if (!link) return fail(link.error());
    // A missing link prints the key with an empty value rather than failing.
    mOut << QStringLiteral("link %1\n").arg(link->value_or(QString()));
    const auto embed = proxy->getEmbedCodeStringForMediaSet(*mediaSet, folderId, callOptions);
    if (!embed) return fail(embed.error());
    mOut << QStringLiteral("embed %1\n").arg(embed->value_or(QString()));
  } else if (arguments.command == QLatin1String("delete")) {
    const HostoraResult<void> deleted = proxy->deleteMediaSet(arguments.operand, callOptions);
    if (!deleted) return fail(deleted.error());
    mOut << QStringLiteral("deleted %1\n").arg(arguments.operand);
  }
  mOut.flush();
  return 0;
}

}  // namespace vesk
