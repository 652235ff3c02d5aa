#include "destinations/ftp/KnownHosts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <mutex>

#include "platform/AtomicFile.h"
#include "platform/GuardedFileRead.h"
#include "platform/Paths.h"

namespace vesk {

namespace {

std::mutex &fileMutex() {
  static std::mutex mutex;
  return mutex;
}

// Host keys of far more servers than anyone keeps.
constexpr qint64 kMaxKnownHostsBytes = 4 << 20;

// The file's lines; none when there is no file yet. A file that cannot be read (a FIFO in its
// place never waited on) is an error, so it is never written over with only the new key.
std::expected<QByteArray, QString> readFile(const QString &path) {
  if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return QByteArray();
  auto contents = GuardedFileRead::read(path, kMaxKnownHostsBytes);
  if (!contents) return std::unexpected(contents.error().text);
  return *contents;
}

// The key type named at the start of a key's wire form (a 32-bit length and the name).
QString keyTypeOf(const QByteArray &blob) {
  if (blob.size() < 4) return {};
  const quint32 length = qFromBigEndian<quint32>(blob.constData());
  if (length == 0 || length > 64 || length > quint32(blob.size() - 4)) return {};
  return QString::fromLatin1(blob.constData() + 4, qsizetype(length));
}

}  // namespace

QString KnownHosts::defaultPath() {
  return QDir(Paths::applicationSupportDir()).filePath(QStringLiteral("Holvane/Vesk/known_hosts"));
}

QString KnownHosts::hostPattern(const QString &host, unsigned port) {
  return port == 22 ? host : QStringLiteral("[%1]:%2").arg(host).arg(port);
}

HostKeyInfo KnownHosts::describe(const QString &host, unsigned port, const QByteArray &keyBlob) {
  const QByteArray digest = QCryptographicHash::hash(keyBlob, QCryptographicHash::Sha256);
  return {host, port, keyTypeOf(keyBlob),
          QStringLiteral("SHA256:") +
              QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals))};
}

KnownHosts::Match KnownHosts::check(const QString &host, unsigned port,
                                    const QByteArray &keyBlob) const {
  const QString pattern = hostPattern(host, port);
  const QByteArray encoded = keyBlob.toBase64();
  bool hostListed = false;
  std::expected<QByteArray, QString> contents;
  {
    std::lock_guard lock(fileMutex());
    contents = readFile(mPath);
  }
  // Unreadable, the file vouches for no key: the user is asked as for a new one.
  for (const QByteArray &rawLine : contents.value_or(QByteArray()).split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith('#') || line.startsWith('@')) continue;
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 3) continue;
    const QStringList hosts = QString::fromUtf8(fields[0]).split(u',');
    if (!hosts.contains(pattern)) continue;
    hostListed = true;
    if (fields[2] == encoded) return Match::Known;
  }
  return hostListed ? Match::Changed : Match::Unknown;
}

std::expected<void, KnownHosts::AddError> KnownHosts::add(const QString &host, unsigned port,
                                                          const QByteArray &keyBlob) {
  using Kind = AddError::Kind;
  const QString type = keyTypeOf(keyBlob);
  if (type.isEmpty())
    return std::unexpected(
        AddError{Kind::UnreadableKey, QStringLiteral("the host key is not readable")});
  std::lock_guard lock(fileMutex());
  if (!QDir().mkpath(QFileInfo(mPath).absolutePath()))
    return std::unexpected(
        AddError{Kind::WriteFailed, QStringLiteral("cannot make the folder of %1").arg(mPath)});
  auto read = readFile(mPath);
  if (!read) {
    return std::unexpected(
        AddError{Kind::WriteFailed, QStringLiteral("%1; not written over").arg(read.error())});
  }
  QByteArray contents = *read;
  if (!contents.isEmpty() && !contents.endsWith('\n')) contents += '\n';
  contents +=
      hostPattern(host, port).toUtf8() + ' ' + type.toLatin1() + ' ' + keyBlob.toBase64() + '\n';
  if (auto written = AtomicFile::write(mPath, contents, 0600); !written) {
    return std::unexpected(AddError{Kind::WriteFailed, written.error()});
  }
  return {};
}

}  // namespace vesk
