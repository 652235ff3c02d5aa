#pragma once

#include "platform/X11Access.h"

#include <QByteArray>
#include <QSize>
#include <QString>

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
// the memory is the segment. That is how Qt 6.4 sizes a store (the segment made anew unless the old
// one fits); should a later Qt make it otherwise, the memory is shared yet no new id is its segment
// (Error::Kind::NotFound), which the caller reports as a broken rule.
//
// Made, and told madeSegment(), on the GUI thread, around the sizing of the backing store;
// pageIn() on any thread.
class X11SegmentPageIn {
 public:
  struct Error {
    enum class Kind {
      Unavailable,  // off X11, no shared memory on the server, another pixel size, refused
      NotShared,    // the memory is the program's own: Qt draws without shared memory here
      NotFound,     // the memory is shared with the server, yet none of the new ids is its segment
    };
    Kind kind;
    QString text;
  };

  X11SegmentPageIn();
  void madeSegment();

  // `pixels`: the segment's memory in this process (32-bit pixels, `size` of them, `bytesPerLine`
  // apart), which must stay mapped and the same size meanwhile; its second pixel is left changed.
  // Stops between strips when `stop` is asked. On an error the server maps the pages at the
  // window's first paint, as it would without this.
  std::expected<void, Error> pageIn(unsigned char *pixels, QSize size, std::size_t bytesPerLine,
                                    std::stop_token stop) const;

 private:
  xcb_connection_t *mQtConnection = nullptr;
  QByteArray mDisplayName;
  unsigned long mFirstId = 0;
  bool mIdsMoved = false;   // the counter moved to another range meanwhile: the ids are unknown
  std::vector<unsigned long> mNewIds;
};

}  // namespace vesk
