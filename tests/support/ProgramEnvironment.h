#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace vesk::test {

// The environment a program under test runs in: its home and every XDG folder inside `home`, so
// that it never reads or writes the real user's files, on the X server of the test with its
// accessibility bridge on (tests find controls by their accessible names).
QProcessEnvironment programEnvironment(const QTemporaryDir &home);

}  // namespace vesk::test
