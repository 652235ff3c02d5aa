#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Every fuzz target defines this libFuzzer entry point. Built with clang's -fsanitize=fuzzer it is
// driven by libFuzzer (scripts/fuzz); in the normal build ReplayMain.cpp feeds it the target's
// corpus, so ctest runs every saved case on every build.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// A broken invariant: reported and turned into a crash libFuzzer records (and ctest sees).
#define FUZZ_CHECK(condition)                                                                   \
  do {                                                                                          \
    if (!(condition)) {                                                                         \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);   \
      std::abort();                                                                             \
    }                                                                                           \
  } while (false)
