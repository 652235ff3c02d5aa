#pragma once

namespace vesk {

// How `socket` closes: abortively (SO_LINGER with a zero time), discarding what still waits in its
// send buffer, so nothing of a given-up transfer leaves after the close or after the process was
// killed; or gracefully, sending the rest first. False when the kernel refused. Any thread.
bool setAbortiveClose(int socket, bool abortive);

}  // namespace vesk
