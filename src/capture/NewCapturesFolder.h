#pragma once

#include <QString>
#include <expected>

namespace vesk {

// Where a new capture's file goes before it is shared: the "New Captures" folder of the private
// temporary folder. The history store names these files once it exists; until then this is the one
// place that does.
namespace NewCapturesFolder {

QString path();
// A free path for a new still image in the folder (created 0700 when missing).
std::expected<QString, QString> tempImageFilepath();
// A free path for a new recording with `extension` ("swf", "mov") in the folder.
std::expected<QString, QString> tempMovieFilepath(const QString &extension);

}  // namespace NewCapturesFolder
}  // namespace vesk
