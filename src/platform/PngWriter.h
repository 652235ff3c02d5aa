#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>

namespace vesk {

// Encodes images as PNG quickly: the rows are cut into strips that are filtered and deflated on
// several threads at once, each strip ending on a full flush so that the pieces join into one
// zlib stream (as parallel compressors do); their Adler-32 sums are combined. The files are
// ordinary PNGs with an sRGB chunk: RGB when the image is opaque, RGBA (straight alpha) otherwise.
// The strips' output buffers are kept from one encode to the next (resident only as far as an
// output reached). Any thread; the calling thread waits for its helpers.
namespace PngWriter {

struct Options {
  int compressionLevel = 6;   // zlib's 1 (fastest) .. 9 (smallest)
  int threads = 0;            // 0: one per core the process may run on
};

std::expected<QByteArray, QString> encode(const QImage &image, const Options &options = {});

// Encodes and writes atomically (temporary file, then rename), so a crash or a full disk never
// leaves a partial PNG at `path`. `permissions` are POSIX mode bits.
std::expected<void, QString> writeFile(const QString &path, const QImage &image, unsigned permissions = 0600,
                                       const Options &options = {});

}  // namespace PngWriter
}  // namespace vesk
