#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

#include "widgets/ShadowHelper.h"

class QPainter;

namespace vesk {

// The look and the decisions of the roll-over button, without a widget: its colours per state,
// the layout of title, background and menu arrow for a frame, the width that fits the title, the
// drawing, and when a press opens the menu. Coordinates are a widget's (y down). GUI thread.
class AMRollOverButtonCell {
 public:
  // The shape behind the title.
  enum class BezelStyle { Plate = 1, RoundedRect = 6 };
  // How the background is filled when a shading colour is set.
  enum class ShadingMode { Plain = 0, Linear = 1, Bilinear = 2 };

  // One state's colours and shadows.
  struct Look {
    QColor control, frame, text, arrow;
    std::optional<QColor> shading = std::nullopt;
    std::optional<ShadowStyle> textShadow = std::nullopt;
    std::optional<ShadowStyle> controlShadow = std::nullopt;  // only the pressed state has one
  };
  // What the button is doing.
  struct State {
    bool pressed = false;
    bool on = false;
    bool mouseOver = false;
    bool enabled = true;
  };
  // Where things go in a frame.
  struct Layout {
    QSizeF frameSize;
    QRectF textRect;
    QPainterPath background;
    QPainterPath highlightedBackground;
    QPainterPath arrow;  // empty without a menu
    double capRadius = 0;
    double textInset = 0;
  };

  static constexpr double kBackgroundInset = 1.5;
  static constexpr double kTextGap = 1.5;
  static constexpr double kCornerRadius = 4.3;
  static constexpr double kDefaultPopUpMenuDelay = 0.6;  // seconds

  AMRollOverButtonCell();

  static ShadowStyle amRollOverButtonDefaultTextShadow();
  static ShadowStyle amRollOverButtonDefaultControlShadow();
  static QPainterPath bezierPathForButtonWithRoundedRect(const QRectF &rect);

  // The colours a state draws with (the disabled variants when the button is disabled).
  Look lookFor(const State &state) const;

  BezelStyle bezelStyle() const { return mBezelStyle; }
  void setAmBezelStyle(BezelStyle style);
  ShadingMode shadingMode() const { return mShadingMode; }
  void setShadingMode(ShadingMode mode) { mShadingMode = mode; }
  double popUpMenuDelay() const { return mPopUpMenuDelay; }
  void setPopUpMenuDelay(double seconds) { mPopUpMenuDelay = seconds; }
  void setShowArrow(bool show) { mShowArrow = show; }
  bool hasMenu() const { return mHasMenu; }
  void setHasMenu(bool hasMenu);

  // The layout for a frame, computed again only when the frame size, the style or the menu changed.
  const Layout &calculateLayoutForFrame(QSizeF frameSize, const QString &title, const QFont &font);
  // The width that fits the title (and the arrow with a menu) at the frame's height.
  double widthForFrame(QSizeF frameSize, const QString &title, const QFont &font) const;
  // Where the menu opens, in the widget's coordinates: below the frame, 1 point in.
  static QPointF menuPositionForFrame(QSizeF frameSize);

  void drawWithFrame(QPainter &painter, QSizeF frameSize, const QString &title, const QFont &font,
                     const State &state);

  // Tracking a press. With a menu a press on the arrow opens it at once; a press elsewhere opens it
  // once the button is held still for the delay. `now` gives seconds (tests put in their own
  // clock).
  void setClock(std::function<double()> now) { mNow = std::move(now); }
  // Answers true when the press opens the menu at once.
  bool pressAt(QPointF point);
  // A drag or a release seen while held: the wait starts again.
  void eventWhileHeld();
  // True once the held press has waited the delay without an event (and there is a menu).
  bool menuIsDue() const;
  void endTracking() { mPressedAt.reset(); }

 private:
  Layout computeLayout(QSizeF frameSize, const QString &title, const QFont &font) const;
  double textInset(double capRadius, const QFont &font) const;

  Look mNormal, mMouseOver, mHighlighted;
  BezelStyle mBezelStyle = BezelStyle::Plate;
  ShadingMode mShadingMode = ShadingMode::Plain;
  double mPopUpMenuDelay = kDefaultPopUpMenuDelay;
  bool mShowArrow = false;
  bool mHasMenu = false;
  std::optional<Layout> mLayout;  // reset forces a new layout
  QString mLayoutTitle;
  QFont mLayoutFont;
  std::function<double()> mNow;
  std::optional<double> mPressedAt;
};

}  // namespace vesk
