/*
 * Decides whether a host is reachable in two steps. It first resolves the name with glibc's
 * asynchronous getaddrinfo_a and waits only up to the configured time limit. It then asks the
 * kernel for a route to each resolved address with a UDP connect. A lookup that times out and
 * cannot be cancelled still belongs to glibc, so it goes on a mutex-guarded global list. Finished
 * lookups on that list are freed when a later timed-out lookup is parked.
 */
#include "sharing/SystemReachabilityChecker.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>

#include "log/HVLog.h"

namespace vesk {

namespace {

// One asynchronous lookup. glibc owns it until it has finished, so a lookup that outlives its
// caller's time limit and cannot be cancelled is parked and freed once it is done.
struct Lookup {
  // The request's ar_name points into this buffer, so it must live exactly as long as the request
  // does.
  QByteArray name;
  addrinfo hints{};
  gaicb request{};
  ~Lookup() {
    if (request.ar_result) freeaddrinfo(request.ar_result);
  }
};

std::mutex gParkedMutex;
std::list<std::unique_ptr<Lookup>> gParked;

void park(std::unique_ptr<Lookup> lookup) {
  std::lock_guard lock(gParkedMutex);
  // Pruning happens only here, so finished parked lookups are released only when another lookup is
  // parked.
  gParked.remove_if(
      [](const auto &parked) { return gai_error(&parked->request) != EAI_INPROGRESS; });
  gParked.push_back(std::move(lookup));
}

bool hasRoute(const addrinfo *address) {
  const int fd = ::socket(address->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Connecting a UDP socket sends no packet; it succeeds only when the kernel has a route to the
  // address.
  const bool routed = ::connect(fd, address->ai_addr, address->ai_addrlen) == 0;
  ::close(fd);
  return routed;
}

}  // namespace

bool SystemReachabilityChecker::isReachable(const QString &hostName) {
  if (hostName.isEmpty()) return false;
  auto lookup = std::make_unique<Lookup>();
  lookup->name = hostName.toUtf8();
  lookup->hints.ai_socktype = SOCK_DGRAM;
  lookup->request.ar_name = lookup->name.constData();
  // The hints ask only for datagram results, matching the UDP socket that hasRoute opens.
  lookup->request.ar_service = "80";
  lookup->request.ar_request = &lookup->hints;
  gaicb *list[] = {&lookup->request};
  if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) return false;

  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(mLookupTimeout);
  // Splits the millisecond limit into seconds and nanoseconds: 4500 ms gives 4 s and 500 *
  // 1,000,000 ns.
  timespec timeout{static_cast<time_t>(seconds.count()),
                   static_cast<long>((mLookupTimeout - seconds).count() * 1000000)};
  const gaicb *waitList[] = {&lookup->request};
  while (gai_error(&lookup->request) == EAI_INPROGRESS) {
    const int status = gai_suspend(waitList, 1, &timeout);
    // EAI_AGAIN means the time ran out and EAI_INTR means a signal woke the wait; any other status
    // loops back to check the request again.
    if (status == EAI_AGAIN) break;  // time limit reached
    if (status == EAI_INTR) continue;
  }
  if (gai_error(&lookup->request) == EAI_INPROGRESS) {
    HVLogWithPrefix(LogCategory::Sharing, "Reachability: name lookup of %s timed out",
                    lookup->name.constData());
    // Only EAI_CANCELED lets the lookup be destroyed here. Otherwise glibc may still write into
    // the request, so ownership moves to the parked list.
    if (gai_cancel(&lookup->request) != EAI_CANCELED) park(std::move(lookup));
    return false;
  }
  // A finished lookup with a non-zero status means the name did not resolve.
  if (gai_error(&lookup->request) != 0) return false;
  for (const addrinfo *address = lookup->request.ar_result; address; address = address->ai_next)
    if (hasRoute(address)) return true;
  return false;
}

}  // namespace vesk
