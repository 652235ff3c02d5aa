#pragma once

#include <functional>

namespace vesk::MainThread {

enum class Wait { No, Yes };

bool isMainThread();

// Runs `fn` on the GUI thread. Called on the GUI thread it runs at once (never deadlocks); from a
// worker with Wait::Yes it blocks until `fn` has returned. Needs a QCoreApplication.
void run(std::function<void()> fn, Wait wait = Wait::No);

// Returns once `done` answers true. On the GUI thread the wait keeps serving it, since the worker
// waited for may be handing something to it; elsewhere it only polls.
void waitServing(const std::function<bool()> &done);

}  // namespace vesk::MainThread
