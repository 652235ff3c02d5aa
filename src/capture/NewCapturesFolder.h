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

}  // namespace NewCapturesFolder
}  // namespace vesk
