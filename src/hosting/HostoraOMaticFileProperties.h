#pragma once

#include <QSizeF>
#include <QString>

namespace vesk {

// What the facade's threaded upload needs of the capture: its title, its pixel size and the path
// of its file.
struct HostoraOMaticFileProperties {
  QString title;
  QSizeF size;
  QString mediaPath;
};

}  // namespace vesk
