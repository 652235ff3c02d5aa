/*
 * Switches a socket between abortive and graceful close through SO_LINGER with a zero timeout.
 */
#include "net/SocketLinger.h"

#include <sys/socket.h>

namespace vesk {

bool setAbortiveClose(int socket, bool abortive) {
  const linger option{abortive ? 1 : 0, 0};
  return setsockopt(socket, SOL_SOCKET, SO_LINGER, &option, sizeof option) == 0;
}

}  // namespace vesk
