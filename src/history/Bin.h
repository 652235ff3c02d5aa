#pragma once

#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <ctime>
#include <expected>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "core/CaptureInfo.h"
#include "history/BinError.h"
#include "history/BinItem.h"
#include "history/BinScanner.h"

namespace vesk {

class BinProtocol;
class BinWaitingWindow;

// The capture history: every shared capture in a numbered folder of its own under the history
// folder, with its metadata and thumbnails. Also names the files of new captures ("New Captures"
// in the private temporary folder) and deletes those that were never shared.
//
// Threads: a Bin lives on the GUI thread and every operation is called there. At creation it scans
// the history on a thread of its own, which owns nothing but its result; the result is handed to
// the GUI thread, which alone then holds the item list. Every user first waits in
// historyIsAvailable(). Thumbnails the scanned items lack are made afterwards on a thread of their
// own. The destructor stops and joins the scan, the thumbnail maker and the thumbnail preloader.
class Bin : public QObject {
  Q_OBJECT
 public:
  enum class State { Loading, Ready, Unavailable };

  // Makes the history and new-captures folders when missing and starts the scan. `parent` (the
  // application controller) may be null until the history window needs it.
  explicit Bin(BinProtocol *parent = nullptr, QObject *qtParent = nullptr);
  ~Bin() override;
  Bin(const Bin &) = delete;
  Bin &operator=(const Bin &) = delete;

  State state() const { return mState; }
  bool isHistoryReady() const { return mState == State::Ready; }
  // Returns once the start-up scan has ended, showing the waiting window meanwhile. User input
  // (keys, clicks, the global hot key) waits until it returns, so no second capture, share or
  // delete can start while the first waits; other queued work (share completions) still runs. An
  // error when the history could not be made: it never becomes ready then.
  std::expected<void, BinError> historyIsAvailable();
  // Items found so far by the start-up scan (for the waiting window).
  int itemsReadSoFar() const { return mItemsRead.load(std::memory_order_relaxed); }

  // In the order found or added (the window sorts for display).
  const std::vector<BinItem::Ptr> &binItems() const { return mItems; }
  QString binRootPath() const { return mBinRootPath; }
  QString capturesRootPath() const { return mCapturesRootPath; }

  // A new, empty file of our own in "New Captures" ("temp_<n>.png") for a new image capture.
  std::expected<QString, BinError> tempImageFilepath();
  // The same for a recording: ".mov" for the formats "mp4" and "mov", else ".swf".
  std::expected<QString, BinError> tempVideoFilepath(const QString &format);
  // An editor closed without sharing: its file is deleted when it lies in "New Captures"; a history
  // item's file is left alone.
  void editFinished(const QString &mediaPath);
  // The titles typed for captures of "New Captures" (path -> title) that the program may end
  // under, their editors or compose sheets open: the start that adds them to the history titles
  // them so (KeptCaptureNotes). Paths elsewhere are passed over.
  void noteTitlesOfNewCaptures(const QMap<QString, QString> &titlesByPath);

  // Makes a new item of the capture: a new numbered folder (never one that exists), the capture
  // file moved into it (copied when it already belongs to an item), the record's file path and
  // dates updated, thumbnails and metadata written. The new media path; on failure an error, with
  // the capture file and the record left as they were.
  std::expected<QString, BinError> addItemWithCaptureInfo(const CaptureInfo::Ptr &capture);
  // Writes the metadata of the item holding that file again from its record (after a share).
  // False when no item holds it or the file could not be written.
  bool updateBinInfoAfterShare(const QString &mediaPath);
  // Deletes the item holding the record's file, with its folder.
  void deleteBinItemWithCaptureInfo(const CaptureInfo::Ptr &capture);
  // Deletes an item of the list (compared by identity) with its folder; other items are ignored.
  void deleteBinItem(const BinItem::Ptr &item);

  // Scans again: new folders become items, items whose files are gone leave.
  void findExistingBinItems();
  // Scans again only when the history folder's entries changed other than through this store (item
  // folders added or removed by hand) since the list was last known right; the window calls it
  // when it opens. A file removed inside an item folder is found at the next start.
  void findItemsChangedElsewhere();
  BinItem::Ptr existingItemForMedia(const QString &mediaPath) const;
  // True when the path lies inside the history folder.
  bool fileIsInBin(const QString &path) const;

  // Loads every item's small thumbnail on a thread of its own / lets them all go (window open,
  // window closed).
  void preloadSmallThumbnails();
  void unloadSmallThumbnails();
  // True while items found by a scan still wait for thumbnails they lack.
  bool isMakingMissingThumbnails() const;

 Q_SIGNALS:
  // The item list changed; the window refreshes its grid.
  void binNeedsUpdating();
  // The start-up scan ended (or the history turned out unavailable).
  void historyStateChanged();
  // What interrupted adds, shares and recordings left has been cleared (once per start, after the
  // scan; BinResidueSweep).
  void residueSwept();
  // Captures an earlier run left in "New Captures" are now history items: images whose editor was
  // open when the program ended, recordings kept at a quit or a lost X server or made whole from
  // what a kill left. Their new paths, and the paths in "New Captures" of those an earlier start
  // added but ended before it said so; once per start, before residueSwept(), and only when there
  // were any. The store takes them as said once the call returns.
  void keptCapturesAdded(const QStringList &mediaPaths);

 private:
  std::expected<void, BinError> setupBin();
  void installScanResult(BinScanner::Result result);
  // A new numbered folder made exclusively: its number and path.
  std::expected<std::pair<int, QString>, BinError> makeItemFolder();
  // The lowest item number no entry of the history folder carries; 0 when none is free.
  int lowestFreeItemNumber() const;
  // What tells a change to the history folder's entries: its identity, modification time and
  // link count (a folder made or removed changes it even within one tick of the clock).
  struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    nlink_t links = 0;
    bool operator==(const FolderStamp &other) const;
  };
  std::optional<FolderStamp> rootStamp() const;
  // After the store's own change to the folder's entries (an item folder made or removed): the
  // list is still right when nothing else had changed them before (`before`, taken first).
  void ownRootChangeMade(const std::optional<FolderStamp> &before);
  void showWaitingWindow();
  void hideWaitingWindow();
  // Makes the thumbnails the scanned items lack on a thread of its own, the newest items first;
  // stopMakingMissingThumbnails() stops and joins it (an item folder is deleted only then).
  void startMakingMissingThumbnails();
  void stopMakingMissingThumbnails();
  // A capture found by the sweep, read (BinKeptCaptures.cpp): its size, the picture its
  // thumbnails are made from (a movie's first picture, an image fitted to the thumbnail's size) and
  // its title.
  struct KeptCapture {
    QString path;
    QSizeF size;
    QImage thumbnail;
    QString title;
    bool movie = false;
  };
  // On the sweep's thread: the captures that can be read. A movie whose first picture cannot be
  // read stays where it is; an image that is not whole or does not decode is kept aside.
  static std::vector<KeptCapture> readKeptCaptures(const QStringList &recordings,
                                                   const QStringList &images, std::stop_token stop);
  void addKeptCaptures(const std::vector<KeptCapture> &captures);

  BinProtocol *mParent = nullptr;
  const QString mBinRootPath;
  const QString mCapturesRootPath;
  const QString mKeptNotesPath;
  State mState = State::Loading;
  std::vector<BinItem::Ptr> mItems;
  int mHighestItemNumber = 0;
  std::atomic<int> mItemsRead = 0;
  QPointer<BinWaitingWindow> mWaitingWindow;
  int mWaitDepth = 0;
  std::jthread mScanThread;
  std::jthread mPreloadThread;
  std::jthread mThumbnailThread;
  std::jthread mSweepThread;
  timespec mStartedAt{};   // when this store was made: older files may be residue
  std::optional<FolderStamp> mRootStamp;   // the history folder when the list was last right
};

}  // namespace vesk
