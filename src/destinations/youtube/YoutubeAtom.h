#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <expected>
#include <vector>

namespace vesk {

// The video service's documents: the Atom entry of a video as it answers, the entry the program
// uploads with a video, and its plain-text "Name=value" replies. Pure functions on bytes, for any
// thread.
namespace YoutubeAtom {

inline constexpr const char *kAtomNamespace = "http://www.w3.org/2005/Atom";
inline constexpr const char *kMediaNamespace = "http://search.yahoo.com/mrss/";
inline constexpr const char *kCategoryScheme =
    "http://gdata.youtube.com/schemas/2007/categories.cat";
inline constexpr const char *kDeveloperTagScheme =
    "http://gdata.youtube.com/schemas/2007/developertags.cat";

// What the program needs of a video's entry.
struct Entry {
  QString identifier;  // <id>: ends "/feeds/api/videos/<video id>"
  QString selfLink;    // <link rel="self" href=...>: where the entry is read and deleted
  QString title;       // <title>, empty when it has none
  QDateTime published; // <published>, invalid when it has none
};

// Why bytes were not read as an entry.
struct ReadError {
  enum class Kind {
    Malformed,   // not well-formed XML, or past the XML reader's limits
    NotAnEntry,  // no Atom <entry> at the root
    Incomplete,  // an entry without an identifier or a self link
  };
  Kind kind = Kind::Malformed;
  QString text;  // for the log
};

// The Atom <entry> document's identifier and self link; an error when the bytes are not such an
// entry or lack either.
std::expected<Entry, ReadError> readEntry(const QByteArray &document);
// True when the bytes are an Atom <feed> document.
bool isFeed(const QByteArray &document);
// The entries of an Atom <feed> document, in its order; those without an identifier or a self
// link are left out.
std::expected<std::vector<Entry>, ReadError> readFeed(const QByteArray &document);

// The video id: the identifier's last path component, which must be letters, digits, "-" or "_"
// (it goes into links and markup); empty when it is anything else.
QString videoId(const QString &identifier);

// The upload's metadata entry: a media group with the title, the category in the category scheme,
// the developer tag in the developer-tag scheme and the keywords.
QByteArray uploadEntry(const QString &title, const QString &category, const QString &developerTag,
                       const QString &keywords);

// The value of the first "Name=value" line of a plain-text reply; empty when there is none.
QString lineValue(const QByteArray &reply, const QByteArray &name);

}  // namespace YoutubeAtom
}  // namespace vesk
