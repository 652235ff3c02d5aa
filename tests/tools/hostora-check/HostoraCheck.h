#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace vesk {

// hostora-check: runs the hosting client against any endpoint of the hosting service, so the
// project's fake and any other implementation of the service can be checked with it.
//
//   hostora-check --api HOST:PORT/PATH/ --api-key K --secret S --user NAME --password PW
//                 [--cacert FILE] [--timeout SECONDS] COMMAND
//   COMMAND: signin | folders | upload FILE [--folder NAME] | delete MEDIASETID
//
// Prints one "key value" line per result on `out` (the auth code redacted); progress goes to `err`.
// On failure prints "error CODE MESSAGE" and returns 1; a usage error returns 2.
class HostoraCheck {
 public:
  struct Arguments {
    QString api;
    QString apiKey;
    QString secret;
    QString user;
    QString password;
    QString caFile;
    int timeOutSeconds = 30;
    QString command;
    QString operand;  // the file to upload or the media set to delete
    QString folder = QStringLiteral("Vesk");
  };

  // Nothing (and `problem` set) when the arguments are incomplete or unknown.
  static std::optional<Arguments> parse(const QStringList &arguments, QString &problem);
  static QString usage();

  HostoraCheck(QTextStream &out, QTextStream &err) : mOut(out), mErr(err) {}
  int run(const Arguments &arguments);

 private:
  QTextStream &mOut;
  QTextStream &mErr;
};

}  // namespace vesk
