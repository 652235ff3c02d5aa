// Captures an earlier run left in "New Captures" become history items at the next start: an image
// whose editor was open when the program ended (a quit, a logout, a lost X server, a kill), or a
// recording under way then, is never shared or discarded by the user, so without this it would wait
// in a hidden folder for good.
#include "history/Bin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "history/BinFileHelper.h"
#include "history/KeptCaptureNotes.h"
#include "history/MovieFirstFrame.h"
#include "log/HVLog.h"
#include "platform/AtomicFile.h"
#include "platform/GuardedFileRead.h"

namespace vesk {

namespace {

// Titled as the editor titles a new capture, by when it was made (the file's last write: the
// capture, the end of the recording or the last save for a share).
QString keptCaptureTitle(const QString &path) {
  return QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd_HHmm"));
}

// An image the history cannot show is kept aside, so that no later start tries it again.
void keepImageAside(const QString &path, const QString &why) {
  const auto kept = AtomicFile::keepAside(path);
  HVLogWithPrefix(LogCategory::Bin | LogCategory::Error,
                  "The image %s of an earlier run cannot be read (%s): kept aside as %s",
                  qPrintable(path), qPrintable(why),
                  qPrintable(kept ? *kept : QStringLiteral("nothing, ") + kept.error()));
}

}  // namespace

std::vector<Bin::KeptCapture> Bin::readKeptCaptures(const QStringList &recordings,
                                                    const QStringList &images,
                                                    std::stop_token stop) {
  std::vector<KeptCapture> kept;
  for (const QString &path : recordings) {
    if (stop.stop_requested()) return kept;
    auto poster = MovieFirstFrame::read(path);
    if (!poster) {
      HVLogWithPrefix(LogCategory::Bin | LogCategory::Error,
                      "The recording %s is left in New Captures: %s", qPrintable(path),
                      qPrintable(poster.error().text));
      continue;
    }
    const QSizeF size = poster->size();
    kept.push_back({path, size, std::move(*poster), keptCaptureTitle(path), true});
  }
  for (const QString &path : images) {
    if (stop.stop_requested()) return kept;
    // Captures are written through a hidden temporary and renamed whole: one that is not whole
    // was damaged since (a crash of the system, a full disk).
    if (!BinFileHelper::isCompletePng(path)) {
      keepImageAside(path, QStringLiteral("not a whole PNG file"));
      continue;
    }
    QFile file(path);
    if (const auto opened = GuardedFileRead::open(file); !opened) {
      HVLogWithPrefix(LogCategory::Bin | LogCategory::Error,
                      "The image %s is left in New Captures: %s", qPrintable(path),
                      qPrintable(opened.error().text));
      continue;
    }
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull()) {
      file.close();
      keepImageAside(path, reader.errorString());
      continue;
    }
    // Decoded here rather than on the GUI thread, which only writes the small files.
    kept.push_back({path, QSizeF(image.size()),
                    BinItem::shrinkBitmap(image, BinItem::kThumbnailWidth, BinItem::kThumbnailHeight),
                    keptCaptureTitle(path), false});
  }
  return kept;
}

void Bin::noteTitlesOfNewCaptures(const QMap<QString, QString> &titlesByPath) {
  auto notes = KeptCaptureNotes::read(mKeptNotesPath);
  if (!notes) {
    HVLogWithPrefix(LogCategory::Bin | LogCategory::Error, "Titles of new captures not noted: %s",
                    qPrintable(notes.error()));
    return;
  }
  KeptCaptureNotes noted = *notes;
  for (auto it = titlesByPath.cbegin(); it != titlesByPath.cend(); ++it) {
    const QFileInfo file(QDir::cleanPath(it.key()));
    if (file.path() == QDir::cleanPath(mCapturesRootPath) && !it.value().isEmpty())
      noted.titles.insert(file.fileName(), it.value());
  }
  if (noted == *notes) return;
  if (const auto written = noted.write(mKeptNotesPath); !written) {
    HVLogWithPrefix(LogCategory::Bin | LogCategory::Error, "Titles of new captures not noted: %s",
                    qPrintable(written.error()));
  }
}

void Bin::addKeptCaptures(const std::vector<KeptCapture> &captures) {
  const QDir newCaptures(mCapturesRootPath);
  const auto notes = KeptCaptureNotes::read(mKeptNotesPath);
  if (!notes) {
    HVLogWithPrefix(LogCategory::Bin | LogCategory::Error,
                    "Kept captures are added without their notes: %s", qPrintable(notes.error()));
  }
  // Added by a start that ended before it said so: they have left "New Captures" since.
  QStringList addedBefore;
  for (const QString &name : notes ? notes->unannounced : QStringList()) {
    if (!QFileInfo::exists(newCaptures.filePath(name))) addedBefore << newCaptures.filePath(name);
  }
  // Noted before the first add, so that a start that ends from here on is named by the next.
  if (notes && !captures.empty()) {
    KeptCaptureNotes adding = *notes;
    adding.unannounced.clear();
    for (const QString &path : std::as_const(addedBefore))
      adding.unannounced << QFileInfo(path).fileName();
    for (const KeptCapture &kept : captures) adding.unannounced << QFileInfo(kept.path).fileName();
    if (const auto written = adding.write(mKeptNotesPath); !written) {
      HVLogWithPrefix(LogCategory::Bin | LogCategory::Error,
                      "The kept captures are not noted before they are added: %s",
                      qPrintable(written.error()));
    }
  }
  QStringList added;
  for (const KeptCapture &kept : captures) {
    auto capture = CaptureInfo::create();
    capture->setFilePath(kept.path);
    capture->setSize(kept.size);
    capture->setThumbNail(kept.thumbnail);
    // The title typed in its editor, else its date.
    capture->setTitle(notes ? notes->titles.value(QFileInfo(kept.path).fileName(), kept.title)
                            : kept.title);
    auto item = addItemWithCaptureInfo(capture);
    if (!item) {
      HVLogWithPrefix(LogCategory::Error, "The capture %s could not be added to the history: %s",
                      qPrintable(kept.path), qPrintable(item.error().text));
      continue;
    }
    // An image's record holds no picture, as when a share adds it; a movie's keeps its poster.
    if (!kept.movie) capture->setThumbNail({});
    HVLogWithPrefix(LogCategory::Normal,
                    "The %s %s of an earlier run is added to the history as %s",
                    kept.movie ? "recording" : "image", qPrintable(kept.path), qPrintable(*item));
    added << *item;
  }
  if (!added.isEmpty() || !addedBefore.isEmpty()) Q_EMIT keptCapturesAdded(addedBefore + added);
  if (!notes) return;
  // Said: only the titles of captures still waiting in "New Captures" stay noted (read again, as
  // the titles of this run's may have been noted meanwhile).
  const auto now = KeptCaptureNotes::read(mKeptNotesPath);
  if (!now) return;
  KeptCaptureNotes waiting;
  for (auto it = now->titles.cbegin(); it != now->titles.cend(); ++it) {
    if (QFileInfo::exists(newCaptures.filePath(it.key())))
      waiting.titles.insert(it.key(), it.value());
  }
  if (waiting == *now) return;
  if (const auto written = waiting.write(mKeptNotesPath); !written) {
    HVLogWithPrefix(LogCategory::Bin | LogCategory::Error,
                    "The notes on kept captures are not updated: %s", qPrintable(written.error()));
  }
}

}  // namespace vesk
