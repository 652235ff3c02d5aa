/*
 * Counts the CPUs in this process's affinity mask, falling back to hardware_concurrency() and
 * never returning less than one.
 */
#include "platform/UsableCores.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace vesk {

unsigned usableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  unsigned cores = std::thread::hardware_concurrency();
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = unsigned(CPU_COUNT(&allowed));
  return std::max(cores, 1u);
}

}  // namespace vesk
