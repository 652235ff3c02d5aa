#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

namespace vesk {

// The one frameless top-level window of the program: toasts, the launcher's windows, the region
// selector, palettes, tooltip windows, pop-overs and animation overlays all derive from it or use
// it. Its frame is given in the design's global coordinates (points, y up); it converts through
// ScreenGeometry. Every instance carries a window title naming it, although nobody sees it, so
// scripts and tests can find it (`xdotool search --name`).
class BorderlessWindow : public QWidget {
  Q_OBJECT
 public:
  enum class Transparency { Transparent, Opaque };
  // Stacking: Normal windows, Floating above them (overlays), Status above those (tooltips).
  enum class Level { Normal, Floating, Status };

  // `contentRect` in design global coordinates; an empty rectangle leaves the geometry to the caller.
  explicit BorderlessWindow(const QRectF &contentRect = {},
                            const QString &windowName = QStringLiteral("BorderlessWindow"),
                            QWidget *parent = nullptr);

  // Transparent: clear background, not opaque. Opaque: black background. Either way full alpha and
  // a full redraw.
  void makeTransparent(Transparency transparency);
  void setLevel(Level level);
  Level level() const { return mLevel; }

  // Frame in design global coordinates.
  QRectF frame() const;
  void setFrame(const QRectF &frame);
  void setFrameOrigin(QPointF origin);

  // The visible frame (work area) of the screen that holds the window, else of the primary screen,
  // in design global coordinates; empty without any screen.
  QRectF screenVisibleFrame() const;
  // Whether the window's screen is the first of the screen list (the primary screen).
  bool isOnPrimaryScreen() const;

 private:
  Level mLevel = Level::Normal;
};

}  // namespace vesk
