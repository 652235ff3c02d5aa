/*
 * Keeps the capture history: a root folder of numbered item folders, read once on a worker thread
 * at start-up and then held in mItems on the GUI thread. The state stays Loading until the scan
 * result is installed, becomes Ready then, or is Unavailable when the folders could not be made;
 * historyIsAvailable makes callers wait out Loading while user input is held. Adding moves or
 * copies a capture into a new item folder made exclusively, and deleting removes an item's files.
 * A stamp of the root folder separates the history's own changes from changes made elsewhere, and
 * only the latter trigger a rescan. Worker threads sweep leftovers, make missing thumbnails and
 * preload small ones; each is stopped and joined before it is restarted and in the destructor, and
 * their results return through MainThread::run behind a QPointer guard.
 */
#include "history/Bin.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <dirent.h>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "history/BinFileHelper.h"
#include "history/BinPaths.h"
#include "history/BinResidueSweep.h"
#include "history/BinWaitingWindow.h"
#include "log/HVLog.h"
#include "platform/FileManagerCategory.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"

namespace vesk {

namespace {

// How often the waiting window's count is refreshed, and how long input stays held after it closes.
constexpr int kWaitStepMs = 100;
constexpr int kSettleAfterWaitMs = 1000;
// Item folders tried past ones that exist before adding gives up.
constexpr int kMaxFolderAttempts = 1000;

// Both sides are cleaned, so "<captures>/x/../a.png" counts as directly inside, while
// "<captures>/sub/a.png" and "<captures>2/a.png" do not.
bool isDirectChild(const QString &path, const QString &folder) {
  return QDir::cleanPath(QFileInfo(QDir::cleanPath(path)).path()) == QDir::cleanPath(folder);
}

}  // namespace

Bin::Bin(BinProtocol *parent, QObject *qtParent)
    : QObject(qtParent),
      mParent(parent),
      mBinRootPath(BinPaths::binRootPath()),
      mCapturesRootPath(BinPaths::capturesRootPath()),
      mKeptNotesPath(BinPaths::keptCaptureNotesPath()) {
  // The clock file times are taken from, so every file this run makes is not older.
  ::clock_gettime(CLOCK_REALTIME_COARSE, &mStartedAt);
  // Copied video records ask the history for their poster picture.
  CaptureInfo::setThumbnailProvider(&BinItem::thumbnailForMediaAtPath);
  // On failure no scan thread starts and the state stays Unavailable, so historyIsAvailable fails
  // at once.
  if (auto made = setupBin(); !made) {
    mState = State::Unavailable;
    HVLogWithPrefix(LogCategory::Error, "The history cannot be used: %s",
                    qPrintable(made.error().text));
    return;
  }
  // Taken before the scan reads the folder: a change made while it reads is found at the window's
  // next display.
  mRootStamp = rootStamp();
  // The scan runs off the GUI thread and counts into mItemsRead, which the waiting window polls.
  // Its result is handed to the GUI thread, where the guard drops it if the Bin has already been
  // destroyed.
  mScanThread = std::jthread([this, guard = QPointer<Bin>(this)](std::stop_token stop) {
    BinScanner::Result result = BinScanner::scan(mBinRootPath, {}, stop, &mItemsRead);
    // A scan stopped by the destructor posts nothing.
    if (result.stopped) {
      return;
    }
    MainThread::run([guard, result = std::move(result)]() mutable {
      if (guard) {
        guard->installScanResult(std::move(result));
      }
    });
  });
}

Bin::~Bin() {
  // Every stop is requested first so the threads wind down together, and each is then joined
  // before the members they use go away.
  mScanThread.request_stop();
  mPreloadThread.request_stop();
  mSweepThread.request_stop();
  stopMakingMissingThumbnails();
  if (mSweepThread.joinable()) {
    mSweepThread.join();
  }
  if (mScanThread.joinable()) {
    mScanThread.join();
  }
  if (mPreloadThread.joinable()) {
    mPreloadThread.join();
  }
  delete mWaitingWindow.data();
  HVLogWithPrefix(LogCategory::Bin, "Clean up bin before exit");
}

std::expected<void, BinError> Bin::setupBin() {
  // Both folders are made with their parents and owner-only permissions (0700). The temporary
  // folder is ensured before the captures folder is made.
  for (const QString &folder : {mBinRootPath, mCapturesRootPath}) {
    if (folder == mCapturesRootPath) {
      if (auto temp = Paths::ensureTemporaryDir(); !temp) {
        HVLogWithPrefix(LogCategory::Error, "Could not create folder at path:%s", qPrintable(temp.error()));
        return std::unexpected(BinError{BinError::Kind::Unavailable, temp.error()});
      }
    }
    if (auto made = FileManagerCategory::createDirectoryAndParentsAtPath(folder, 0700); !made) {
      HVLogWithPrefix(LogCategory::Error, "Could not create folder at path:%s", qPrintable(made.error()));
      return std::unexpected(BinError{BinError::Kind::Unavailable, made.error()});
    }
  }
  return {};
}

void Bin::installScanResult(BinScanner::Result result) {
  // Only the first result is taken, and only while Loading, so Unavailable never turns into Ready.
  if (mState != State::Loading) {
    return;
  }
  mItems = std::move(result.newItems);
  // max keeps any number that is already higher.
  mHighestItemNumber = std::max(mHighestItemNumber, result.highestItemNumber);
  mState = State::Ready;
  // Once the history is ready, so nobody waits for it: only files older than this run are touched.
  mSweepThread = std::jthread([this, guard = QPointer<Bin>(this)](std::stop_token stop) {
    const BinResidueSweep::Result swept =
        BinResidueSweep::sweep(mBinRootPath, mCapturesRootPath, mStartedAt, stop);
    // Captures kept from the sweep are read on the thread, then added on the GUI thread before
    // residueSwept is emitted.
    std::vector<KeptCapture> kept = readKeptCaptures(swept.recordings, swept.images, stop);
    MainThread::run([guard, kept = std::move(kept)] {
      if (guard) {
        guard->addKeptCaptures(kept);
        Q_EMIT guard->residueSwept();
      }
    });
  });
  startMakingMissingThumbnails();
  // historyStateChanged also ends a waiting loop in historyIsAvailable.
  Q_EMIT historyStateChanged();
  Q_EMIT binNeedsUpdating();
}

void Bin::startMakingMissingThumbnails() {
  // Any running maker is stopped and joined first, so at most one thumbnail thread works at a
  // time.
  stopMakingMissingThumbnails();
  std::vector<BinItem::Ptr> items;
  for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
    if ((*it)->needsThumbnails()) {
      items.push_back(*it);
    }
  }
  if (items.empty()) {
    return;
  }
  // Newest media date first.
  std::sort(items.begin(), items.end(),
            [](const BinItem::Ptr &a, const BinItem::Ptr &b) { return a->mediaDate() > b->mediaDate(); });
  HVLogWithPrefix(LogCategory::Bin, "Making the missing thumbnails of %zu items", items.size());
  // The thread holds its own shared pointers, so items removed from mItems in the meantime stay
  // alive until it ends.
  mThumbnailThread = std::jthread([items = std::move(items)](std::stop_token stop) {
    for (const BinItem::Ptr &item : items) {
      if (stop.stop_requested()) {
        return;
      }
      item->makeMissingThumbnails();
    }
  });
}

void Bin::stopMakingMissingThumbnails() {
  mThumbnailThread.request_stop();
  if (mThumbnailThread.joinable()) {
    mThumbnailThread.join();
  }
}

bool Bin::isMakingMissingThumbnails() const {
  // Reports whether any item still lacks thumbnails, not whether the thread is running, so it
  // stays true after a stop.
  return std::any_of(mItems.cbegin(), mItems.cend(), [](const BinItem::Ptr &item) { return item->needsThumbnails(); });
}

std::expected<void, BinError> Bin::historyIsAvailable() {
  if (mState == State::Ready) {
    return {};
  }
  if (mState == State::Unavailable) {
    return std::unexpected(
        BinError{BinError::Kind::Unavailable,
                 QStringLiteral("The History folder %1 could not be made.").arg(mBinRootPath)});
  }
  // Waits in a loop that leaves user input queued: a second press of the hot key or of a share
  // button would otherwise start the capture road again inside this one.
  ++mWaitDepth;
  showWaitingWindow();
  {
    QEventLoop loop;
    QTimer step;
    // Each tick refreshes the count and also checks the state, so the loop ends even if the state
    // changed without the signal reaching it.
    connect(&step, &QTimer::timeout, &loop, [this, &loop] {
      if (mWaitingWindow) {
        mWaitingWindow->setItemsRead(itemsReadSoFar());
      }
      if (mState != State::Loading) {
        loop.quit();
      }
    });
    connect(this, &Bin::historyStateChanged, &loop, &QEventLoop::quit);
    step.start(kWaitStepMs);
    // The loop is skipped when the scan finished while the window was being shown.
    if (mState == State::Loading) {
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
  }
  if (--mWaitDepth == 0) {
    hideWaitingWindow();
    QEventLoop settle;
    QTimer::singleShot(kSettleAfterWaitMs, &settle, &QEventLoop::quit);
    // Input that arrived during the wait stays queued for a further kSettleAfterWaitMs before it
    // is delivered.
    settle.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (mState != State::Ready) {
    return std::unexpected(
        BinError{BinError::Kind::Unavailable, QStringLiteral("The History could not be read.")});
  }
  return {};
}

void Bin::showWaitingWindow() {
  if (!mWaitingWindow) {
    mWaitingWindow = new BinWaitingWindow();
  }
  mWaitingWindow->setItemsRead(itemsReadSoFar());
  mWaitingWindow->showCentered();
}

void Bin::hideWaitingWindow() {
  if (mWaitingWindow) {
    mWaitingWindow->hide();
  }
}

std::expected<QString, BinError> Bin::tempImageFilepath() {
  // The temporary folder is ensured on every request, so one removed since start-up is made again.
  if (auto temp = Paths::ensureTemporaryDir(); !temp) {
    return std::unexpected(BinError{BinError::Kind::FileSystem, temp.error()});
  }
  auto path = FileManagerCategory::generateFileNameInsideFolder(mCapturesRootPath, QStringLiteral("png"));
  if (!path) {
    return std::unexpected(BinError{BinError::Kind::FileSystem, path.error()});
  }
  HVLogWithPrefix(LogCategory::Bin, "New image capture file %s", qPrintable(*path));
  return *path;
}

std::expected<QString, BinError> Bin::tempVideoFilepath(const QString &format) {
  if (auto temp = Paths::ensureTemporaryDir(); !temp) {
    return std::unexpected(BinError{BinError::Kind::FileSystem, temp.error()});
  }
  // Only "mp4" and "mov", matched exactly and case-sensitively, give a .mov file; "gif", an empty
  // string or anything else gives .swf.
  const QString extension = (format == u"mp4" || format == u"mov") ? QStringLiteral("mov") : QStringLiteral("swf");
  auto path = FileManagerCategory::generateFileNameInsideFolder(mCapturesRootPath, extension);
  if (!path) {
    return std::unexpected(BinError{BinError::Kind::FileSystem, path.error()});
  }
  HVLogWithPrefix(LogCategory::Bin, "New video capture file %s", qPrintable(*path));
  return *path;
}

void Bin::editFinished(const QString &mediaPath) {
  HVLogWithPrefix(LogCategory::Bin, "Edit finished on %s", qPrintable(mediaPath));
  // Only a file directly inside "New Captures"; a path that merely starts with its name, or climbs
  // out of it, is left alone.
  if (mediaPath.isEmpty() || !isDirectChild(mediaPath, mCapturesRootPath)) {
    return;
  }
  const QString path = QDir::cleanPath(mediaPath);
  struct stat info {};
  // lstat does not follow links, so a symbolic link is removed itself rather than its target. A
  // directory, or a path that no longer exists, is skipped.
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISDIR(info.st_mode)) {
    return;
  }
  const bool deleted = ::unlink(QFile::encodeName(path).constData()) == 0;
  HVLogWithPrefix(LogCategory::Bin, "%s %s", deleted ? "Deleted:" : "Failed to delete:", qPrintable(path));
}

std::expected<std::pair<int, QString>, BinError> Bin::makeItemFolder() {
  for (int attempt = 0; attempt < kMaxFolderAttempts; ++attempt) {
    // Numbers run up from the highest; past the last eight-digit number, the lowest free one is
    // taken (the counter stays at the top, so every later item looks for a free one again).
    const bool atTop = mHighestItemNumber >= BinPaths::kMaxItemNumber;
    // Example: with a highest number of 41, the first attempt takes 42. If folder 42 already
    // exists, the next pass starts from 42 and takes 43. At the top, each attempt rescans the root
    // for the lowest free number.
    const int number = atTop ? lowestFreeItemNumber() : ++mHighestItemNumber;
    // 0 from lowestFreeItemNumber means the root could not be listed or every number is taken.
    if (number == 0) {
      return std::unexpected(
          BinError{BinError::Kind::NoFreeFolder,
                   QStringLiteral("No free item number in %1").arg(mBinRootPath)});
    }
    const QString folder = mBinRootPath + u'/' + BinPaths::itemFolderName(number);
    const auto made = BinFileHelper::createFolderExclusively(folder);
    if (made) {
      return std::pair{number, folder};
    }
    if (made.error() != BinFileHelper::CreateFolderError::AlreadyExists) {
      // On any other error the number is handed back so the next add tries it again. At the top
      // the counter was never raised, so there is nothing to hand back.
      if (!atTop) {
        --mHighestItemNumber;
      }
      return std::unexpected(
          BinError{BinError::Kind::FileSystem,
                   QStringLiteral("Could not create the item folder %1").arg(folder)});
    }
    // A folder of that number is there already (left by a crash, or made by hand): never reused.
  }
  return std::unexpected(BinError{BinError::Kind::NoFreeFolder,
                                  QStringLiteral("No free item folder in %1").arg(mBinRootPath)});
}

int Bin::lowestFreeItemNumber() const {
  // One flag per possible number; index 0 is never used.
  std::vector<bool> taken(std::size_t(BinPaths::kMaxItemNumber) + 1, false);
  const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(QFile::encodeName(mBinRootPath).constData()), ::closedir);
  if (!dir) {
    return 0;
  }
  while (const dirent *entry = ::readdir(dir.get())) {
    // Any kind of entry takes its name: the folder is made exclusively.
    if (const auto number = BinPaths::itemNumberFromFolderName(QFile::decodeName(entry->d_name));
        number && *number <= BinPaths::kMaxItemNumber) {
      taken[std::size_t(*number)] = true;
    }
  }
  for (int number = 1; number <= BinPaths::kMaxItemNumber; ++number) {
    if (!taken[std::size_t(number)]) {
      return number;
    }
  }
  return 0;
}

std::expected<QString, BinError> Bin::addItemWithCaptureInfo(const CaptureInfo::Ptr &capture) {
  if (!capture) {
    return std::unexpected(
        BinError{BinError::Kind::MissingCapture, QStringLiteral("No capture to add.")});
  }
  // Waits for the start-up scan first, so the next number is above every item already read.
  if (auto available = historyIsAvailable(); !available) {
    return std::unexpected(available.error());
  }
  const QString source = capture->filePath();
  HVLogWithPrefix(LogCategory::Bin, "Want to add item %s", qPrintable(source));
  // Taken before any change, so ownRootChangeMade can tell whether only this add changed the root.
  const std::optional<FolderStamp> rootBefore = rootStamp();
  const QString extension = BinPaths::extensionOf(source);
  if (source.isEmpty() || !QFileInfo(source).isFile()) {
    return std::unexpected(BinError{BinError::Kind::MissingCapture,
                                    QStringLiteral("The capture file %1 is missing.").arg(source)});
  }
  // A capture already inside the history is copied, which leaves its item intact; any other file
  // is moved in.
  const bool copy = fileIsInBin(source);
  auto folder = makeItemFolder();
  if (!folder) {
    HVLogWithPrefix(LogCategory::Bin | LogCategory::Error, "Could not create folder at path:%s",
                    qPrintable(folder.error().text));
    return std::unexpected(folder.error());
  }
  const auto [number, folderPath] = *folder;
  const QString name = BinPaths::itemFolderName(number);
  const QString destination = folderPath + u'/' + name + u'.' + extension;

  // The media file takes its final name last: a crash before that leaves the capture where it was
  // and a folder the scan skips; after it, a whole item.
  const QString staged = copy ? folderPath + QStringLiteral("/.") + name + QStringLiteral(".staged.") + extension
                              : source;
  const QString oldPath = capture->filePath();
  const QDateTime oldCreated = capture->createDate();
  const QDateTime oldModified = capture->lastModified();
  // Rolls back an add: restores the capture's path and dates, removes the new folder, and hands
  // the number back if the counter still stands at it.
  const auto fail = [&](const BinError &error) -> std::expected<QString, BinError> {
    capture->setFilePath(oldPath);
    capture->setCreateDate(oldCreated);
    capture->setLastModified(oldModified);
    if (auto removed = BinFileHelper::removeItemFolder(folderPath, mBinRootPath); !removed) {
      HVLogWithPrefix(LogCategory::Error, "Could not remove %s: %s", qPrintable(folderPath),
                      qPrintable(removed.error().text));
    }
    if (mHighestItemNumber == number) {
      --mHighestItemNumber;
    }
    ownRootChangeMade(rootBefore);
    HVLogWithPrefix(LogCategory::Bin, "Moving to %s (%s)", qPrintable(destination), "move failed");
    HVLogWithPrefix(LogCategory::Bin, "Add %s with %s", "failed", qPrintable(error.text));
    return std::unexpected(error);
  };
  if (copy) {
    if (auto copied = BinFileHelper::copyFileExclusively(source, staged); !copied) {
      return fail(copied.error());
    }
  }
  // The dates are read from the staged file, since the media is not yet at its final name when the
  // item is built.
  const BinItem::MediaDates dates = BinItem::getMediaDates(staged);
  capture->setFilePath(destination);
  capture->setCreateDate(dates.created);
  capture->setLastModified(dates.modified);
  capture->setIsDirty(true);
  auto item = BinItem::binItemWithCaptureInfo(capture, staged);
  if (!item) {
    return fail(item.error());
  }
  // Exclusive, so it fails rather than overwrite a file already at the destination.
  if (auto moved = BinFileHelper::moveFileExclusively(staged, destination); !moved) {
    return fail(moved.error());
  }
  HVLogWithPrefix(LogCategory::Bin, "Moving to %s (%s)", qPrintable(destination), "moved worked");
  // Appended only after the move, so the list gains the item only once its media file has its
  // final name.
  mItems.push_back(*item);
  mHighestItemNumber = std::max(mHighestItemNumber, number);
  ownRootChangeMade(rootBefore);
  HVLogWithPrefix(LogCategory::Bin, "Add %s with %s", "worked", qPrintable(destination));
  Q_EMIT binNeedsUpdating();
  return destination;
}

bool Bin::updateBinInfoAfterShare(const QString &mediaPath) {
  // Returns false when the path belongs to no item or when saving the item's info fails.
  const BinItem::Ptr item = existingItemForMedia(mediaPath);
  if (!item) {
    return false;
  }
  return item->saveInfoToFile().has_value();
}

void Bin::deleteBinItemWithCaptureInfo(const CaptureInfo::Ptr &capture) {
  // A null capture, or a path that belongs to no item, is only logged.
  const BinItem::Ptr item = capture ? existingItemForMedia(capture->filePath()) : nullptr;
  if (!item) {
    HVLogWithPrefix(LogCategory::Bin, "Unable to find bin item with captureinfo: %s",
                    capture ? qPrintable(capture->filePath()) : "(none)");
    return;
  }
  deleteBinItem(item);
}

void Bin::deleteBinItem(const BinItem::Ptr &item) {
  // Only an item held in mItems is deleted; any other is ignored.
  const auto it = std::find(mItems.begin(), mItems.end(), item);
  if (!item || it == mItems.end()) {
    return;
  }
  // The thumbnail maker may be writing into that folder: stopped first, resumed for the rest. The
  // sweep after the start, which may be removing a temporary in it, is let finish.
  const bool making = mThumbnailThread.joinable();
  stopMakingMissingThumbnails();
  if (mSweepThread.joinable()) {
    mSweepThread.join();
  }
  // Taken after the sweep has finished, so only this deletion counts as the history's own change.
  const std::optional<FolderStamp> rootBefore = rootStamp();
  if (auto deleted = item->deleteFiles(mBinRootPath); !deleted) {
    HVLogWithPrefix(LogCategory::Bin | LogCategory::Error, "Could not delete history item: %s",
                    qPrintable(deleted.error().text));
  }
  ownRootChangeMade(rootBefore);
  // The item leaves the list even when deleting its files failed.
  mItems.erase(it);
  if (making) {
    startMakingMissingThumbnails();
  }
  Q_EMIT binNeedsUpdating();
}

void Bin::findExistingBinItems() {
  if (mState != State::Ready) {
    return;
  }
  // Taken before the scan, as in the constructor, so a change made during the scan is found at the
  // next check.
  mRootStamp = rootStamp();
  QSet<QString> held;
  held.reserve(qsizetype(mItems.size()));
  for (const BinItem::Ptr &item : mItems) {
    held.insert(item->mediaPath());
  }
  // A synchronous scan on the GUI thread. Held media paths are reported as seen rather than being
  // read again as new items.
  BinScanner::Result result = BinScanner::scan(mBinRootPath, held);
  // A root that is not a folder leaves the list unchanged.
  if (result.rootIsNotAFolder) {
    return;
  }
  // Held items whose media the scan did not see are dropped.
  const auto gone = std::remove_if(mItems.begin(), mItems.end(), [&result](const BinItem::Ptr &item) {
    return !result.seenHeldMediaPaths.contains(item->mediaPath());
  });
  const bool removed = gone != mItems.end();
  mItems.erase(gone, mItems.end());
  const bool added = !result.newItems.empty();
  for (BinItem::Ptr &item : result.newItems) {
    mItems.push_back(std::move(item));
  }
  mHighestItemNumber = std::max(mHighestItemNumber, result.highestItemNumber);
  if (added) {
    startMakingMissingThumbnails();
  }
  if (removed || added) {
    Q_EMIT binNeedsUpdating();
  }
}

void Bin::findItemsChangedElsewhere() {
  // A cheap check: one stat of the root compared with the last stamp, with a full rescan only when
  // they differ.
  if (mState == State::Ready && rootStamp() != mRootStamp) {
    findExistingBinItems();
  }
}

// The device and inode identify the root folder itself. Adding, removing or renaming an entry
// changes its modification time, and adding or removing a subfolder also changes its link count.
bool Bin::FolderStamp::operator==(const FolderStamp &other) const {
  return device == other.device && inode == other.inode &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
         links == other.links;
}

std::optional<Bin::FolderStamp> Bin::rootStamp() const {
  struct stat info {};
  // Returns nullopt when the root cannot be stat'ed; two nullopt stamps compare equal.
  if (::stat(QFile::encodeName(mBinRootPath).constData(), &info) != 0) {
    return std::nullopt;
  }
  return FolderStamp{info.st_dev, info.st_ino, info.st_mtim, info.st_nlink};
}

void Bin::ownRootChangeMade(const std::optional<FolderStamp> &before) {
  // The stamp is renewed only when nothing else had changed the root since the last stamp.
  // Otherwise the old stamp stays, so findItemsChangedElsewhere still rescans.
  if (before == mRootStamp) {
    mRootStamp = rootStamp();
  }
}

BinItem::Ptr Bin::existingItemForMedia(const QString &mediaPath) const {
  for (const BinItem::Ptr &item : mItems) {
    // Returns the first match in list order.
    if (item->sameItem(mediaPath)) {
      return item;
    }
  }
  return nullptr;
}

bool Bin::fileIsInBin(const QString &path) const {
  const QString clean = QDir::cleanPath(path);
  const QString root = QDir::cleanPath(mBinRootPath);
  // The trailing slash stops a sibling such as "<root>2/a.png" from counting, and the root itself
  // is not inside.
  return clean.startsWith(root + u'/');
}

void Bin::preloadSmallThumbnails() {
  if (mState != State::Ready) {
    return;
  }
  // A running preload is stopped and joined before a new one starts.
  mPreloadThread.request_stop();
  if (mPreloadThread.joinable()) {
    mPreloadThread.join();
  }
  // Copies the list of shared pointers, so later changes to mItems do not affect the thread's
  // list.
  mPreloadThread = std::jthread([items = mItems](std::stop_token stop) {
    for (const BinItem::Ptr &item : items) {
      if (stop.stop_requested()) {
        return;
      }
      item->smallThumbnail();
    }
  });
}

void Bin::unloadSmallThumbnails() {
  // The preload is joined first, so it cannot load a thumbnail after that thumbnail has been
  // unloaded.
  mPreloadThread.request_stop();
  if (mPreloadThread.joinable()) {
    mPreloadThread.join();
  }
  for (const BinItem::Ptr &item : mItems) {
    item->unloadSmallThumbnail();
  }
}

}  // namespace vesk
