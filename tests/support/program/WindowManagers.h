#pragma once

// The window managers a program test can run under (VeskDriver::startWindowManager): each differs
// in how it places a window that asks for a place, frames it, stacks it and lists it in a taskbar.
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>

namespace vesk::test {

enum class WindowManager { Openbox, Fluxbox, Xfwm4 };

// Every one of them, for tests that run under each (INSTANTIATE_TEST_SUITE_P(..., ValuesIn(...))).
inline constexpr WindowManager kWindowManagers[] = {WindowManager::Openbox, WindowManager::Fluxbox,
                                                    WindowManager::Xfwm4};

// "Openbox", "Fluxbox", "Xfwm4": for test names and screenshot files.
std::string windowManagerName(WindowManager manager);
// How GoogleTest prints a test's parameter.
inline void PrintTo(WindowManager manager, std::ostream *out) {
  *out << windowManagerName(manager);
}

// How a manager is started on the test's X server.
struct WindowManagerStart {
  QString program;
  QStringList arguments;
};

// Writes the manager's settings below `home` where it needs any (no setting of the machine's user
// is read) and says how to start it.
WindowManagerStart windowManagerStart(WindowManager manager, const QString &home);

}  // namespace vesk::test
