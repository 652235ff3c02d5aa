#pragma once

#include <QImage>
#include <QString>

namespace vesk::NamedImage {

// The program's own artwork by its name ("blackback", "scroll-top",
// "ColorWellBorder", ...): the resource ":/images/<name>.svg" rendered at the size its document
// declares (in points) times `devicePixelRatio`, or else ":/images/<name>.png". A null image when
// neither exists. Results are cached per name and ratio; GUI thread only.
QImage load(const QString &name, qreal devicePixelRatio = 1.0);

}  // namespace vesk::NamedImage
