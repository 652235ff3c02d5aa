#pragma once

#include <QString>
#include <QStringList>

#include <ctime>
#include <stop_token>

namespace vesk {

// Clears what an add, a share or a recording interrupted by a crash or a kill left behind, and
// nothing else: every capture that is not safely in the history stays.
//  - In the history: hidden temporaries of atomic writes and staged copies ("."<item>"."... and
//    the staged copies' own temporaries, ".."<item>"."...);
//    item folders without a media file that hold nothing but the item's own metadata and
//    thumbnails (an add cut before its capture moved in, which stays where it was).
//  - In "New Captures": hidden temporaries of atomic writes, the empty files that reserve a name
//    for a capture never written, and unfinished recordings, which are kept as captures
//    (PartialMovieFile::keepAbandoned). The captures found there are listed for the history to
//    add: the movies (those, and recordings a quit or a lost X server finished) and the images
//    (whose editor was open when the program ended).
// Only what was there before `startedAt` (this run's start) is touched, so work of this run under
// way (an add, a write, a recording) is never taken for residue. Any thread; the store runs it on
// a thread of its own once the history is ready.
class BinResidueSweep {
 public:
  struct Result {
    QStringList removed;   // files and folders removed
    QStringList kept;      // item folders without media left as they are (they hold other files)
    QStringList recordings;  // movies in "New Captures" that a run before this one recorded
    QStringList images;      // images a run before this one captured there, by name
    int othersLeft = 0;      // other files found there, left as they are
  };
  static Result sweep(const QString &binRootPath, const QString &capturesRootPath,
                      const timespec &startedAt, std::stop_token stop = {});
};

}  // namespace vesk
