#include "usagedata/UsageDataSender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <chrono>

#include "log/HVLog.h"
#include "net/HttpExchange.h"
#include "net/ProxyLogins.h"
#include "platform/AtomicFile.h"
#include "platform/GuardedFileRead.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

namespace vesk {

namespace {

// A queue this large means the endpoint has been away for a very long time; a larger file is not
// ours to post and is kept aside.
constexpr qint64 kMaxLogBytes = 16 << 20;
// URL-legal characters the escape leaves as they are, besides letters, digits and "-._~".
constexpr const char *kKeptCharacters = "!*'();/?:@&=+$,#";

}  // namespace

UsageDataSender::Settings UsageDataSender::Settings::fromUserDefaults(
    const UserDefaults &defaults) {
  Settings settings;
  if (const QString endpoint = defaults.stringForKey(kEndpointKey); !endpoint.isEmpty()) {
    settings.endpoint = endpoint;
  }
  settings.caCertificatesFile = defaults.stringForKey(kCACertificatesKey);
  return settings;
}

UsageDataSender::UsageDataSender(Settings settings)
    : mSettings(std::move(settings)),
      mWorker([this](std::stop_token stop) { run(std::move(stop)); }) {}

UsageDataSender::~UsageDataSender() {
  mWorker.request_stop();
  mWorker = {};  // joins while the members it uses are still there
}

QString UsageDataSender::configPath() { return QDir(Paths::logsDir()).filePath(kConfigFileName); }

QString UsageDataSender::usageLogPath() { return QDir(Paths::logsDir()).filePath(kUsageLogName); }

QString UsageDataSender::genUUID(const QDateTime &time) {
  return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QVariantMap UsageDataSender::getConfig() {
  std::lock_guard lock(mConfigMutex);
  const QString path = configPath();
  if (QFileInfo::exists(path)) {
    const auto read = PropertyList::read(path);
    if (read && read->typeId() == QMetaType::QVariantMap &&
        !read->toMap().value(kStartDateKey).toString().isEmpty()) {
      mStartDate = read->toMap().value(kStartDateKey).toString();
      return read->toMap();
    }
    // Kept for the user to look at, never overwritten silently.
    if (!read && read.error().kind == PropertyList::ReadError::Kind::Unreadable) {
      HVLogWithPrefix(LogCategory::Error, "Usage data configuration unreadable: %s",
                      qPrintable(read.error().text));
    } else if (const auto aside = AtomicFile::keepAside(path); !aside) {
      HVLogWithPrefix(LogCategory::Error, "%s", qPrintable(aside.error()));
    }
  }
  const QVariantMap config{{kVersionKey, 1}, {kStartDateKey, genUUID()}};
  mStartDate = config.value(kStartDateKey).toString();
  if (const auto ensured = Paths::ensurePrivateDir(Paths::logsDir()); !ensured) {
    HVLogWithPrefix(LogCategory::Error, "%s", qPrintable(ensured.error()));
  } else if (const auto written = PropertyList::writeFile(path, config, PlistFormat::Xml,
                                                                AtomicFile::Flush::InBackground);
             !written) {
    HVLogWithPrefix(LogCategory::Error, "Usage data configuration not written: %s",
                    qPrintable(written.error()));
  }
  return config;
}

QString UsageDataSender::GUID() {
  {
    std::lock_guard lock(mConfigMutex);
    if (!mStartDate.isEmpty()) return mStartDate;
  }
  return getConfig().value(kStartDateKey).toString();
}

QString UsageDataSender::normalizedSharedTo(const QString &shareType) {
  if (shareType.compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("FTP");
  if (shareType == QLatin1String("Clipboard")) return QStringLiteral("Copy");
  // The lower-case share types of older versions ("flickr", "file") take a capital, as the
  // destinations' names do.
  if (!shareType.isEmpty() && shareType == shareType.toLower())
    return shareType.front().toUpper() + shareType.mid(1);
  return shareType;
}

QString UsageDataSender::formatRecord(const QString &startDate, const QString &sharedTo,
                                      const QDateTime &shareDate, const QString &shareFileType,
                                      const QString &shareType, int shareHeight, int shareWidth) {
  return QStringLiteral(
             "shareStartDate=%1&sharedTo=%2&shareDate=%3&shareFileType=%4&shareType=%5"
             "&shareHeight=%6&shareWidth=%7&shareOS=Mac")
      .arg(startDate, sharedTo, shareDate.toUTC().toString(QStringLiteral("MM/dd/yy HH:mm:ss")),
           shareFileType, shareType)
      .arg(shareHeight)
      .arg(shareWidth);
}

QByteArray UsageDataSender::escapedBody(const QString &record) {
  return record.toUtf8().toPercentEncoding(kKeptCharacters);
}

void UsageDataSender::sendOutData(const QString &sharedTo, const QString &shareFileType,
                                  const QString &shareType, int shareHeight, int shareWidth) {
  const QString record =
      formatRecord(GUID(), normalizedSharedTo(sharedTo), QDateTime::currentDateTimeUtc(),
                   shareFileType, shareType, shareHeight, shareWidth);
  HVLogWithPrefix(LogCategory::Beta, "shared: %s", qPrintable(record));
  {
    std::lock_guard lock(mMutex);
    mNewRecords.append(record);
  }
  mWake.notify_all();
}

void UsageDataSender::waitUntilIdle() {
  std::unique_lock lock(mMutex);
  mIdle.wait(lock, [this] { return mNewRecords.isEmpty() && !mBusy; });
}

void UsageDataSender::run(std::stop_token stop) {
  // No share of the user's waits for these records: a proxy's login is never asked for here, only
  // one the user already gave goes; without one the proxy's refusal keeps the records queued.
  const UnaskedProxyLogins unasked;
  for (;;) {
    QStringList records;
    {
      std::unique_lock lock(mMutex);
      mBusy = false;
      mIdle.notify_all();
      if (!mWake.wait(lock, stop, [this] { return !mNewRecords.isEmpty(); })) return;
      records.swap(mNewRecords);
      mBusy = true;
    }
    // A log that cannot be written now keeps its records in memory for the next round; nothing is
    // posted that is not queued on disk first.
    records = mUnwritten + records;
    if (!appendToLog(records)) {
      mUnwritten = records;
      continue;
    }
    mUnwritten.clear();
    drainLog(stop);
  }
}

bool UsageDataSender::appendToLog(const QStringList &records) {
  const QString path = usageLogPath();
  QByteArray log;
  if (QFileInfo::exists(path)) {
    const auto read = GuardedFileRead::read(path, kMaxLogBytes);
    if (!read) {
      HVLogWithPrefix(LogCategory::Error, "Usage log not read: %s", qPrintable(read.error().text));
      if (read.error().kind == GuardedFileRead::Error::Kind::Unreadable) return false;
      AtomicFile::keepAside(path);
    } else {
      log = *read;
    }
  }
  for (const QString &record : records) {
    if (!log.isEmpty()) log.append(',');
    log.append(record.toLatin1());
  }
  if (!Paths::ensurePrivateDir(QFileInfo(path).absolutePath())) return false;
  if (const auto written = AtomicFile::write(path, log); !written) {
    HVLogWithPrefix(LogCategory::Error, "Usage log not written: %s", qPrintable(written.error()));
    return false;
  }
  return true;
}

void UsageDataSender::drainLog(const std::stop_token &stop) {
  const QString path = usageLogPath();
  const auto read = GuardedFileRead::read(path, kMaxLogBytes);
  if (!read) return;
  QList<QByteArray> kept;
  for (const QByteArray &record : read->split(',')) {
    if (record.isEmpty()) continue;
    if (stop.stop_requested() || !post(escapedBody(QString::fromLatin1(record)), stop)) {
      kept.append(record);
    }
  }
  // Only this thread writes the log, so nothing was appended meanwhile; the undelivered records
  // replace it whole or not at all.
  if (kept.isEmpty()) {
    QFile::remove(path);
  } else if (const auto written = AtomicFile::write(path, kept.join(',')); !written) {
    HVLogWithPrefix(LogCategory::Error, "Usage log not written: %s", qPrintable(written.error()));
  }
}

bool UsageDataSender::post(const QByteArray &body, const std::stop_token &stop) {
  HttpExchange::Request request;
  request.method = HttpExchange::Method::Post;
  request.url = QUrl::fromUserInput(mSettings.endpoint).toEncoded();
  request.plainBody = HttpExchange::Request::PlainBody{body, "application/x-www-form-urlencoded"};
  request.timeOutSeconds = kTimeOutSeconds;
  request.deadline = HttpExchange::Clock::now() + std::chrono::seconds(kTimeOutSeconds);
  request.caCertificatesFile = mSettings.caCertificatesFile;
  request.stop = stop;
  // A proxy's request for a login is answered with a login the user already gave, else refused
  // (run()); the endpoint's own 401 is answered with none. Either way the record stays queued.
  const HttpExchange::Result result = HttpExchange::perform(request);
  if (result.outcome != HttpExchange::Outcome::Completed) {
    HVLogWithPrefix(LogCategory::Normal, "Usage data not sent: %s", qPrintable(result.failure));
    return false;
  }
  if (result.httpStatus < 200 || result.httpStatus >= 300) {
    HVLogWithPrefix(LogCategory::Normal, "Usage data refused with HTTP status %ld",
                    result.httpStatus);
    return false;
  }
  return true;
}

}  // namespace vesk
