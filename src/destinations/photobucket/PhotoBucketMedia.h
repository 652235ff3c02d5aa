#pragma once

#include <QString>
#include <QUrl>

namespace vesk {

// One picture or video on Photobucket: what an upload sends (type, name, title, description) and
// what it gets back (the file's URL and its page's). A plain value.
struct PhotoBucketMedia {
  enum class Type { Image = 0, Video = 1 };

  Type type = Type::Image;
  QString name;  // the file name sent with an upload
  QString title;
  QString mediaDescription;
  QUrl url;        // the media file
  QUrl browseUrl;  // the media's page
};

}  // namespace vesk
