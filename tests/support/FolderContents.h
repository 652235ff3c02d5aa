#pragma once

#include <QByteArray>
#include <QString>

namespace vesk::test {

// The contents of every file below `folder`, hidden ones included, one after another: to look for
// what must never be written (a password, an auth code) anywhere a program under test wrote.
QByteArray everyFileIn(const QString &folder);

// The bytes of the file at `path`; empty when it cannot be read.
QByteArray fileContents(const QString &path);

}  // namespace vesk::test
