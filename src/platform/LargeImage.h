#pragma once

#include <QImage>
#include <QSize>

namespace vesk {

// Screen-sized images (a 4K display is 33 MB) allocated so that their memory is mapped ahead, a
// huge page at a time, in huge pages where the kernel offers them, instead of one page fault per
// 4 KiB on first touch; in a virtual machine those faults cost more than filling the pixels. The
// memory is unmapped when the last QImage copy is gone. A null image when the memory cannot be
// had. Made on any thread.
namespace LargeImage {

QImage create(QSize size, QImage::Format format);

}  // namespace LargeImage
}  // namespace vesk
