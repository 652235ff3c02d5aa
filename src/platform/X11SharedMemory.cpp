/*
 * Creates a System V segment, maps it into this process and attaches it to the X server, undoing
 * only the steps that succeeded when a later one fails. The destructor detaches from the server
 * only while mAttachedToServer is set, unmaps only while shmaddr is non-null, and removes the id
 * only while shmid is still non-negative. isNativeRgb32 checks an image's channel masks and byte
 * order against the host's.
 */
#include "platform/X11SharedMemory.h"

#include "platform/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <bit>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace vesk {

// Deriving from XShmSegmentInfo lets the header forward-declare Info, while obdata() hands out the
// base-class address.
struct X11SharedMemory::Info : XShmSegmentInfo {};

X11SharedMemory::X11SharedMemory(Display *display, std::size_t bytes)
    : mDisplay(display), mInfo(std::make_unique<Info>()), mBytes(bytes) {
  // -1 and null mean nothing to undo, so a half-built segment dropped early by attach() is
  // released piece by piece by the destructor.
  mInfo->shmid = -1;
  mInfo->shmaddr = nullptr;
}

std::unique_ptr<X11SharedMemory> X11SharedMemory::attach(Display *display, std::size_t bytes) {
  if (display == nullptr || bytes == 0 || !XShmQueryExtension(display)) return nullptr;
  std::unique_ptr<X11SharedMemory> segment(new X11SharedMemory(display, bytes));
  XShmSegmentInfo &info = *segment->mInfo;
  info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (info.shmid < 0) return nullptr;
  info.shmaddr = static_cast<char *>(shmat(info.shmid, nullptr, 0));
  // shmat reports failure as (void *)-1, not null; resetting to null keeps the destructor from
  // passing that value to shmdt.
  if (info.shmaddr == reinterpret_cast<char *>(-1)) {
    info.shmaddr = nullptr;
    return nullptr;
  }
  info.readOnly = False;
  X11ErrorTrap trap(display);
  const Bool attached = XShmAttach(display, &info);
  if (!attached || trap.check()) return nullptr;  // a remote server cannot reach our memory
  segment->mAttachedToServer = true;
  shmctl(info.shmid, IPC_RMID, nullptr);
  // -1 after IPC_RMID keeps the destructor from removing the id a second time.
  info.shmid = -1;
  return segment;
}

X11SharedMemory::~X11SharedMemory() {
  if (mAttachedToServer) {
    X11ErrorTrap trap(mDisplay);
    XShmDetach(mDisplay, mInfo.get());
    trap.check();
  }
  if (mInfo->shmaddr != nullptr) shmdt(mInfo->shmaddr);
  if (mInfo->shmid >= 0) shmctl(mInfo->shmid, IPC_RMID, nullptr);
}

char *X11SharedMemory::data() const { return mInfo->shmaddr; }

char *X11SharedMemory::obdata() const {
  return reinterpret_cast<char *>(static_cast<XShmSegmentInfo *>(mInfo.get()));
}

bool isNativeRgb32(const XImage &image) {
  // The memory is read directly by both sides, so the image's byte order must match the host's:
  // LSBFirst passes on a little-endian host, MSBFirst on a big-endian one.
  return image.bits_per_pixel == 32 && image.red_mask == 0xff0000 && image.green_mask == 0xff00 &&
         image.blue_mask == 0xff &&
         (image.byte_order == LSBFirst) == (std::endian::native == std::endian::little);
}

}  // namespace vesk
