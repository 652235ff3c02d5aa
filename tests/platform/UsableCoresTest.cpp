// The cores a thread may run on as taskset and cgroups leave them, which the encoders and worker
// pools size their threads by (not every core the machine has).
#include "platform/UsableCores.h"

#include <gtest/gtest.h>

#include <thread>

#include <sched.h>

namespace vesk {
namespace {

TEST(UsableCores, AreTheCoresTheAffinityAllows) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(usableCores(), unsigned(CPU_COUNT(&allowed)));
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  std::thread([first] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(usableCores(), 1u);
  }).join();
}

}  // namespace
}  // namespace vesk
