#pragma once

#include <functional>

namespace vesk::MainThread {

enum class Wait { No, Yes };

bool isMainThread();

// Runs `fn` on the GUI thread. Called on the GUI thread it runs at once (never deadlocks); from a
// worker with Wait::Yes it blocks until `fn` has returned. Needs a QCoreApplication.
void run(std::function<void()> fn, Wait wait = Wait::No);

}  // namespace vesk::MainThread
