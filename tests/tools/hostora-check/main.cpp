// hostora-check: see HostoraCheck.h.

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "HostoraCheck.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QString problem;
  // The program name is dropped before parsing. A usage error prints the problem and usage on
  // stderr and exits with 2; otherwise run's 0 or 1 is the exit status.
  const auto arguments = vesk::HostoraCheck::parse(app.arguments().mid(1), problem);
  if (!arguments) {
    err << problem << '\n' << vesk::HostoraCheck::usage();
    return 2;
  }
  vesk::HostoraCheck check(out, err);
  return check.run(*arguments);
}
