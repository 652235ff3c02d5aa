#pragma once

#include <QRegion>
#include <optional>

class QImage;
class QWidget;

namespace vesk {

// How a window with see-through parts (clear or translucent pixels: pop-overs, black windows,
// tooltips, toasts, palettes, the animation overlay) shows on the desktop.
//  Translucent: the window system blends its pixels with what lies below, by alpha. On X11 that
//    takes a compositing manager; Wayland and the off-screen platform always blend.
//  ShapeClipped: an X server without a compositing manager shows an ARGB window's colour bytes as
//    they are, so its clear pixels come out as black boxes. There the window is clipped to its
//    shape instead (the X shape extension, through QWidget::setMask): what it paints with at least
//    kShapeAlpha shows, the rest of its rectangle shows the desktop.
enum class SeeThroughMode { Translucent, ShapeClipped };

// GUI thread only.
namespace SeeThrough {

// Pixels with at least this alpha (of 255) belong to a window's shape. A quarter keeps the
// translucent plates and panels and drops the thin fringe of blurs and glows.
inline constexpr int kShapeAlpha = 64;

// The one decision for every see-through window: ShapeClipped on X11 when no client owns the
// _NET_WM_CM_S<n> selection of the window's X screen (no compositing manager), Translucent
// otherwise. A forced mode wins.
SeeThroughMode modeFor(const QWidget &window);
// Makes every later decision `mode` (the gallery and tests show both looks on any platform);
// nullopt asks the X server again.
void forceMode(std::optional<SeeThroughMode> mode);

// The shape of `window` as its pixels show it, in widget coordinates: the window rendered with
// its children (ignoring any mask it has), pixels of at least kShapeAlpha. Where children that
// paint all their pixels (Qt::WA_OpaquePaintEvent) show, nothing is rendered: that is shape.
QRegion paintedShape(QWidget &window);
// The same for an image already rendered (any format with alpha).
QRegion shapeOfImage(const QImage &image);

}  // namespace SeeThrough
}  // namespace vesk
