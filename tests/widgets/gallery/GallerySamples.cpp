/*
 * Holds a table of pixels the gallery pictures must show and checks them. Each Sample names a
 * picture, computes its point from the picture's size, and gives the expected colour with a
 * per-channel tolerance. checkSamples loads each PNG, guards against missing files and
 * out-of-range points, and compares RGB. over() and bytes() derive the expected colour of
 * translucent fills with and without a compositor, so a composited picture and its no-compositor
 * twin expect different colours at the same point.
 */
#include "GallerySamples.h"

#include <QImage>
#include <QSize>
#include <cstdio>
#include <functional>
#include <vector>

namespace vesk::gallery {

namespace {

// Pictures shot with a backdrop have this much of it around them.
constexpr int kPad = 12;

// Must equal the grey the pages shoot translucent windows over; over() mixes with the same 128.
const QColor kDesktop(128, 128, 128);
const QColor kShapeFill(150, 190, 230);

// `alpha` of `colour` over the grey desktop, as a composited picture shows it.
QColor over(const QColor &colour, double alpha) {
  // Blends each channel toward 128 by 1 - alpha. For example, (60, 120, 200) at 0.5 gives (94,
  // 124, 164), and black at 0.3 gives 90.
  auto mix = [&](int c) { return int(std::lround(c * alpha + 128 * (1 - alpha))); };
  return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

// `alpha` of `colour` as an X server without a compositing manager shows it: the premultiplied
// colour bytes as they are.
QColor bytes(const QColor &colour, double alpha) {
  // Only scales by alpha, with no desktop mixed in. A channel of 200 at 0.75 gives 150 here, but
  // 182 from over().
  auto scale = [&](int c) { return int(std::lround(c * alpha)); };
  return QColor(scale(colour.red()), scale(colour.green()), scale(colour.blue()));
}

// `file` is the picture name without ".png"; `what` only labels messages. The tolerance is the
// largest allowed difference in each of red, green and blue. Alpha is never compared.
struct Sample {
  const char *file;
  const char *what;
  std::function<QPoint(QSize)> where;  // from the picture's size
  QColor colour;
  int tolerance;
};

// Qt pixel coordinates with the origin at the top left, for pictures that are not drawn y-up. yUp
// converts instead: yUp(45, 65, 120) is row 54.
QPoint at(int x, int y) { return QPoint(x, y); }

// A y-up drawing of height `height` (no backdrop): Qt row of y-up row `y`.
QPoint yUp(int x, int y, int height) { return QPoint(x, height - 1 - y); }

const QColor kPanel = QColor::fromRgbF(0.1f, 0.1f, 0.1f);  // the attached window's fill, alpha 0.75

// Points offset by kPad belong to pictures shot with the backdrop; the others, such as the
// roll-over buttons, path shapes and shadow view, have none. A picture may appear in several
// entries; each entry is checked and counted on its own. The table is rebuilt on every call.
std::vector<Sample> samples() {
  return {
      // Roll-over buttons (22 high at (10, 6) on a light panel): the plate's left cap per state.
      {"rollover-rest", "at rest only the title shows", [](QSize) { return at(13, 17); }, QColor(232, 232, 232), 3},
      {"rollover-hovered", "hovered: grey 0.6 plate", [](QSize) { return at(13, 17); }, QColor(153, 153, 153), 6},
      {"rollover-pressed", "pressed: grey 0.5 plate", [](QSize) { return at(13, 18); }, QColor(128, 128, 128), 6},
      {"rollover-on", "on: grey 0.5 plate", [](QSize) { return at(13, 17); }, QColor(128, 128, 128), 6},

      {"borderlesswindow-opaque", "opaque window: black", [](QSize) { return at(kPad + 80, kPad + 45); },
       Qt::black, 2},
      {"borderlesswindow-opaque", "backdrop around it", [](QSize) { return at(4, 4); }, kDesktop, 2},

      {"blackwindow", "translucent black inside", [](QSize) { return at(kPad + 30, kPad + 60); },
       over(Qt::black, 199 / 255.0), 4},
      {"blackwindow", "clear beyond the rounded corner", [](QSize) { return at(kPad, kPad); }, kDesktop, 4},
      {"blackwindow-no-compositor", "black inside", [](QSize) { return at(kPad + 30, kPad + 60); },
       Qt::black, 4},
      {"blackwindow-no-compositor", "the desktop, not black, beyond the corner",
       [](QSize) { return at(kPad, kPad); }, kDesktop, 4},

      // 124 x 60 pop-overs: a 120 x 40 view, a margin of 2 and 16 of arrow.
      {"maattachedwindow-side-01", "panel below the arrow", [](QSize) { return at(kPad + 10, kPad + 50); },
       over(kPanel, 0.75), 4},
      {"maattachedwindow-side-01", "clear beside the arrow", [](QSize) { return at(kPad + 5, kPad + 5); },
       kDesktop, 4},
      {"maattachedwindow-side-01-no-compositor", "dark panel", [](QSize) { return at(kPad + 10, kPad + 50); },
       bytes(kPanel, 0.75), 4},
      {"maattachedwindow-side-01-no-compositor", "the desktop, not black, beside the arrow",
       [](QSize) { return at(kPad + 5, kPad + 5); }, kDesktop, 4},
      {"maattachedwindow-side-09-no-compositor", "dark panel above the arrow",
       [](QSize) { return at(kPad + 100, kPad + 10); }, bytes(kPanel, 0.75), 4},
      {"maattachedwindow-side-09-no-compositor", "the desktop beside the arrow, near the right",
       [](QSize) { return at(kPad + 118, kPad + 55); }, kDesktop, 4},

      // Tooltips over the desktop: the plate's left end (a round end), the bubble below its text.
      {"tooltip-plate", "plate: black at 0.3", [](QSize s) { return at(kPad + (s.height() - 2 * kPad) / 2 - 2, s.height() / 2); },
       over(Qt::black, 0.3), 4},
      {"tooltip-plate", "clear corner", [](QSize) { return at(kPad, kPad); }, kDesktop, 4},
      {"tooltip-plate-no-compositor", "plate: black",
       [](QSize s) { return at(kPad + (s.height() - 2 * kPad) / 2 - 2, s.height() / 2); }, Qt::black, 4},
      {"tooltip-plate-no-compositor", "the desktop at the corner", [](QSize) { return at(kPad, kPad); },
       kDesktop, 4},
      {"tooltip-bubble", "bubble: black at 0.9", [](QSize s) { return at(kPad + 40, s.height() - kPad - 14); },
       over(Qt::black, 0.9), 4},
      {"tooltip-bubble-no-compositor", "bubble: black", [](QSize s) { return at(kPad + 40, s.height() - kPad - 14); },
       Qt::black, 4},
      {"tooltip-bubble-no-compositor", "the desktop beyond the bubble", [](QSize) { return at(kPad + 3, kPad + 3); },
       kDesktop, 4},
      {"tooltip-plain", "clear corner", [](QSize) { return at(kPad + 1, kPad + 1); }, kDesktop, 4},
      {"tooltip-plain-no-compositor", "the desktop, not a black box, at the corner",
       [](QSize) { return at(kPad + 1, kPad + 1); }, kDesktop, 4},
      {"tooltip-plain-no-compositor", "the desktop, not a black box, at the far corner",
       [](QSize s) { return at(s.width() - kPad - 2, s.height() - kPad - 2); }, kDesktop, 4},

      // 440 x 120, y up: each shape filled, white between them.
      {"pathshapes", "rounded rect", [](QSize) { return yUp(45, 65, 120); }, kShapeFill, 3},
      {"pathshapes", "body under the tab", [](QSize) { return yUp(130, 65, 120); }, kShapeFill, 3},
      {"pathshapes", "the tab", [](QSize) { return yUp(110, 96, 120); }, kShapeFill, 3},
      {"pathshapes", "beside the tab", [](QSize) { return yUp(150, 96, 120); }, Qt::white, 3},
      {"pathshapes", "above the tab", [](QSize) { return yUp(110, 112, 120); }, Qt::white, 3},
      {"pathshapes", "plate", [](QSize) { return yUp(225, 65, 120); }, kShapeFill, 3},
      {"pathshapes", "first triangle", [](QSize) { return yUp(298, 58, 120); }, kShapeFill, 3},
      {"pathshapes", "between the triangles", [](QSize) { return yUp(317, 65, 120); }, Qt::white, 3},
      {"pathshapes", "bar", [](QSize) { return yUp(220, 17, 120); }, kShapeFill, 3},
      {"pathshapes", "between the bar and the shapes", [](QSize) { return yUp(220, 33, 120); }, Qt::white, 3},

      {"gradient-blue-button-bar-0", "first stop at the left", [](QSize) { return at(0, 30); },
       QColor::fromRgbF(0.65f, 0.65f, 0.85f), 3},
      {"gradient-blue-button-bar-0", "last stop at the right", [](QSize) { return at(199, 30); },
       QColor::fromRgbF(0.75f, 0.75f, 0.95f), 3},

      {"stretchedimageview-blackback-240x120", "translucent black inside",
       [](QSize) { return at(kPad + 120, kPad + 60); }, over(Qt::black, 199 / 255.0), 4},
      {"stretchedimageview-blackback-240x120", "clear corner", [](QSize) { return at(kPad, kPad); }, kDesktop, 4},
      {"stretchedimageview-hidden-middle", "the desktop through the hidden middle",
       [](QSize) { return at(kPad + 80, kPad + 50); }, kDesktop, 4},
      // Tile 16 x 16, dark with a light hole in rows 4-11; offset -6 puts the first tile's top at
      // row 150 of the 160-high view.
      {"tiledimageview-film-strip", "a sprocket hole", [](QSize) { return at(kPad + 8, kPad + 156); },
       QColor(230, 230, 230), 10},
      {"tiledimageview-film-strip", "film between the holes", [](QSize) { return at(kPad + 8, kPad + 151); },
       QColor(30, 30, 30), 6},
      {"hvnshadowview", "its own background", [](QSize) { return at(5, 5); }, QColor(210, 210, 210), 3},
      {"hvnshadowview", "white under the shadowed view", [](QSize) { return at(120, 80); }, Qt::white, 3},
      {"whitebackgroundview", "white inside", [](QSize) { return at(kPad + 60, kPad + 40); }, Qt::white, 2},
      {"whitebackgroundview", "black border", [](QSize) { return at(kPad, kPad + 40); }, Qt::black, 2},
      {"imageanimator-half-way-fading-in", "the picture at half opacity",
       [](QSize) { return at(kPad + 3, kPad + 3); }, over(QColor(60, 120, 200), 0.5), 4},
      {"viewsnapshot-bounds", "the snapshot's background", [](QSize) { return at(kPad + 5, kPad + 5); },
       QColor(40, 90, 150), 3},
      {"hvndropdowncolorwell-blue", "the swatch", [](QSize) { return at(kPad + 22, kPad + 12); },
       QColor(0, 0, 255), 3},
      // The colour panel recoloured the text only: the background keeps its own colour.
      {"selectivecolorwelltextview", "background, not the text's colour", [](QSize s) { return at(s.width() - 12, s.height() - 8); },
       QColor(255, 250, 225), 2},
  };
}

}  // namespace

// Returns the number of failed entries, so 0 means every sample matched. An entry whose file is
// missing or unreadable, or whose point falls outside the image, counts as one failure and skips
// the colour test.
int checkSamples(const QDir &folder) {
  int failures = 0;
  for (const Sample &s : samples()) {
    const QString file = folder.filePath(QString::fromLatin1(s.file) + QStringLiteral(".png"));
    const QImage image(file);
    if (image.isNull()) {
      std::fprintf(stderr, "gallery check: %s.png is missing or unreadable\n", s.file);
      ++failures;
      continue;
    }
    const QPoint p = s.where(image.size());
    // A picture smaller than the layout expects, for example with s.width() - 12 on a narrow one,
    // is reported here rather than read out of range.
    if (!image.rect().contains(p)) {
      std::fprintf(stderr, "gallery check: %s.png (%s): (%d, %d) is outside %dx%d\n", s.file, s.what, p.x(),
                   p.y(), image.width(), image.height());
      ++failures;
      continue;
    }
    const QColor got = image.pixelColor(p);
    // Each channel is compared on its own. With an expected value of 90 and a tolerance of 4,
    // values from 86 to 94 pass.
    const bool ok = std::abs(got.red() - s.colour.red()) <= s.tolerance &&
                    std::abs(got.green() - s.colour.green()) <= s.tolerance &&
                    std::abs(got.blue() - s.colour.blue()) <= s.tolerance;
    if (!ok) {
      std::fprintf(stderr, "gallery check: %s.png (%s): (%d, %d) is %s, expected %s\n", s.file, s.what, p.x(),
                   p.y(), qPrintable(got.name()), qPrintable(s.colour.name()));
      ++failures;
    }
  }
  // The table is built again here only for its size.
  std::printf("gallery check: %d of %zu samples wrong\n", failures, samples().size());
  return failures;
}

}  // namespace vesk::gallery
