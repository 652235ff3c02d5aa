// Gallery pages of the windows, frame and image views and small controls.

#include "GalleryPages.h"
#include "GalleryWriter.h"
#include "widgets/BlackWindow.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/HVNDropDownColorWell.h"
#include "widgets/HVNScrollView.h"
#include "widgets/HVNScroller.h"
#include "widgets/HVNShadowView.h"
#include "widgets/HVNSlider.h"
#include "widgets/ImageAnimator.h"
#include "widgets/ImageAnimatorView.h"
#include "widgets/MAAttachedWindow.h"
#include "widgets/NamedImage.h"
#include "widgets/OvlVideoTimeField.h"
#include "widgets/SelectiveColorWellTextView.h"
#include "widgets/StretchedImageView.h"
#include "widgets/TiledImageView.h"
#include "widgets/ViewSnapshot.h"
#include "widgets/WhiteBackgroundView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk::gallery {

namespace {

// The grey backdrop that most shots are composed over.
const QColor kDesktop(128, 128, 128);

// Makes a sized child widget that paints its palette's Window colour; without auto-fill that
// background colour would not be drawn.
QWidget *panel(QWidget *parent, QSize size, const QColor &background) {
  auto *w = new QWidget(parent);
  w->resize(size);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, background);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
  return w;
}

// A centred label with white text, for use on dark windows and panels.
QLabel *whiteLabel(const QString &text, QWidget *parent = nullptr) {
  auto *label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(pal);
  return label;
}

// Chooses between `writer.shoot` and `writer.shootWithoutCompositor` for a shot.
enum class Look { Composited, WithoutCompositor };

// Builds a 120×40 labelled content view and attaches an `MAAttachedWindow` to the point (400, 300)
// on `side`. The optional `tune` callback restyles the window before it is shot.
void attached(GalleryWriter &writer, const QString &name, AttachedSide side,
              const std::function<void(MAAttachedWindow &)> &tune = {}, Look look = Look::Composited) {
  auto *view = whiteLabel(QStringLiteral("side %1").arg(int(side)));
  view->resize(120, 40);
  MAAttachedWindow window(*view, QPointF(400, 300), nullptr, side, 0);
  if (tune) tune(window);
  if (look == Look::WithoutCompositor)
    writer.shootWithoutCompositor(name, window, kDesktop);
  else
    writer.shoot(name, window, kDesktop);
}

// A film strip frame: dark with two rows of sprocket holes.
QImage filmTile() {
  // A 16×16 dark tile with one light rounded hole, drawn antialiased so its edges blend.
  QImage tile(16, 16, QImage::Format_ARGB32_Premultiplied);
  tile.fill(QColor(30, 30, 30));
  QPainter p(&tile);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(230, 230, 230));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(5, 4, 6, 8), 1.5, 1.5);
  return tile;
}

}  // namespace

void windows(GalleryWriter &writer) {
  {
    // An opaque frameless window with no content, shot over the backdrop.
    BorderlessWindow window(QRectF(100, 100, 160, 90));
    window.makeTransparent(BorderlessWindow::Transparency::Opaque);
    writer.shoot(QStringLiteral("borderlesswindow-opaque"), window, kDesktop);
  }
  // Each look gets its own `BlackWindow` with a white label covering the whole 240×120 window.
  for (const Look look : {Look::Composited, Look::WithoutCompositor}) {
    BlackWindow window(QRectF(100, 100, 240, 120));
    auto *label = whiteLabel(QStringLiteral("BlackWindow"), &window);
    label->setGeometry(0, 0, 240, 120);
    if (look == Look::WithoutCompositor)
      writer.shootWithoutCompositor(QStringLiteral("blackwindow-no-compositor"), window, kDesktop);
    else
      writer.shoot(QStringLiteral("blackwindow"), window, kDesktop);
  }
  // Shoots each of the twelve sides in turn. The side number is zero-padded to two digits, giving
  // names from "maattachedwindow-side-00" to "-11" that sort in side order.
  for (int s = 0; s < 12; ++s)
    attached(writer, QStringLiteral("maattachedwindow-side-%1").arg(s, 2, 10, QLatin1Char('0')), AttachedSide(s));
  attached(writer, QStringLiteral("maattachedwindow-no-arrow"), AttachedSide::Below,
           [](MAAttachedWindow &w) { w.setHasArrow(false); });
  attached(writer, QStringLiteral("maattachedwindow-square-corner-beside-arrow"), AttachedSide::BelowRightward,
           [](MAAttachedWindow &w) { w.setDrawsRoundCornerBesideArrow(false); });
  attached(writer, QStringLiteral("maattachedwindow-side-01-no-compositor"), AttachedSide::Below, {},
           Look::WithoutCompositor);
  attached(writer, QStringLiteral("maattachedwindow-side-09-no-compositor"), AttachedSide::AboveRightward, {},
           Look::WithoutCompositor);
  // A wider margin and border with a translucent dark-blue background, to show custom colours and
  // widths together.
  attached(writer, QStringLiteral("maattachedwindow-wide-border-blue"), AttachedSide::Right, [](MAAttachedWindow &w) {
    w.setViewMargin(8);
    w.setBorderWidth(4);
    w.setBorderColor(QColor(120, 180, 255));
    w.setBackgroundColor(QColor(10, 30, 60, 220));
  });
  {
    // A view smaller than the arrow: radius and arrow base are clamped, nothing breaks.
    auto *tiny = new QWidget;
    tiny->resize(8, 8);
    MAAttachedWindow window(*tiny, QPointF(400, 300), nullptr, AttachedSide::Below, 0);
    window.setCornerRadius(8);
    writer.shoot(QStringLiteral("maattachedwindow-tiny-view-clamped"), window, kDesktop);
  }
  // When the writer is only listing, the animator is not run, but the same name is still saved
  // with an empty image so the listing includes it.
  if (!writer.listing()) {
    QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(60, 120, 200));
    QPainter(&picture).fillRect(8, 8, 48, 32, QColor(240, 240, 240));
    ImageAnimator &animator = ImageAnimator::sharedAnimator();
    animator.setImage(picture);
    // At progress 0.5 the rectangle interpolates from 64×48 to 192×144: 64 + 0.5 × 128 = 128 wide
    // and 48 + 0.5 × 96 = 96 high.
    animator.setAnimation({QRectF(100, 100, 64, 48), QRectF(300, 300, 192, 144),
                           ImageAnimator::Animation::Effect::FadeIn});
    animator.setCurrentProgress(0.5);  // half way: 128 x 96, half transparent
    QImage shot = animator.overlayWindow()->grab().toImage();
    // The overlay's opacity is a window property; show it on the picture.
    QImage faded(shot.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    p.setOpacity(animator.overlayView()->transparency());
    p.drawImage(0, 0, shot);
    p.end();
    writer.save(QStringLiteral("imageanimator-half-way-fading-in"), faded, kDesktop);
    // Ends the shared animator's animation after the shot, so later users of `sharedAnimator` do
    // not find it mid-animation.
    animator.done();
  } else {
    writer.save(QStringLiteral("imageanimator-half-way-fading-in"), {});
  }
}

void frameViews(GalleryWriter &writer) {
  // The same image is stretched to a wide size and to a tall, narrow one.
  const QImage blackback = NamedImage::load(QStringLiteral("blackback"));
  for (const QSize size : {QSize(240, 120), QSize(60, 200)}) {
    StretchedImageView view;
    view.setAttribute(Qt::WA_TranslucentBackground);
    view.resize(size);
    view.setTheImage(blackback);
    writer.shoot(QStringLiteral("stretchedimageview-blackback-%1x%2").arg(size.width()).arg(size.height()), view,
                 kDesktop);
  }
  {
    StretchedImageView view;
    view.setAttribute(Qt::WA_TranslucentBackground);
    view.resize(160, 100);
    view.setTheImage(blackback);
    // The same image with its middle part hidden.
    view.setShowMiddle(StretchedImageView::Middle::Hidden);
    writer.shoot(QStringLiteral("stretchedimageview-hidden-middle"), view, kDesktop);
  }
  {
    TiledImageView view;
    view.resize(16, 160);
    view.setImage(filmTile());
    // A fractional negative offset shifts the tile rows by part of a tile.
    view.setYOffset(-6.5);
    writer.shoot(QStringLiteral("tiledimageview-film-strip"), view, kDesktop);
  }
  {
    // The shadow view fills its own light-grey background, so no backdrop colour is passed; the
    // canvas child is registered as the view that casts the shadow.
    HVNShadowView shadow;
    shadow.resize(240, 160);
    shadow.setAutoFillBackground(true);
    QPalette pal = shadow.palette();
    pal.setColor(QPalette::Window, QColor(210, 210, 210));
    shadow.setPalette(pal);
    auto *canvas = new QWidget(&shadow);
    canvas->setGeometry(40, 30, 160, 100);
    shadow.addShadowedView(canvas);
    writer.shoot(QStringLiteral("hvnshadowview"), shadow);
  }
  {
    WhiteBackgroundView view;
    view.resize(120, 80);
    writer.shoot(QStringLiteral("whitebackgroundview"), view, kDesktop);
  }
  {
    // The vertical scroller shows a 100-step page within 0 to 300, at value 120. The horizontal
    // one's page step equals its range's maximum of 100.
    HVNScroller vertical(Qt::Vertical);
    vertical.resize(15, 200);
    vertical.setRange(0, 300);
    vertical.setPageStep(100);
    vertical.setValue(120);
    writer.shoot(QStringLiteral("hvnscroller-vertical"), vertical, Qt::white);
    HVNScroller horizontal(Qt::Horizontal);
    horizontal.resize(240, 15);
    horizontal.setRange(0, 100);
    horizontal.setPageStep(100);
    horizontal.setValue(0);
    writer.shoot(QStringLiteral("hvnscroller-horizontal"), horizontal, Qt::white);
  }
  {
    HVNScrollView scroll;
    scroll.resize(220, 160);
    auto *content = new QLabel;
    content->setText(QStringLiteral("History\n").repeated(30));
    content->setMargin(6);
    scroll.setWidget(content);
    scroll.show();  // lays the content out, which sets the scroll range
    // Processes the layout events posted by `show`, so the content has its size and `setValue(80)`
    // is not clamped to an empty range.
    QCoreApplication::sendPostedEvents();
    scroll.verticalScrollBar()->setValue(80);
    writer.shoot(QStringLiteral("hvnscrollview"), scroll);
  }
  {
    // The source panel is a parentless top-level that is never shown; it is snapshotted directly
    // and deleted by hand.
    QWidget *source = panel(nullptr, QSize(160, 80), QColor(40, 90, 150));
    whiteLabel(QStringLiteral("snapshot me"), source)->setGeometry(0, 0, 160, 80);
    if (writer.listing())
      writer.save(QStringLiteral("viewsnapshot-bounds"), {});
    else
      writer.save(QStringLiteral("viewsnapshot-bounds"), ViewSnapshot::snapshot(*source), kDesktop);
    delete source;
  }
}

void smallControls(GalleryWriter &writer) {
  {
    // A dark bar holds one time field at a time: each field is added, shot and deleted before the
    // next.
    QWidget bar;
    bar.resize(300, 30);
    QPalette pal = bar.palette();
    pal.setColor(QPalette::Window, QColor(30, 30, 30));
    bar.setPalette(pal);
    bar.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&bar);
    layout->setContentsMargins(8, 4, 8, 4);
    struct State { const char *name; unsigned limit, rate, count; };
    // 3750 frames at 30 fps is 125 s, the 2m05 in the name. The last state has no limit or rate
    // yet, with 250 frames counted.
    for (const State s : {State{"ovlvideotimefield-start", 9000, 30, 0}, State{"ovlvideotimefield-2m05", 9000, 30, 3750},
                          State{"ovlvideotimefield-no-rate-yet", 0, 0, 250}}) {
      auto *field = new OvlVideoTimeField;
      QPalette fp = field->palette();
      fp.setColor(QPalette::WindowText, Qt::white);
      field->setPalette(fp);
      field->setFrameLimit(s.limit, s.rate);
      field->setFrameCount(s.count);
      layout->addWidget(field);
      writer.shoot(QString::fromLatin1(s.name), bar);
      delete field;
    }
  }
  {
    QWidget *back = panel(nullptr, QSize(200, 90), QColor(236, 236, 236));
    // One slider has a drawn knob in the fill and stroke colours; the second, below it, uses the
    // 28×28 blue circle image as its knob.
    auto *drawn = new HVNSlider(Qt::Horizontal, back);
    drawn->setGeometry(10, 10, 180, 24);
    drawn->setRange(8, 72);
    drawn->setIntValue(24);
    drawn->setFillColor(QColor(255, 210, 80));
    drawn->setStrokeColor(QColor(120, 80, 0));
    QImage knob(28, 28, QImage::Format_ARGB32_Premultiplied);
    knob.fill(Qt::transparent);
    {
      QPainter p(&knob);
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(QColor(60, 140, 220));
      p.setPen(QPen(Qt::white, 2));
      p.drawEllipse(QRectF(2, 2, 24, 24));
    }
    auto *imaged = new HVNSlider(Qt::Horizontal, back);
    imaged->setGeometry(10, 50, 180, 30);
    imaged->setRange(8, 72);
    imaged->setIntValue(60);
    imaged->setImage(knob);
    writer.shoot(QStringLiteral("hvnslider-drawn-and-image-knob"), *back);
    delete back;
  }
  {
    struct Well { const char *name; std::optional<QColor> color; bool pressed; };
    for (const Well w : {Well{"hvndropdowncolorwell-white", QColor(Qt::white), false},
                         Well{"hvndropdowncolorwell-blue", QColor(0, 0, 255), false},
                         Well{"hvndropdowncolorwell-none", std::nullopt, false},
                         Well{"hvndropdowncolorwell-pressed", QColor(255, 128, 0), true}}) {
      // Each well can offer a "none" item. The empty optional colour shows the none state, and
      // `setDown` shows the pressed look.
      HVNDropDownColorWell well(HVNDropDownColorWell::NoneItem::Present);
      well.resize(44, 24);
      well.setColor(w.color);
      well.setDown(w.pressed);
      writer.shoot(QString::fromLatin1(w.name), well, QColor(236, 236, 236));
    }
    // A separate well supplies the colour menu; `adjustSize` sizes the unshown menu before it is
    // shot.
    HVNDropDownColorWell well(HVNDropDownColorWell::NoneItem::Present);
    QMenu *menu = well.colorMenu();
    menu->adjustSize();
    writer.shoot(QStringLiteral("hvndropdowncolorwell-menu"), *menu);
  }
  {
    SelectiveColorWellTextView text;
    text.resize(220, 60);
    text.setPlainText(QStringLiteral("Look here!"));
    text.selectAll();
    text.setBackgroundColor(QColor(255, 250, 225));
    text.changeColor(QColor(200, 30, 30));  // a colour-panel change: the text, not the background
    // The selection is cleared so the shot shows the red text without the selection highlight.
    QTextCursor cursor = text.textCursor();
    cursor.clearSelection();
    text.setTextCursor(cursor);
    writer.shoot(QStringLiteral("selectivecolorwelltextview"), text);
  }
}

}  // namespace vesk::gallery
