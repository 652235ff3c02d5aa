#pragma once

namespace vesk {

// The cores this process may run on (taskset, cgroups), not every core the machine has; at least
// one. Any thread.
unsigned usableCores();

}  // namespace vesk
