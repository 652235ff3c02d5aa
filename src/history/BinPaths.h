#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace vesk::BinPaths {

// Where the history keeps its items: "<Application Support>/Holvane/Vesk/Bin". Read at each call, so
// tests point it at a temporary home through the XDG variables.
QString filesRootPath();
QString binRootPath();
// New captures wait here until they are shared: "<private temporary folder>/New Captures".
QString capturesRootPath();
// What the history notes about the captures waiting there (KeptCaptureNotes):
// "<Application Support>/Holvane/Vesk/KeptCaptures.plist".
QString keptCaptureNotesPath();

// New items are numbered 1 to this, so their folder names are always eight digits.
inline constexpr int kMaxItemNumber = 99'999'999;

// An item folder's name: the item number as eight decimal digits ("00000001").
QString itemFolderName(int itemNumber);
// The number of an item folder's name; nothing unless the name is exactly eight digits and the
// number is positive, or nine digits not starting with 0 (folders an earlier version numbered past
// the eight digits: their items are still found).
std::optional<int> itemNumberFromFolderName(QStringView name);
// The number an item folder's name counts for when the history numbers on from the highest: the
// digits at its front (after any spaces and a "+"), as text is read as a number; 0 when there are
// none or the name is negative, at most the largest int. "00000007" is 7, "12 kept" 12, "Holiday" 0.
int numberReadFromFolderName(QStringView name);

// The path with its extension replaced ("…/00000001.png" -> "…/00000001.tmb").
QString replacingExtension(const QString &path, const QString &extension);
// The extension of the last path component ("" for none).
QString extensionOf(const QString &path);
// True for the extensions of the movies the program records ("swf", "mov", "mp4").
bool isMovieExtension(const QString &extension);

}  // namespace vesk::BinPaths
