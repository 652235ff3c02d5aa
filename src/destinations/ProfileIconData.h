#pragma once

#include <QByteArray>
#include <QImage>

// The account pictures that destination profiles keep in their files (Twitter, Facebook). Any
// thread.
namespace vesk::ProfileIconData {

// The picture as TIFF data (PNG where no TIFF writer is installed); empty for a null image.
QByteArray imageData(const QImage &image);
// The picture of stored data at `size` x `size`; null when the data holds no image.
QImage image(const QByteArray &data, int size);

}  // namespace vesk::ProfileIconData
