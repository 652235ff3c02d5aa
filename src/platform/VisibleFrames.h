#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <expected>
#include <span>
#include <vector>

class QScreen;
typedef struct _XDisplay Display;

namespace vesk {

// Space a panel or dock reserves along the root window's edges, as EWMH's _NET_WM_STRUT_PARTIAL
// gives it (X11 device pixels): the thickness from each edge of the root window and the stretch
// along that edge. A plain _NET_WM_STRUT reserves the whole length of each edge.
struct Strut {
  int left = 0, right = 0, top = 0, bottom = 0;
  int leftStartY = 0, leftEndY = 0;
  int rightStartY = 0, rightEndY = 0;
  int topStartX = 0, topEndX = 0;
  int bottomStartX = 0, bottomEndX = 0;

  // A strut without the partial form: every side covers its whole edge.
  static Strut wholeEdges(int left, int right, int top, int bottom);
};

// The part of each monitor that panels and docks leave free, worked out per monitor from the
// struts (X11's _NET_WORKAREA is one rectangle for the whole desktop, which is wrong as soon as
// monitors differ in size or only one has a panel).
namespace VisibleFrames {

// The visible frame of each monitor (root-window device pixels), in the order given. A strut
// applies to a monitor whose stretch along the strut's edge it touches and which it does not cover
// whole (a panel on an inner edge between two monitors reserves from the root's edge across the
// monitor beside it; that one keeps its full width).
std::vector<QRect> fromStruts(QSize rootSize, std::span<const QRect> monitors, std::span<const Strut> struts);

// The struts of every viewable top-level client: the windows of _NET_CLIENT_LIST, or the root's
// children where no window manager keeps that list. GUI thread (Qt's X connection). An error when
// X11 is not there.
std::expected<std::vector<Strut>, QString> readStruts(Display *display);

// The visible frame of each screen in y-up global coordinates (points, y up), in the order
// given. On X11 from the struts; elsewhere, or when they cannot be read, from Qt's available
// geometry.
std::vector<QRectF> visibleFramesOfScreens(std::span<QScreen *const> screens);

}  // namespace VisibleFrames
}  // namespace vesk
