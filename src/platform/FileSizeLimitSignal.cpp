/*
 * Installs a do-nothing SIGXFSZ handler once per process, so an over-limit write returns EFBIG.
 */
#include "platform/FileSizeLimitSignal.h"

#include <csignal>
#include <mutex>

namespace vesk::FileSizeLimitSignal {
namespace {

std::once_flag gInstalled;

// Does nothing: a caught signal lets the write return.
void onFileSizeLimit(int) {}

}  // namespace

void install() {
  std::call_once(gInstalled, [] {
    struct sigaction action {};
    action.sa_handler = onFileSizeLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
  });
}

}  // namespace vesk::FileSizeLimitSignal
