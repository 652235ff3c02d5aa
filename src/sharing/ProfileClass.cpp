/*
 * Lists the built-in destinations' class descriptions as one table built on first use, and looks a
 * description up by its serialization key. Each row fills only the naming, icon, file-type, result
 * and internet fields; settings, factories and hooks keep their defaults.
 */
#include "sharing/ProfileClass.h"

namespace vesk {

namespace {

using enum ResultTypeKind;
// These name the last argument of describe, so each table row shows whether the destination needs
// the network.
constexpr bool kInternet = true;
constexpr bool kLocal = false;

// The arguments follow the field order of ProfileClass, from class name to internet flag. The
// texts are ASCII literals, so Latin-1 conversion leaves them unchanged.
ProfileClass describe(const char *className, const char *key, const char *name, const char *handler,
                      const char *icon, const char *buttonIcon, unsigned kinds,
                      ResultTypeKind result, bool internet) {
  return ProfileClass{QString::fromLatin1(className), QString::fromLatin1(key),
                      QString::fromLatin1(name),      QString::fromLatin1(handler),
                      QString::fromLatin1(icon),      QString::fromLatin1(buttonIcon),
                      kinds,                          result,
                      internet};
}

}  // namespace

// The table is a function-local static that is built once and never changed afterwards, so
// pointers into it stay valid for the life of the program.
const std::vector<ProfileClass> &knownProfileClasses() {
  using namespace FileTypes;
  // PhotoBucket borrows the copy destination's icons; Evernote's icon has no "Icon" suffix.
  static const std::vector<ProfileClass> classes{
      describe("FTPProfile", "ckProfile", "FTP", "FTPShareHandler", "FTPShareHandlerIcon", "bFTP",
               All, ClipboardString, kInternet),
      describe("CopyProfile", "cpProfile", "Copy", "CopyShareHandler2", "CopyShareHandlerIcon",
               "bCopy", Image, ClipboardImage, kLocal),
      describe("FacebookProfile", "fbProfile", "Facebook", "FacebookShareHandler",
               "FacebookShareHandlerIcon", "bFacebook", All, None, kInternet),
      describe("FileProfile", "fpProfile", "Save", "FileShareHandler2", "FileShareHandlerIcon",
               "bSave", All, ClipboardString, kLocal),
      describe("FlickrProfile", "flickrProfile", "Flickr", "FlickrShareHandler2",
               "FlickrShareHandlerIcon", "bFlickr", Image, ClipboardString, kInternet),
      describe("HostoraProfile", "hrProfile", "Hostora", "HostoraShareHandler2",
               "HostoraShareHandlerIcon", "bShare", All, ClipboardString, kInternet),
      describe("YoutubeProfile", "ytProfile", "YouTube", "YoutubeShareHandler",
               "YouTubeShareHandlerIcon", "bYouTube", MPEG4, ClipboardString, kInternet),
      describe("TwitterProfile", "twtProfile", "Twitter", "TwitterShareHandler",
               "TwitterShareHandlerIcon", "bTwitter", All, None, kInternet),
      describe("PhotoBucketProfile", "hvnPhotobucketProfile", "PhotoBucket",
               "PhotoBucketShareHandler", "CopyShareHandlerIcon", "bCopy", Image, ClipboardString,
               kInternet),
      describe("EvernoteProfile", "everNoteProfile", "Evernote", "EvernoteShareHandler",
               "EvernoteShareHandler", "bEvernote", Image, ClipboardString, kInternet),
  };
  return classes;
}

// Searches linearly in table order, and the first row with the key wins. An unknown or empty key
// gives nullptr. For example, "fpProfile" finds the Save row.
const ProfileClass *knownProfileClass(const QString &serializationKey) {
  for (const ProfileClass &known : knownProfileClasses()) {
    if (known.serializationKey == serializationKey) return &known;
  }
  return nullptr;
}

}  // namespace vesk
