#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vesk {

class UserDefaults;

// Queues the anonymous usage records of completed shares in a log file and posts them one by one
// to the usage-data endpoint. Records stay in the log until the endpoint accepts them (a 2xx
// answer), so a record that cannot go out now goes out first with the next share.
//
// sendOutData() is called on the GUI thread; the posting runs on the sender's one worker thread,
// which alone reads and writes the log, so two shares completing together never interleave their
// file work. The configuration file is read and written under a lock from either thread.
class UsageDataSender {
 public:
  // User defaults (strings): where records go and the authorities to trust for it instead of the
  // system's (tests and private deployments).
  static inline const QString kEndpointKey = QStringLiteral("UsageDataAPI");
  static inline const QString kCACertificatesKey = QStringLiteral("UsageDataCACertificates");
  static inline const QString kDefaultEndpoint =
      QStringLiteral("https://www.vesk.app/vesk/shareData.asp");

  // The configuration file, in the logs folder: {"VeskHRVersion": 1, "StartDate": creation time}.
  static inline const QString kConfigFileName = QStringLiteral("VeskSenderConfiguration.plist");
  static inline const QString kStartDateKey = QStringLiteral("StartDate");
  static inline const QString kVersionKey = QStringLiteral("VeskHRVersion");
  // The queue of records not yet delivered, joined by ",", under the logs folder.
  static inline const QString kUsageLogName = QStringLiteral("Holvane/VeskUsageData.log");
  static constexpr int kTimeOutSeconds = 60;

  struct Settings {
    QString endpoint = kDefaultEndpoint;
    QString caCertificatesFile;  // empty: the system's authorities
    static Settings fromUserDefaults(const UserDefaults &defaults);
  };

  explicit UsageDataSender(Settings settings);
  // Ends a post under way (the record stays queued) and joins the worker.
  ~UsageDataSender();
  UsageDataSender(const UsageDataSender &) = delete;
  UsageDataSender &operator=(const UsageDataSender &) = delete;

  // The configuration, created with a new "StartDate" when absent or unreadable.
  QVariantMap getConfig();
  // The installation's identity: the configuration's "StartDate".
  QString GUID();
  // `time` in GMT as "yyyy-MM-dd HH:mm:ss.zzz".
  static QString genUUID(const QDateTime &time = QDateTime::currentDateTimeUtc());

  // Queues one record and wakes the worker, which posts every queued record.
  void sendOutData(const QString &sharedTo, const QString &shareFileType, const QString &shareType,
                   int shareHeight, int shareWidth);

  // The destination word the endpoint expects for a profile's usage share type.
  static QString normalizedSharedTo(const QString &shareType);
  // The record's form text: shareStartDate, sharedTo, shareDate, shareFileType, shareType,
  // shareHeight, shareWidth, shareOS, in this order.
  static QString formatRecord(const QString &startDate, const QString &sharedTo,
                              const QDateTime &shareDate, const QString &shareFileType,
                              const QString &shareType, int shareHeight, int shareWidth);
  // The request body: the record percent-escaped as UTF-8, the URL-legal characters kept.
  static QByteArray escapedBody(const QString &record);

  static QString configPath();
  static QString usageLogPath();

  // Blocks until the worker has handled every record queued so far (tests, benchmarks).
  void waitUntilIdle();

 private:
  void run(std::stop_token stop);
  // Appends the records to the log; false when the log could not be written (they stay in memory).
  bool appendToLog(const QStringList &records);
  // Posts every record of the log and writes back those that were not delivered.
  void drainLog(const std::stop_token &stop);
  bool post(const QByteArray &body, const std::stop_token &stop);

  const Settings mSettings;
  std::mutex mConfigMutex;  // the configuration file and what follows
  QString mStartDate;       // read once: every record carries it

  std::mutex mMutex;  // guards what follows
  std::condition_variable_any mWake;
  std::condition_variable mIdle;
  QStringList mNewRecords;
  bool mBusy = false;
  QStringList mUnwritten;  // worker only: records the log could not take yet

  std::jthread mWorker;  // last: joined before the members above go
};

}  // namespace vesk
