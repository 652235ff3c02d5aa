/*
 * Implements the guarded capture record. Every generated getter and setter takes the record's own
 * mutex, and the file kind comes from the extension of filePath. copy and asNewCapture take one
 * locked snapshot of the source before filling a new record that no other thread can reach yet.
 * The thumbnail provider is process-wide behind its own mutex; copy fetches it only for a video
 * record without a thumbnail and calls it with no lock held.
 */
#include "core/CaptureInfo.h"

namespace vesk {

namespace {

// Guards only gThumbnailProvider; copy holds it just long enough to copy the function out, so a
// slow provider never blocks setThumbnailProvider.
std::mutex gProviderMutex;
CaptureInfo::ThumbnailProvider gThumbnailProvider;

// The extension of the last path component, as a path-extension lookup gives it ("" for none).
QString pathExtension(const QString &path) {
  // Example: "/movies/clip.MOV/" loses its trailing slash, keeps "clip.MOV" and yields "MOV",
  // which the callers' case-sensitive comparisons do not treat as a movie; "notes" yields an empty
  // string.
  QStringView name(path);
  while (name.endsWith(u'/')) {
    name.chop(1);
  }
  // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
  name = name.mid(name.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1).toString();
}

}  // namespace

void CaptureInfo::setThumbnailProvider(ThumbnailProvider provider) {
  std::lock_guard lock(gProviderMutex);
  gThumbnailProvider = std::move(provider);
}

// This form takes its value by copy and moves it in; VESK_CAPTURE_REF_FIELD takes a const
// reference and copies, matching the header's setter signatures.
#define VESK_CAPTURE_FIELD(Type, getter, setter, member) \
  Type CaptureInfo::getter() const {                     \
    std::lock_guard lock(mMutex);                        \
    return member;                                       \
  }                                                      \
  void CaptureInfo::setter(Type value) {                 \
    std::lock_guard lock(mMutex);                        \
    member = std::move(value);                           \
  }

#define VESK_CAPTURE_REF_FIELD(Type, getter, setter, member) \
  Type CaptureInfo::getter() const {                         \
    std::lock_guard lock(mMutex);                            \
    return member;                                           \
  }                                                          \
  void CaptureInfo::setter(const Type &value) {              \
    std::lock_guard lock(mMutex);                            \
    member = value;                                          \
  }

VESK_CAPTURE_FIELD(QSizeF, size, setSize, mSize)
VESK_CAPTURE_REF_FIELD(QString, url, setUrl, mUrl)
VESK_CAPTURE_REF_FIELD(QString, filePath, setFilePath, mFilePath)
VESK_CAPTURE_REF_FIELD(QString, title, setTitle, mTitle)
VESK_CAPTURE_REF_FIELD(QString, shareLocation, setShareLocation, mShareLocation)
VESK_CAPTURE_REF_FIELD(QString, fileType, setFileType, mFileType)
VESK_CAPTURE_FIELD(bool, isAlreadyShared, setIsAlreadyShared, mIsAlreadyShared)
VESK_CAPTURE_FIELD(bool, isSharedToInternet, setIsSharedToInternet, mIsSharedToInternet)
VESK_CAPTURE_REF_FIELD(QImage, thumbNail, setThumbNail, mThumbNail)
VESK_CAPTURE_REF_FIELD(QVariantMap, profileSpecificInfo, setProfileSpecificInfo,
                       mProfileSpecificInfo)
VESK_CAPTURE_REF_FIELD(QString, profileGUID, setProfileGUID, mProfileGUID)
VESK_CAPTURE_REF_FIELD(QDateTime, lastModified, setLastModified, mLastModified)
VESK_CAPTURE_REF_FIELD(QDateTime, createDate, setCreateDate, mCreateDate)
VESK_CAPTURE_FIELD(bool, isDirty, setIsDirty, mIsDirty)
VESK_CAPTURE_FIELD(qint32, version, setVersion, mVersion)
VESK_CAPTURE_REF_FIELD(QVariantMap, profileDictionary, setProfileDictionary, mProfileDictionary)
VESK_CAPTURE_FIELD(std::optional<qint64>, uploadId, setUploadId, mUploadId)

#undef VESK_CAPTURE_FIELD
#undef VESK_CAPTURE_REF_FIELD

bool CaptureInfo::isVideo() const {
  // filePath() takes and releases the lock, so the extension is parsed unlocked.
  const QString extension = pathExtension(filePath());
  return extension == u"mov" || extension == u"swf" || extension == u"mp4";
}

bool CaptureInfo::isMP4() const { return pathExtension(filePath()) == u"mp4"; }

// The extension is parsed once and tested in turn; "PNG" or "Mp4" falls through to Other.
CaptureInfo::ItemType CaptureInfo::itemType() const {
  const QString extension = pathExtension(filePath());
  if (extension == u"mp4") {
    return ItemType::MP4;
  }
  if (extension == u"mov") {
    return ItemType::MOV;
  }
  if (extension == u"swf") {
    return ItemType::SWF;
  }
  if (extension == u"png") {
    return ItemType::PNG;
  }
  return ItemType::Other;
}

CaptureInfo::Ptr CaptureInfo::copy() const {
  // Fields not copied below (share location, dates, dirty flag, version) keep their defaults in
  // the new record, so its version is 2.
  Ptr result = create();
  {
    // Fields are taken in one locked snapshot so a share thread writing the link meanwhile can
    // never leave the copy half old, half new.
    std::lock_guard lock(mMutex);
    result->mSize = mSize;
    result->mUrl = mUrl;
    result->mFilePath = mFilePath;
    result->mTitle = mTitle;
    result->mFileType = mFileType;
    result->mIsAlreadyShared = mIsAlreadyShared;
    result->mIsSharedToInternet = mIsSharedToInternet;
    result->mProfileSpecificInfo = mProfileSpecificInfo;
    result->mThumbNail = mThumbNail;
    result->mUploadId = mUploadId;
    result->mProfileGUID = mProfileGUID;
    result->mProfileDictionary = mProfileDictionary;
  }
  // No one else can reach the new record yet; the provider (which may decode a movie) runs
  // without holding the source's lock.
  if (!result->isVideo()) {
    // An image copy never carries a thumbnail, whatever the source holds.
    result->mThumbNail = QImage();
  } else if (result->mThumbNail.isNull()) {
    ThumbnailProvider provider;
    {
      std::lock_guard lock(gProviderMutex);
      provider = gThumbnailProvider;
    }
    if (provider) {
      // A null image from the provider leaves the copy without a thumbnail.
      result->mThumbNail = provider(result->mFilePath);
    }
  }
  return result;
}

CaptureInfo::Ptr CaptureInfo::asNewCapture() const {
  Ptr result = create();
  // The thumbnail is read inside the lock but kept only once the copied path shows a video.
  QImage thumbnail;
  {
    std::lock_guard lock(mMutex);
    result->mSize = mSize;
    result->mFilePath = mFilePath;
    result->mTitle = mTitle;
    result->mFileType = mFileType;
    thumbnail = mThumbNail;
  }
  // An image's thumbnail may show it without its annotations; a movie is never changed.
  if (result->isVideo()) result->mThumbNail = std::move(thumbnail);
  return result;
}

}  // namespace vesk
