/*
 * Extracts a gzip-compressed tar package into a destination folder, keeping only entries under one
 * top folder. unpack reads 512-byte headers through zlib, checks each checksum, and keeps GNU long
 * names and pax paths for the entry that follows them. Each name goes through relativeEntryName,
 * which strips the top folder and refuses anything that could leave it. Folders are created
 * without following links and regular files are written with O_EXCL; links or special files end
 * the unpack. Limits caps the entry count and total size, and one syncfs flushes everything at the
 * end.
 */
#include "shell/update/PackageUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/FileUtilities.h"
#include "shell/update/UpdateError.h"

#include <QDir>
#include <QFile>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace vesk::PackageUnpacker {

namespace {

// The tar block size: headers and every data area take whole blocks.
constexpr int kBlock = 512;
constexpr qint64 kMaxLongName = 4096;
// An entry's pax records: a path, times, owners; a few lines in practice.
constexpr qint64 kMaxPaxRecords = 64 * 1024;

struct GzClose {
  void operator()(gzFile_s *file) const { gzclose(file); }
};
using GzFile = std::unique_ptr<gzFile_s, GzClose>;

using Block = std::array<char, kBlock>;

std::unexpected<UpdateError> damaged(const QString &text) {
  return std::unexpected(UpdateError{UpdateError::Kind::BadPackage, text});
}
std::unexpected<UpdateError> tooLarge(const QString &text) {
  return std::unexpected(UpdateError{UpdateError::Kind::TooLarge, text});
}
std::unexpected<UpdateError> fileSystem(const QString &text) {
  return std::unexpected(UpdateError{UpdateError::Kind::FileSystem, text});
}

// Reads exactly `size` bytes; false at a short read or a damaged stream.
bool readExactly(gzFile file, char *data, qint64 size) {
  while (size > 0) {
    // gzread takes an unsigned count and returns an int, so reads go in chunks of at most 1 MiB.
    const int chunk = static_cast<int>(std::min<qint64>(size, 1 << 20));
    const int n = gzread(file, data, static_cast<unsigned>(chunk));
    // 0 is the end of the stream and a negative value a zlib error; both mean the archive ended
    // early or is damaged.
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// Parses a tar number field made of leading spaces, octal digits, then only spaces or NULs. For
// "0000644\0" the value is 420.
std::expected<qint64, UpdateError> octal(const char *field, int width) {
  qint64 value = 0;
  int i = 0;
  while (i < width && field[i] == ' ') ++i;
  bool any = false;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
    // Checked before multiplying, so value * 8 + 7 stays far below the qint64 limit.
    if (value > (qint64(1) << 52)) return damaged(QStringLiteral("a header number is too large"));
    value = value * 8 + (field[i] - '0');
    any = true;
  }
  for (; i < width; ++i) {
    if (field[i] != ' ' && field[i] != '\0')
      return damaged(QStringLiteral("a header number is malformed"));
  }
  // An all-blank field is refused rather than read as zero.
  if (!any) return damaged(QStringLiteral("a header number is missing"));
  return value;
}

QByteArray fieldText(const char *field, int width) {
  return QByteArray(field, static_cast<int>(strnlen(field, width)));
}

bool checksumMatches(const Block &header) {
  // The checksum field sits at offset 148 and is 8 bytes wide.
  const auto stored = octal(header.data() + 148, 8);
  if (!stored) return false;
  qint64 sum = 0;
  for (int i = 0; i < kBlock; ++i) {
    // The checksum sums all 512 bytes as unsigned values, with its own 8 bytes counted as spaces.
    sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
  }
  return sum == *stored;
}

bool isZero(const Block &block) {
  return std::all_of(block.begin(), block.end(), [](char c) { return c == 0; });
}

// Rounds up to whole blocks: 0 stays 0, 1 and 512 both give 512, and 513 gives 1024.
qint64 padded(qint64 size) { return (size + kBlock - 1) / kBlock * kBlock; }

bool skip(gzFile file, qint64 size) {
  Block scratch;
  while (size > 0) {
    const qint64 chunk = std::min<qint64>(size, kBlock);
    if (!readExactly(file, scratch.data(), chunk)) return false;
    size -= chunk;
  }
  return true;
}

std::expected<void, UpdateError> makeFolder(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  // Mode 0755, narrowed by the process umask.
  if (::mkdir(name.constData(), 0755) == 0) return {};
  struct stat info {};
  // An existing folder is fine; a link or file in its place is not followed.
  if (errno == EEXIST && ::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
  return fileSystem(
      QStringLiteral("cannot create the folder %1: %2").arg(path, qt_error_string(errno)));
}

// Creates every folder of `relative` (a file's parent path) below `root`.
std::expected<void, UpdateError> makeParents(const QString &root, const QString &relative) {
  const QStringList parts = relative.split(QLatin1Char('/'));
  QString path = root;
  // The last part is the file's own name and is not created; for "bin/tool" only "<root>/bin" is
  // made.
  for (int i = 0; i + 1 < parts.size(); ++i) {
    path += QLatin1Char('/') + parts[i];
    if (auto made = makeFolder(path); !made) return made;
  }
  return {};
}

std::expected<void, UpdateError> writeFile(gzFile file, const QString &path, qint64 size,
                                           qint64 mode) {
  // Any execute bit in the header gives 0755, otherwise 0644; other bits such as setuid are
  // dropped.
  const int permissions = (mode & 0111) ? 0755 : 0644;
  // O_EXCL makes a second entry with the same name, or anything already at the path, fail instead
  // of being overwritten, and O_NOFOLLOW refuses a link there.
  const FileDescriptor out(::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  permissions));
  if (out.get() < 0) {
    return fileSystem(QStringLiteral("cannot create %1: %2").arg(path, qt_error_string(errno)));
  }
  std::vector<char> buffer(1 << 16);
  qint64 left = size;
  while (left > 0) {
    const qint64 chunk = std::min<qint64>(left, static_cast<qint64>(buffer.size()));
    if (!readExactly(file, buffer.data(), chunk))
      return damaged(QStringLiteral("the package is cut off"));
    if (!FileUtilities::writeAll(out.get(), QByteArrayView(buffer.data(), chunk))) {
      return fileSystem(QStringLiteral("cannot write %1: %2").arg(path, qt_error_string(errno)));
    }
    left -= chunk;
  }
  // Skips the padding up to the next block, for example 412 bytes after a 100-byte file.
  if (!skip(file, padded(size) - size)) return damaged(QStringLiteral("the package is cut off"));
  return {};
}

// The "path" of an entry's pax records ("<length> <key>=<value>\n", the length counting the whole
// record); none when they name no path. Other keys (times, owners, "linkpath" of the links that are
// refused anyway) change nothing we unpack. A later record of a key replaces an earlier one, and an
// empty value drops it, as POSIX has it.
std::expected<std::optional<QByteArray>, UpdateError> paxPath(const QByteArray &records) {
  std::optional<QByteArray> path;
  qsizetype at = 0;
  // A NUL ends the records early.
  while (at < records.size() && records[at] != '\0') {
    const qsizetype space = records.indexOf(' ', at);
    // The length may have at most 8 decimal digits, so it converts without overflow; the next
    // check bounds it by what is left.
    bool numeric = space > at && space - at <= 8;
    for (qsizetype i = at; numeric && i < space; ++i)
      numeric = records[i] >= '0' && records[i] <= '9';
    const qsizetype length = numeric ? records.mid(at, space - at).toLongLong() : 0;
    // The length must cover more than its own digits and space, fit in what remains, and end on
    // the newline. For "16 path=foo/bar\n" the length 16 counts all 16 bytes, the value is
    // "foo/bar" and the next record starts 16 bytes later.
    if (length <= space - at + 1 || length > records.size() - at ||
        records[at + length - 1] != '\n') {
      return damaged(QStringLiteral("the package holds a damaged pax header"));
    }
    const QByteArray record = records.mid(space + 1, at + length - 1 - (space + 1));
    const qsizetype equals = record.indexOf('=');
    // A record with no key before its '=' is refused.
    if (equals <= 0) return damaged(QStringLiteral("the package holds a damaged pax header"));
    if (record.left(equals) == "path") {
      const QByteArray value = record.mid(equals + 1);
      path = value.isEmpty() ? std::nullopt : std::optional(value);
    }
    at += length;
  }
  return path;
}

}  // namespace

std::expected<QString, UpdateError> relativeEntryName(const QString &entryName,
                                                      const QString &topFolder) {
  // For "./top/bin/tool" with top folder "top" the result is "bin/tool"; "top/" alone gives an
  // empty name, which stands for the top folder itself.
  QString name = entryName;
  while (name.startsWith(QLatin1String("./"))) name.remove(0, 2);
  while (name.endsWith(QLatin1Char('/'))) name.chop(1);
  for (const QChar c : name) {
    // Control characters, DEL and backslashes are refused anywhere in the name.
    if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c.unicode() == 0x7f) {
      return damaged(
          QStringLiteral("the entry name \"%1\" holds a forbidden character").arg(entryName));
    }
  }
  const QStringList parts = name.split(QLatin1Char('/'));
  for (const QString &part : parts) {
    // Empty parts come from "//" or a leading '/', so absolute paths fail here, as do "." and ".."
    // anywhere in the name.
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
      return damaged(QStringLiteral("the entry \"%1\" leaves its folder").arg(entryName));
    }
  }
  // Only the first part is compared, so every accepted name lies under the top folder.
  if (parts.first() != topFolder) {
    return damaged(QStringLiteral("the entry \"%1\" is outside \"%2\"").arg(entryName, topFolder));
  }
  return parts.mid(1).join(QLatin1Char('/'));
}

std::expected<void, UpdateError> unpack(const QString &packagePath, const QString &topFolder,
                                        const QString &destination, const Limits &limits) {
  FileDescriptor fd(
      ::open(QFile::encodeName(packagePath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) {
    return fileSystem(QStringLiteral("cannot open the package: %1").arg(qt_error_string(errno)));
  }
  // gzclose closes the descriptor from here on.
  const GzFile file(gzdopen(fd.get(), "rb"));
  if (!file) {
    return damaged(QStringLiteral("cannot read the package"));
  }
  // Ownership passes to the gzFile only once gzdopen has succeeded, so the descriptor has exactly
  // one owner on every path.
  fd.release();
  // A 128 KiB zlib buffer cuts down read calls for the many block-sized reads.
  gzbuffer(file.get(), 1 << 17);

  qint64 total = 0;
  int entries = 0;
  QByteArray longName;
  std::optional<QByteArray> paxName;  // from the entry's pax records, which win over both others
  Block header;
  while (true) {
    if (!readExactly(file.get(), header.data(), kBlock))
      return damaged(QStringLiteral("the package is cut off"));
    // The first zero block ends the loop; a second zero block and anything after it are not read.
    if (isZero(header)) break;  // the end marker
    if (!checksumMatches(header))
      return damaged(QStringLiteral("the package holds a damaged header"));
    // Long-name and pax headers count as entries too, so the cap also bounds them.
    if (++entries > limits.maxEntries)
      return tooLarge(QStringLiteral("the package holds too many entries"));
    const auto size = octal(header.data() + 124, 12);
    const auto mode = octal(header.data() + 100, 8);
    // Both fields must parse for every header, including headers whose mode goes unused.
    if (!size || !mode) return std::unexpected(size ? mode.error() : size.error());
    const char type = header[156];

    if (type == 'L') {  // GNU long name for the next entry
      if (*size > kMaxLongName) return tooLarge(QStringLiteral("an entry name is too long"));
      // The whole padded data area is read so the stream stays on a block boundary; the name then
      // ends at its first NUL or at size.
      longName.resize(padded(*size));
      if (!readExactly(file.get(), longName.data(), longName.size()))
        return damaged(QStringLiteral("the package is cut off"));
      longName.truncate(static_cast<int>(strnlen(longName.constData(), *size)));
      continue;
    }
    if (type == 'x') {  // pax records for the next entry
      if (*size > kMaxPaxRecords) return tooLarge(QStringLiteral("a pax header is too long"));
      // Read padded for the same reason, then cut back to the stated size for parsing.
      QByteArray records(padded(*size), Qt::Uninitialized);
      if (!readExactly(file.get(), records.data(), records.size()))
        return damaged(QStringLiteral("the package is cut off"));
      records.truncate(*size);
      const auto path = paxPath(records);
      if (!path) return std::unexpected(path.error());
      // A later pax path replaces an earlier one, while a pax header that names no path keeps the
      // earlier path.
      if (*path) paxName = *path;
      continue;
    }
    if (type == 'g') {  // pax records for the whole archive: nothing in them names an entry
      if (!skip(file.get(), padded(*size)))
        return damaged(QStringLiteral("the package is cut off"));
      continue;
    }

    // The name comes from the pax path first, then the GNU long name, then the header itself; both
    // saved names are cleared so they apply to this entry only.
    QByteArray rawName = paxName.value_or(longName);
    paxName.reset();
    longName.clear();
    if (rawName.isEmpty()) {
      rawName = fieldText(header.data(), 100);
      // Only ustar headers carry the prefix field at offset 345, which is joined before the name
      // with '/'.
      if (std::memcmp(header.data() + 257, "ustar", 5) == 0) {
        const QByteArray prefix = fieldText(header.data() + 345, 155);
        if (!prefix.isEmpty()) rawName = prefix + '/' + rawName;
      }
    }
    // A name that is not UTF-8 would be installed under replacement characters.
    const QString entryName = QString::fromUtf8(rawName);
    if (entryName.toUtf8() != rawName) {
      return damaged(QStringLiteral("the entry name \"%1\" is not UTF-8").arg(entryName));
    }
    const auto relative = relativeEntryName(entryName, topFolder);
    if (!relative) return std::unexpected(relative.error());

    // Type '5' is a folder. The appended "/x" makes makeParents create the folder itself, since it
    // skips the last part. The empty name is the top folder, which the destination already
    // provides.
    if (type == '5') {
      if (!relative->isEmpty()) {
        if (auto made = makeParents(destination, *relative + QStringLiteral("/x")); !made)
          return made;
      }
      if (!skip(file.get(), padded(*size)))
        return damaged(QStringLiteral("the package is cut off"));
      continue;
    }
    // Only '0', the old NUL type and '7' are regular files; symbolic and hard links, devices and
    // FIFOs are refused.
    if (type != '0' && type != '\0' && type != '7') {
      return damaged(QStringLiteral("the entry \"%1\" is a link or special file")
                         .arg(QString::fromUtf8(rawName)));
    }
    if (relative->isEmpty()) return damaged(QStringLiteral("the top folder is a file"));
    // Counted from the header before anything is written, so no file is created once the total
    // would pass the cap.
    total += *size;
    if (total > limits.maxTotalBytes)
      return tooLarge(QStringLiteral("the package unpacks too large"));
    if (auto made = makeParents(destination, *relative); !made) return made;
    if (auto written =
            writeFile(file.get(), destination + QLatin1Char('/') + *relative, *size, *mode);
        !written) {
      return written;
    }
  }
  // Reports any zlib error the reads recorded; Z_STREAM_END is the normal end of the compressed
  // data.
  int error = Z_OK;
  gzerror(file.get(), &error);
  if (error != Z_OK && error != Z_STREAM_END)
    return damaged(QStringLiteral("the package is damaged"));
  // One flush of the file system for the whole tree rather than one per file.
  const FileDescriptor folder(
      ::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // syncfs flushes the whole file system that holds destination, covering every file and folder
  // just written.
  if (folder.get() < 0 || ::syncfs(folder.get()) != 0) {
    return fileSystem(
        QStringLiteral("cannot flush %1: %2").arg(destination, qt_error_string(errno)));
  }
  return {};
}

}  // namespace vesk::PackageUnpacker
