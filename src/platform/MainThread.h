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

// Returns once `done` answers true. On the GUI thread the wait keeps serving it, since the worker
// waited for may be handing something to it; elsewhere it only polls.
void waitServing(const std::function<bool()> &done);

}  // namespace vesk::MainThread
