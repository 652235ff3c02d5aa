#pragma once

#include <QStringList>

namespace vesk::test {

// Sanitizer reports of the programs a test starts (the built program, the editor host, a tool, a
// child test run). Such a program's stderr may be read by the test, merged, or lost when it is
// stopped, and its exit code is often not checked (a program stopped by SIGTERM); so every child
// writes its reports to a file in a folder of this test process instead, and a test during which
// one was written fails with it (see TestMain.cpp). In a build without sanitizers the folder stays
// empty.

// Points the sanitizer options that children inherit at the report folder. Call once, first thing
// in main: this process's own reports still go to its stderr.
void sendChildSanitizerReportsToFolder();

// The reports written since the last call, each file's text; the files are removed.
QStringList takeChildSanitizerReports();

}  // namespace vesk::test
