#pragma once

#include <QSet>
#include <QString>
#include <atomic>
#include <stop_token>
#include <vector>

#include "history/BinItem.h"

namespace vesk {

// One pass over the history folder: every numbered item folder with an ".info2" file and a media
// file becomes an item, unless an item with that media file is already held. Thumbnails that are
// missing or cut short are left for BinItem::makeMissingThumbnails(). Runs on the start-up
// scan thread or on the GUI thread; touches nothing but the files and its own result. Large
// histories are read by a few joined threads of its own.
class BinScanner {
 public:
  struct Result {
    bool rootIsNotAFolder = false;   // nothing was scanned
    std::vector<BinItem::Ptr> newItems;
    QSet<QString> seenHeldMediaPaths;   // held items whose files are still there
    int highestItemNumber = 0;          // of every item folder seen that holds its capture
    bool stopped = false;
  };

  // `heldMediaPaths`: the media files of the items already held. `itemsRead` counts the items as
  // they are read (the waiting window shows it).
  static Result scan(const QString &binRootPath, const QSet<QString> &heldMediaPaths,
                     std::stop_token stop = {}, std::atomic<int> *itemsRead = nullptr);
};

}  // namespace vesk
