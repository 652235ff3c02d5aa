#pragma once

#include "platform/X11Access.h"

#include <QByteArray>
#include <QSize>

#include <cstddef>
#include <expected>
#include <stop_token>
#include <vector>

namespace vesk {

// Has the X server read every page of a shared-memory segment Qt attached (a window's backing
// store), over a connection of its own, before the server's first real read of it: the server maps
// a page of a segment at its first read, which in a virtual machine costs several times the copy,
// and a window's first paint of 33 MB (4K) then held the server, and every client waiting on it,
// for some 60 ms in one request. Read here in strips of a few milliseconds each, with a round trip
// after each, the server answers other clients between them.
//
// Qt keeps the segment's id to itself. Ids come from one counter per connection, so the segment's
// is among those Qt's xcb connection handed out between this object's making and madeSegment(),
// with the pixmap Qt makes beside it; the one through which the server reads back a mark written into
// the memory is the segment.
//
// Made, and told madeSegment(), on the GUI thread, around the sizing of the backing store;
// pageIn() on any thread.
class X11SegmentPageIn {
 public:
  X11SegmentPageIn();
  void madeSegment();

  // `pixels`: the segment's memory in this process (32-bit pixels, `size` of them, `bytesPerLine`
  // apart), which must stay mapped and the same size meanwhile; its second pixel is left changed.
  // Stops between strips when `stop` is asked. An error off X11, when none of the new ids is the
  // segment or the server refuses: the server then maps the pages at the window's first paint.
  std::expected<void, QString> pageIn(unsigned char *pixels, QSize size, std::size_t bytesPerLine,
                                      std::stop_token stop) const;

 private:
  xcb_connection_t *mQtConnection = nullptr;
  QByteArray mDisplayName;
  unsigned long mFirstId = 0;
  std::vector<unsigned long> mNewIds;
};

}  // namespace vesk
