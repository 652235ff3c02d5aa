#pragma once

#include <QRegion>

class QWidget;

namespace vesk::OpaqueCover {

// GUI thread only. Widgets that paint every pixel of theirs (Qt::WA_OpaquePaintEvent) hide what
// lies below them; Qt leaves that out of a widget's paint only for its own opaque children and
// its opaque siblings, not for the children of a sibling above it.

// Where `root`'s visible descendants that paint every pixel show, clipped by their parents, in
// `root`'s coordinates. Descendants in windows of their own are left out.
QRegion opaqueDescendants(const QWidget &root);

// What of `widget` its siblings stacked above it, or their descendants, hide by painting every
// pixel, in `widget`'s coordinates.
QRegion hiddenFromAbove(const QWidget &widget);

}  // namespace vesk::OpaqueCover
