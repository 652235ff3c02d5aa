// Reading gzip files whole: good, multi-member, cut off, damaged, not gzip, missing.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <zlib.h>

#include "platform/GZData.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

using Kind = GZData::GzipError::Kind;

// windowBits of 15 + 16 makes zlib write a gzip header and trailer instead of zlib framing. The
// buffer is deflateBound plus spare room, so a single Z_FINISH call ends the stream; it is then
// cut to total_out.
QByteArray gzip(const QByteArray &data) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64, Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(qsizetype(stream.total_out));
  deflateEnd(&stream);
  return out;
}

class GZDataTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Text that compresses, followed by noise that does not: a stream of several deflate blocks.
  QByteArray original = [] {
    QByteArray data = QByteArray("Vesk captures the screen. ").repeated(20000);
    // The random bytes differ on each run, which is why the tests compare against original and
    // never against fixed bytes.
    for (int i = 0; i < 300000; ++i) data.append(char(QRandomGenerator::global()->bounded(256)));
    return data;
  }();

  // Writes the bytes to a file in the temporary folder and returns its path, whose name the error
  // messages must contain.
  QString write(const QString &name, const QByteArray &bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
};

TEST_F(GZDataTest, ReadsEveryByteOfOneOrMoreMembers) {
  auto read = GZData::dataWithContentsOfGzipFile(write("one.gz", gzip(original)));
  ASSERT_TRUE(read) << qPrintable(read.error().message);
  EXPECT_EQ(*read, original);

  // Two concatenated members must read as both contents joined, not only the first one.
  auto twice = GZData::dataWithContentsOfGzipFile(write("two.gz", gzip("first ") + gzip("second")));
  ASSERT_TRUE(twice);
  EXPECT_EQ(*twice, "first second");

  // An empty member is a valid stream and gives empty data, unlike the zero-byte file below, which
  // is not gzip.
  auto empty = GZData::dataWithContentsOfGzipFile(write("empty.gz", gzip({})));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isEmpty());
}

TEST_F(GZDataTest, DamagedOrCutOffStreamsAreErrorsNotShortData) {
  const QByteArray good = gzip(original);
  struct Case {
    const char *name;
    QByteArray bytes;
    Kind kind;
  };
  QByteArray flipped = good;
  // XOR with 0x55 in the middle changes a compressed byte, so the deflate data no longer decodes
  // correctly.
  flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
  QByteArray badCheck = good;
  badCheck[good.size() - 6] = char(badCheck[good.size() - 6] ^ 0xff);  // the CRC-32 of the trailer
  const Case cases[] = {
      {"truncated.gz", good.left(good.size() / 2), Kind::Truncated},
      {"no-trailer.gz", good.left(good.size() - 8), Kind::Truncated},
      {"flipped.gz", flipped, Kind::Corrupt},
      {"check.gz", badCheck, Kind::Corrupt},
      {"plain.txt", "not compressed at all", Kind::NotGzip},
      {"zero.gz", {}, Kind::NotGzip},
  };
  // Every error message must name the file, so a report points at the file that failed.
  test::forEachRow(cases, [&](const Case &c) {
    auto read = GZData::dataWithContentsOfGzipFile(write(c.name, c.bytes));
    // The streamed message is only evaluated when the assertion fails, which is when read holds
    // data, so read-> is reached only with a value present.
    ASSERT_FALSE(read) << "read " << read->size() << " bytes";
    // The kinds are compared as ints, so gtest can print them.
    EXPECT_EQ(int(read.error().kind), int(c.kind)) << qPrintable(read.error().message);
    EXPECT_TRUE(read.error().message.contains(c.name)) << qPrintable(read.error().message);
  });
}

TEST_F(GZDataTest, AMissingFileIsUnreadable) {
  auto read = GZData::dataWithContentsOfGzipFile(dir.filePath("nothing.gz"));
  ASSERT_FALSE(read);
  // A missing file fails at opening, so its kind is Unreadable rather than NotGzip.
  EXPECT_EQ(read.error().kind, Kind::Unreadable);
}

}  // namespace
}  // namespace vesk
