#pragma once

#include <QDateTime>
#include <QImage>
#include <QMetaType>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vesk {

// The record of one capture as it travels from capture through an editor, a share and the history.
// Shared between threads as std::shared_ptr<CaptureInfo>: a share thread writes the link and flags
// while the GUI thread may read, so every field is guarded and getters return copies.
class CaptureInfo {
 public:
  using Ptr = std::shared_ptr<CaptureInfo>;
  // Makes a video thumbnail from a movie file; installed by the history at start-up.
  using ThumbnailProvider = std::function<QImage(const QString &moviePath)>;

  CaptureInfo() = default;
  static Ptr create() { return std::make_shared<CaptureInfo>(); }
  static void setThumbnailProvider(ThumbnailProvider provider);

  QSizeF size() const;
  void setSize(QSizeF size);
  QString url() const;
  void setUrl(const QString &url);
  QString filePath() const;
  void setFilePath(const QString &path);
  QString title() const;
  void setTitle(const QString &title);
  QString shareLocation() const;
  void setShareLocation(const QString &location);
  QString fileType() const;
  void setFileType(const QString &type);
  bool isAlreadyShared() const;
  void setIsAlreadyShared(bool shared);
  bool isSharedToInternet() const;
  void setIsSharedToInternet(bool shared);
  QImage thumbNail() const;
  void setThumbNail(const QImage &image);
  QVariantMap profileSpecificInfo() const;          // empty map = none
  void setProfileSpecificInfo(const QVariantMap &info);
  QString profileGUID() const;
  void setProfileGUID(const QString &guid);
  QDateTime lastModified() const;                   // invalid = none
  void setLastModified(const QDateTime &date);
  QDateTime createDate() const;
  void setCreateDate(const QDateTime &date);
  bool isDirty() const;
  void setIsDirty(bool dirty);
  qint32 version() const;
  void setVersion(qint32 version);
  QVariantMap profileDictionary() const;            // empty map = none
  void setProfileDictionary(const QVariantMap &dictionary);
  std::optional<qint64> uploadId() const;
  void setUploadId(std::optional<qint64> id);

  // Derived from the extension of filePath, compared case-sensitively.
  bool isVideo() const;
  bool isImage() const { return !isVideo(); }
  bool isMP4() const;
  // The kind of capture file; the numbers are those the history and the destinations have always
  // used.
  enum class ItemType : qint32 { Other = 0, PNG = 1, SWF = 3, MP4 = 4, MOV = 5 };
  ItemType itemType() const;

  // A new record with the copied fields of the record (not the share location, the
  // dates, the dirty flag or the version). A video copy gets the thumbnail, made from the movie
  // through the installed provider when the source has none.
  Ptr copy() const;

  // The record a capture starts a new history item with: only what describes the capture itself
  // (its file, size, kind, title and, for a movie, its first picture). What shares wrote (a link,
  // a destination's keys, the shared flags, the button and profile it went to, an upload) stays
  // with the item it was written for; a field added to the record is a share's unless named here.
  Ptr asNewCapture() const;

 private:
  mutable std::mutex mMutex;
  QSizeF mSize{0, 0};
  QString mUrl;
  QString mFilePath;
  QString mTitle;
  QString mShareLocation;
  QString mFileType;
  bool mIsAlreadyShared = false;
  bool mIsSharedToInternet = false;
  QImage mThumbNail;
  QVariantMap mProfileSpecificInfo;
  QString mProfileGUID;
  QDateTime mLastModified;
  QDateTime mCreateDate;
  bool mIsDirty = false;
  qint32 mVersion = 2;
  QVariantMap mProfileDictionary;
  std::optional<qint64> mUploadId;
};

}  // namespace vesk

Q_DECLARE_METATYPE(vesk::CaptureInfo::Ptr)
