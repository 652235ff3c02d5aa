#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <expected>

namespace vesk {

// What the history keeps about the captures a run leaves in "New Captures" beyond their files, for
// the start that adds them to the history (BinKeptCaptures.cpp):
//  - the title typed for a capture whose editor or compose sheet was open, by its file name: noted
//    as the sheet opens (a kill may follow) and as the program ends;
//  - the captures a start is adding, by file name, until the toast that names them has shown: a
//    start killed in between leaves them noted, and the next start names those that have left
//    "New Captures" (they were added) in its own toast.
// One small XML property list (BinPaths::keptCaptureNotesPath()), read whole through the guarded
// reader and replaced atomically; one that is no such list is kept aside (".corrupt") and the notes
// start empty. One that cannot be read is left as it is: reading it is an error, so nothing writes
// over it. GUI thread.
struct KeptCaptureNotes {
  QMap<QString, QString> titles;   // file name in "New Captures" -> title typed
  QStringList unannounced;         // file names in "New Captures"

  bool isEmpty() const { return titles.isEmpty() && unannounced.isEmpty(); }
  bool operator==(const KeptCaptureNotes &) const = default;

  // The notes at `path`: none when there is no file.
  static std::expected<KeptCaptureNotes, QString> read(const QString &path);
  // Replaces the file at `path` (removes it when the notes are empty).
  std::expected<void, QString> write(const QString &path) const;
};

}  // namespace vesk
