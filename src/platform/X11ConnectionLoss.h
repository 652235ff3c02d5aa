#pragma once

#include "platform/X11Access.h"

#include <functional>

namespace vesk {

// One orderly end of the program when its X server goes away (a logout, a server that crashed or
// was killed), whichever thread meets the broken connection first.
//
// Left alone, Xlib ends the process with exit() inside whichever call meets the loss, on whatever
// thread made it, and Qt calls exit() on the GUI thread when its own connection breaks: with a
// recording running, two threads ran exit() at once and the process crashed in its exit handlers,
// the movie unfinished. Installed, the loss goes one way:
//  - a call on one of our connections (every one X11Access opens, and Qt's) that meets the loss
//    returns a failure instead of ending the process, and the GUI thread is asked to end the
//    program; a worker's grab then fails like any refused grab, and the worker can be joined;
//  - Qt's own discovery of the loss on the GUI thread ends the program at that point, before Qt's
//    exit() runs;
//  - the end runs once, on the GUI thread: the log says why, the program's finishing step runs
//    (a recording finished as far as it goes, the settings written), queued flushes reach the
//    disk, and the process ends with kExitStatus without running static destructors under
//    workers that may still be at work.
// A worker that meets the loss on a connection of another library waits there for that end, as
// Xlib would otherwise end the process from that worker.
namespace X11ConnectionLoss {

// The exit status of a program ended by the loss of its display (Qt's and Xlib's own).
inline constexpr int kExitStatus = 1;

// Installs the Xlib I/O error handler, the watch on Qt's connection and a SIGPIPE handler (a
// write to a server that has gone fails instead of ending the process). GUI thread, once the
// QGuiApplication exists (Qt installs its own handler when it connects). Idempotent.
void install();

// What the program finishes before it ends for the loss (GUI thread, must not wait for the event
// loop); replaced by each call, removed with an empty function.
void setFinishing(std::function<void()> finishing);

// Calls on `display` that meet the loss return a failure instead of ending the process.
// X11Access sets it on every connection it opens; forget() before the display is closed.
void watch(Display *display);
void forget(Display *display);

// True once a connection has met the loss.
bool happened();

}  // namespace X11ConnectionLoss
}  // namespace vesk
