// Recordings an earlier run left in "New Captures" become history items at the next start: a
// recording under way when the program ended (a quit, a logout, a lost X server, a kill) is never
// shown by an editor, so without this it would wait in a hidden folder for good.
#include "history/Bin.h"

#include "history/MovieFirstFrame.h"
#include "log/HVLog.h"

namespace vesk {

std::vector<Bin::KeptRecording> Bin::readKeptRecordings(const QStringList &paths,
                                                        std::stop_token stop) {
  std::vector<KeptRecording> recordings;
  for (const QString &path : paths) {
    if (stop.stop_requested()) break;
    auto poster = MovieFirstFrame::read(path);
    if (!poster) {
      HVLogWithPrefix(LogCategory::Bin | LogCategory::Error,
                      "The recording %s is left in New Captures: %s", qPrintable(path),
                      qPrintable(poster.error().text));
      continue;
    }
    recordings.push_back({path, std::move(*poster)});
  }
  return recordings;
}

void Bin::addKeptRecordings(const std::vector<KeptRecording> &recordings) {
  QStringList added;
  for (const KeptRecording &recording : recordings) {
    auto capture = CaptureInfo::create();
    capture->setFilePath(recording.path);
    capture->setSize(recording.poster.size());
    capture->setThumbNail(recording.poster);
    if (auto item = addItemWithCaptureInfo(capture); item) {
      HVLogWithPrefix(LogCategory::Normal,
                      "The recording %s of an earlier run is added to the history as %s",
                      qPrintable(recording.path), qPrintable(*item));
      added << *item;
    } else {
      HVLogWithPrefix(LogCategory::Error, "The recording %s could not be added to the history: %s",
                      qPrintable(recording.path), qPrintable(item.error().text));
    }
  }
  if (added.isEmpty()) return;
  Q_EMIT keptRecordingsAdded(added);
}

}  // namespace vesk
