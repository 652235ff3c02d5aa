#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "net/HVNRESTXML.h"

// Reading the XML replies of Twitter and bit.ly by element path. Any thread.
namespace vesk::TwitterXML {

// The text of the last element at `path` ("status", "user", "screen_name": the root first);
// nothing when the root is named otherwise, an element on the way is missing or the last one has
// no text.
std::optional<QString> lastText(const HVNRESTXML::Document &document, const QStringList &path);

}  // namespace vesk::TwitterXML
