#pragma once

#include <functional>
#include <stop_token>

namespace vesk::MainThread {

enum class Wait { No, Yes };

bool isMainThread();

// Runs `fn` on the GUI thread. Called on the GUI thread it runs at once (never deadlocks); from a
// worker with Wait::Yes it blocks until `fn` has returned. Needs a QCoreApplication.
void run(std::function<void()> fn, Wait wait = Wait::No);

// Runs `fn` on the GUI thread and waits for it as run(fn, Wait::Yes) does, unless `stop` is
// requested before the GUI thread has begun it: then `fn` never runs and the call returns false at
// once (also when Qt drops it unrun). A worker hands its steps over through this when the GUI
// thread may stop it and join it, as a program's ending does: that join never waits on a step the
// GUI thread, joining, cannot run. A step already running is waited for. True when `fn` ran.
bool runUnlessStopped(std::function<void()> fn, std::stop_token stop);

// The program's ending has begun: its event loop has ended, and what is left only winds down
// (the GUI thread may still serve workers while it joins them). Once begun, no step that asks the
// user (askUser) runs, and every such step a worker waits for is dropped at once. GUI thread; it
// lasts for the rest of the process.
void beginEnding();
bool endingHasBegun();

// Runs `fn`, a step that asks the user (it shows a window and runs a loop of its own until the
// user answers), on the GUI thread and waits for it as runUnlessStopped(fn, stop) does, unless
// the program's ending has begun before the GUI thread begins it: nobody is left to answer, and a
// GUI thread that runs it while it joins the asking worker would wait for ever. On the GUI thread
// it runs at once unless the ending has begun (or `stop` is requested). False when `fn` did not
// run: the caller takes it as the user's cancel.
bool askUser(std::function<void()> fn, std::stop_token stop = {});

// Returns once `done` answers true. On the GUI thread the wait keeps serving it, since the worker
// waited for may be handing something to it; elsewhere it only polls.
void waitServing(const std::function<bool()> &done);

}  // namespace vesk::MainThread
