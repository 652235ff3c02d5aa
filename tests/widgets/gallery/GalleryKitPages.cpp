// Gallery pages of the buttons, links, tooltips, gradients, shapes and shadows.

#include "GalleryPages.h"
#include "GalleryWriter.h"
#include "widgets/AMShading.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/CTGradient.h"
#include "widgets/Hyperlink.h"
#include "widgets/HyperlinkTextField.h"
#include "widgets/LinkButton.h"
#include "widgets/PathShapes.h"
#include "widgets/ShadowHelper.h"
#include "widgets/TooltipBarView.h"
#include "widgets/TooltipManager.h"
#include "widgets/TooltipView.h"
#include "widgets/VeskButton.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace vesk::gallery {

namespace {

// Backdrops: kPanelGrey fills the button panels, and kDesktop is the grey that tooltip windows are
// shot over; kDesktop must stay (128, 128, 128), because GallerySamples expects that grey and its
// over() mixes with 128.
const QColor kPanelGrey(64, 64, 64);
const QColor kDesktop(128, 128, 128);

// A plain container with a background colour, to put child widgets on.
struct Panel {
  // The panel owns its widget by value, so the children created below with `new` and this widget
  // as parent are deleted when the Panel goes out of scope at the end of each block.
  QWidget widget;
  explicit Panel(QSize size, const QColor &background) {
    widget.resize(size);
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Window, background);
    widget.setPalette(pal);
    // Auto-fill makes the palette's Window colour paint behind the children; otherwise the shot
    // would not show the chosen background.
    widget.setAutoFillBackground(true);
  }
};

// Paints into a fresh image in a y-up painter (as the kit's views draw) and saves it.
void drawYUp(GalleryWriter &writer, const QString &name, QSize size, const QColor &background,
             const std::function<void(QPainter &)> &draw) {
  // In listing mode only the name is recorded: an empty image is saved and nothing is painted.
  if (writer.listing()) return writer.save(name, {});
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Translating by the height and then flipping y puts y = 0 on the bottom row, so y-up point y
  // lands on image row height - y (for a 120-high image, y 65 falls at 55).
  painter.translate(0, size.height());
  painter.scale(1, -1);
  draw(painter);
  // The painter is ended before saving so that all painting is flushed and the image is no longer
  // in use.
  painter.end();
  writer.save(name, image);
}

// Lays out one button on a 120 x 44 panel, 80 x 24 at (20, 10), which centres it: 20 + 80 + 20 =
// 120 across and 10 + 24 + 10 = 44 down. Text is black on the yellow look and white on the grey
// one.
void veskButton(GalleryWriter &writer, const QString &name, bool yellow, bool pressed, bool enabled) {
  Panel panel(QSize(120, 44), kPanelGrey);
  auto *button = new VeskButton(&panel.widget);
  button->setText(QStringLiteral("Share"));
  button->setTextColor(yellow ? Qt::black : Qt::white);
  button->cell().setIsYellow(yellow);
  // setDown shows the pressed look without any mouse event; setEnabled(false) gives the disabled
  // look.
  button->setDown(pressed);
  button->setEnabled(enabled);
  button->setGeometry(20, 10, 80, 24);
  writer.shoot(name, panel.widget);
}

}  // namespace

// Shoots five VeskButton combinations of colour, pressed and enabled, then an image button, one
// tooltip bar in three states, and the link widgets. Each picture name is unique.
void buttonsAndLinks(GalleryWriter &writer) {
  veskButton(writer, QStringLiteral("veskbutton-grey"), false, false, true);
  veskButton(writer, QStringLiteral("veskbutton-grey-pressed"), false, true, true);
  veskButton(writer, QStringLiteral("veskbutton-grey-disabled"), false, false, false);
  veskButton(writer, QStringLiteral("veskbutton-yellow"), true, false, true);
  veskButton(writer, QStringLiteral("veskbutton-yellow-pressed"), true, true, true);
  {
    Panel panel(QSize(120, 44), kPanelGrey);
    auto *button = new VeskButton(&panel.widget);
    // A 16 x 16 transparent pixmap with a blue disc inset by 1 px. The painter is ended before
    // setImage so the pixmap is no longer being painted.
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(90, 170, 255));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    p.end();
    button->setImage(icon);
    button->setGeometry(40, 8, 40, 28);
    writer.shoot(QStringLiteral("veskbutton-image"), panel.widget);
  }

  {
    // One bar is shot three times. Each setText replaces the text and its second argument before
    // the next shot. The value 310 lies 10 short of the bar's 320 width, which gives the
    // right-edge case.
    Panel row(QSize(320, 24), QColor(40, 40, 40));
    auto *bar = new TooltipBarView(&row.widget);
    bar->setGeometry(0, 2, 320, 20);
    bar->setText(QStringLiteral("Share to Hostora"), 120);
    writer.shoot(QStringLiteral("tooltipbarview"), row.widget);
    bar->setText(QStringLiteral("Copies the capture to the clipboard"), 310);
    writer.shoot(QStringLiteral("tooltipbarview-right-edge"), row.widget);
    bar->setText(QStringLiteral("A tooltip text far too long for its bar: it starts at the left edge and is cut at "
                                "the tail, wherever its centre would be"), 160);
    writer.shoot(QStringLiteral("tooltipbarview-truncated"), row.widget);
  }

  {
    Panel panel(QSize(240, 70), Qt::white);
    // Three identical links stacked in rows starting at y 0, 20 and 40, differing only in
    // alignment.
    auto *left = new LinkButton(QStringLiteral("See what's new!"), &panel.widget);
    left->setGeometry(0, 0, 240, 20);
    auto *centre = new LinkButton(QStringLiteral("See what's new!"), &panel.widget);
    centre->setAlignment(Qt::AlignHCenter);
    centre->setGeometry(0, 20, 240, 20);
    auto *right = new LinkButton(QStringLiteral("See what's new!"), &panel.widget);
    right->setAlignment(Qt::AlignRight);
    right->setGeometry(0, 40, 240, 30);  // 30 high: the larger text
    writer.shoot(QStringLiteral("linkbutton-left-centre-right"), panel.widget);
  }
  {
    Panel panel(QSize(240, 60), Qt::white);
    auto *plain = new HyperlinkTextField(QStringLiteral("Create an account"), &panel.widget);
    plain->setGeometry(8, 6, 220, 20);
    auto *hover = new HyperlinkTextField(QStringLiteral("Forgot your password?"), &panel.widget);
    hover->setGeometry(8, 32, 220, 20);
    hover->setMouseOverTextColor(QColor(200, 40, 40));
    // This forces the hover colour without a real pointer over the field, so one picture shows
    // both the rest state and the hover state.
    hover->applyMouseOverTextColor();
    writer.shoot(QStringLiteral("hyperlinktextfield-rest-and-hover"), panel.widget);
  }
  {
    Panel panel(QSize(240, 30), Qt::white);
    auto *label = new QLabel(QStringLiteral("What is Hostora?"), &panel.widget);
    label->setGeometry(8, 6, 220, 20);
    (void)NSTextFieldHyperlinkCategory::setHyperLink(label, QStringLiteral("https://example.com/whatishostora"));
    writer.shoot(QStringLiteral("textfield-sethyperlink"), panel.widget);
  }
}

namespace {


// Chooses which writer call takes the picture. The "-no-compositor" pictures are checked in
// GallerySamples against premultiplied bytes over the desktop grey.
enum class Look { Composited, WithoutCompositor };

// Builds a 200 x 100 transparent borderless window at (200, 300) holding one TooltipView with the
// default text attributes, a title and point (300, 300), the window's horizontal centre. The style
// hook runs after these defaults and before setShowTooltip and refresh, so whatever it changes is
// in the drawn frame.
void tooltip(GalleryWriter &writer, const QString &name,
             const std::function<void(TooltipView &)> &style, Look look = Look::Composited) {
  BorderlessWindow window(QRectF(200, 300, 200, 100), QStringLiteral("TooltipView"));
  window.makeTransparent(BorderlessWindow::Transparency::Transparent);
  // The view is parented to the stack window, so it is deleted with the window when the function
  // returns.
  auto *view = new TooltipView(&window);
  view->setTextAttributes(TooltipManager::defaultAttributes());
  view->setTitle(QStringLiteral("Capture the screen"));
  view->setPoint(QPointF(300, 300));
  view->setXDir(0, -1);
  style(*view);
  view->setShowTooltip();
  view->refresh();
  if (look == Look::WithoutCompositor)
    writer.shootWithoutCompositor(name, window, kDesktop);
  else
    writer.shoot(name, window, kDesktop);
}

}  // namespace

// The plate and bubble lambdas are shared between the composited and no-compositor shots, so each
// pair of pictures differs only in Look.
void tooltips(GalleryWriter &writer) {
  const auto plate = [](TooltipView &v) {
    v.setFontColor(Qt::white, Qt::black);
    v.setTooltipStyle(TooltipView::Style::Plate);
  };
  // Replaces the title set in tooltip() with a longer one and sets the bubble width to 180.
  const auto bubble = [](TooltipView &v) {
    v.setFontColor(Qt::white, Qt::black);
    v.setTitle(QStringLiteral("Your password must have at least six characters."));
    v.setBubbleWidth(180);
  };
  // An empty hook keeps the defaults set in tooltip().
  tooltip(writer, QStringLiteral("tooltip-plain"), [](TooltipView &) {});
  tooltip(writer, QStringLiteral("tooltip-heavy-shadow"), [](TooltipView &v) { v.setHeavyShadow(true); });
  tooltip(writer, QStringLiteral("tooltip-plate"), plate);
  tooltip(writer, QStringLiteral("tooltip-bubble"), bubble);
  tooltip(writer, QStringLiteral("tooltip-plain-no-compositor"), [](TooltipView &) {}, Look::WithoutCompositor);
  tooltip(writer, QStringLiteral("tooltip-plate-no-compositor"), plate, Look::WithoutCompositor);
  tooltip(writer, QStringLiteral("tooltip-bubble-no-compositor"), bubble, Look::WithoutCompositor);
}

// Each preset fills a 200 x 60 swatch on black in the y-up painter at its angle. GallerySamples
// expects the angle-0 blue bar's first stop at column 0 and its last at column 199.
void gradientsAndShapes(GalleryWriter &writer) {
  const QSize swatch(200, 60);
  // The gradient is held by value. The name is a Latin-1 literal that becomes the picture name.
  struct Preset { const char *name; CTGradient gradient; double angle; };
  const Preset presets[] = {
      {"gradient-aqua-selected-90", CTGradient::aquaSelectedGradient(), 90},
      {"gradient-aqua-normal-90", CTGradient::aquaNormalGradient(), 90},
      {"gradient-unified-dark-90", CTGradient::unifiedDarkGradient(), 90},
      {"gradient-gray-button-bar-90", CTGradient::grayButtonBarGradient(), 90},
      {"gradient-blue-button-bar-0", CTGradient::blueButtonBarGradient(), 0},
      {"gradient-fade-to-clear-white-0",
       CTGradient::gradientWithBeginningColor(Qt::red, QColor(255, 255, 255, 0)), 0},
  };
  for (const Preset &p : presets) {
    // Capturing by reference is fine because drawYUp calls the lambda before it returns, while p
    // and swatch are still alive.
    drawYUp(writer, QString::fromLatin1(p.name), swatch, Qt::black, [&](QPainter &painter) {
      p.gradient.fillRect(painter, QRectF(QPointF(0, 0), swatch), p.angle);
    });
  }
  drawYUp(writer, QStringLiteral("gradient-swatch-45"), QSize(80, 80), Qt::white, [](QPainter &painter) {
    CTGradient::gradientWithBeginningColor(Qt::blue, Qt::yellow).drawSwatchInRect(painter, QRectF(0, 0, 80, 80));
  });
  drawYUp(writer, QStringLiteral("gradient-radial"), QSize(80, 80), Qt::white, [](QPainter &painter) {
    CTGradient::gradientWithBeginningColor(Qt::white, QColor(0, 90, 160)).radialFillRect(painter, QRectF(0, 0, 80, 80));
  });
  // Two 90 x 50 rounded rects, at x 5 and x 105, with the same two colours: linear fill on the
  // left, bilinear on the right.
  drawYUp(writer, QStringLiteral("amshading-linear-and-bilinear"), QSize(200, 60), Qt::white, [](QPainter &painter) {
    AMShading::linearGradientFill(painter, PathShapes::bezierPathWithRoundedRect(QRectF(5, 5, 90, 50), 8),
                                  QColor(40, 40, 40), QColor(220, 220, 220));
    AMShading::bilinearGradientFill(painter, PathShapes::bezierPathWithRoundedRect(QRectF(105, 5, 90, 50), 8),
                                    QColor(40, 40, 40), QColor(220, 220, 220));
  });

  // Each shape in a cell of its own, with white between them (the tab rises 12 above its body).
  drawYUp(writer, QStringLiteral("pathshapes"), QSize(440, 120), Qt::white, [](QPainter &painter) {
    // Cells in y-up units: the rounded rect spans x 10–80; the tabbed rect spans x 95–165; the
    // plate spans x 180–270, y 50–80; and the bar spans y 8–26. The samples probe the bar at y 17
    // and the white gap at y 33, between the bar's top (26) and the shapes' bottom (40).
    painter.setPen(QPen(QColor(20, 20, 20), 1.5));
    painter.setBrush(QColor(150, 190, 230));
    painter.drawPath(PathShapes::bezierPathWithRoundedRect(QRectF(10, 40, 70, 50), 10));
    painter.drawPath(PathShapes::bezierPathWithRoundedRect(QRectF(95, 40, 70, 50), 6, QRectF(0, 0, 30, 12)));
    painter.drawPath(PathShapes::bezierPathWithPlateInRect(QRectF(180, 50, 90, 30)));
    // Four triangles 26 wide start at x 285, 323, 361 and 399, leaving 12-wide gaps; the last ends
    // at 425. Each value of the last argument gets its own cell. The samples hit the first
    // triangle at x 298 and the gap at x 317.
    for (int o = 0; o < 4; ++o)
      painter.drawPath(PathShapes::bezierPathWithTriangleInRect(QRectF(285 + o * 38, 50, 26, 30), o));
    // The radius of 9 is half the bar's height of 18.
    painter.drawPath(PathShapes::CDbezierPathWithRoundedRect(QRectF(10, 8, 420, 18), 9, 0));
  });

  drawYUp(writer, QStringLiteral("shadowhelper-rounded-rect"), QSize(160, 110), Qt::white, [](QPainter &painter) {
    const QRectF card(30, 30, 100, 60);
    // The shadow is drawn first and the card on top, so the card hides the part of the shadow
    // beneath it. In the y-up painter, offset (0, -5) moves the shadow toward the bottom of the
    // saved picture.
    ShadowHelper::drawRoundedRectShadow(painter, card, 6,
                                        ShadowStyle::shadowWithColor(QColor(0, 0, 0, 120), 10, QPointF(0, -5)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(PathShapes::bezierPathWithRoundedRect(card, 6));
  });
}

}  // namespace vesk::gallery
