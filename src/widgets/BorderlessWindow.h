#pragma once

#include "widgets/SeeThrough.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

namespace vesk {

class WindowFocusChain;

// The one frameless top-level window of the program: toasts, the launcher's windows, the region
// selector, palettes, tooltip windows, pop-overs and animation overlays all derive from it or use
// it. Its frame is given in y-up global coordinates (points, y up); it converts through
// ScreenGeometry. `windowName` is its object name, which scripts and tests find it by; its title is
// the readable one WindowTitles gives for that name (window lists and screen readers show it).
class BorderlessWindow : public QWidget {
  Q_OBJECT
 public:
  // Transparent: clear background, a see-through window. Opaque: black background.
  // TransparentWhereComposited: see-through as Transparent where a compositing manager runs as it
  // is made; else opaque over black and clipped to its shape, which is how the X server shows a
  // translucent window there anyway, while sparing it a window-sized picture of its own, made and
  // blended anew at every showing (for windows as large as the display, the editor's).
  enum class Transparency { Transparent, Opaque, TransparentWhereComposited };
  // Stacking: Normal windows, Floating above them (overlays), Status above those (tooltips).
  enum class Level { Normal, Floating, Status };

  // `contentRect` in y-up global coordinates; an empty rectangle leaves the geometry to the caller.
  explicit BorderlessWindow(const QRectF &contentRect = {},
                            const QString &windowName = QStringLiteral("BorderlessWindow"),
                            QWidget *parent = nullptr);

  // Either way full alpha and a full redraw. Called before the window is first shown.
  void makeTransparent(Transparency transparency);
  // How a see-through window shows, decided by SeeThrough::modeFor each time it is shown. Where
  // it is ShapeClipped the window keeps its mask in step with what it paints (at every repaint,
  // its children's included): a subclass or a later window needs nothing more than
  // makeTransparent(Transparent).
  SeeThroughMode seeThroughMode() const { return mSeeThroughMode; }
  // Brings the mask in step with the content now, rather than at the next repaint.
  void updateSeeThroughShape();
  // Decides how the hidden window will show and finds its shape now, so that its show() need not:
  // finding a large window's shape takes a render of its frame, a turn of the event loop of its
  // own. The next showing finds it again only if the outline changed in between (ShapeSource::
  // Frame; a Content window finds it at every showing anyway).
  void readyShapeForShowing();
  // What a ShapeClipped window's outline follows. Content: whatever it paints, so the shape is
  // found anew (by rendering the whole window) before every repaint; for windows whose outline
  // moves, such as the sun and its balls. Frame: its size and children, so the shape is found when
  // it is shown or resized or its children change, and on updateSeeThroughShape(); for large
  // windows with a fixed outline (the editor, the history window), whose repaints would otherwise
  // cost a render of the whole window each.
  enum class ShapeSource { Content, Frame };
  void setShapeSource(ShapeSource source);
  void setLevel(Level level);
  Level level() const { return mLevel; }
  // Whether taskbars and pagers list the window, said before it shows. Only the windows a user
  // switches to are listed (the editors, the history); every other frameless window serves one of
  // them or the launcher (the sun, the splash, the more ball, palettes, toasts, pop-overs) and is
  // kept off them, so a taskbar shows no entry of its own for each.
  void setListedInTaskbar(bool listed) { mListedInTaskbar = listed; }

  // Frame in y-up global coordinates. A frame with a NaN or infinite component is refused (the
  // window stays where it was); a negative size becomes 0 and absurd values are clamped
  // (SaneGeometry::windowRect).
  QRectF frame() const;
  void setFrame(const QRectF &frame);
  void setFrameOrigin(QPointF origin);

  // The visible frame (work area) of the screen that holds the window, else of the primary screen,
  // in y-up global coordinates; empty without any screen.
  QRectF screenVisibleFrame() const;
  // Whether the window's screen is the first of the screen list (the primary screen).
  bool isOnPrimaryScreen() const;

  // What the user's close does (the window manager's close, Ctrl+W through performClose()) when
  // the window's owner must end as its Cancel does rather than be left hidden: the window stays as
  // it is and the handler runs. Closes the program makes itself (a quit closes every window) close
  // the window as usual.
  void setCloseHandler(std::function<void()> handler) { mCloseHandler = std::move(handler); }
  // Tab and Shift+Tab go on into the chain's other windows at the ends of this one's controls.
  void setFocusChain(WindowFocusChain *chain);

 public Q_SLOTS:
  // The user's close: the close handler when one is set, else close().
  void performClose();

 protected:
  bool event(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  SeeThroughMode showingMode() const;

  Level mLevel = Level::Normal;
  bool mSeeThrough = false;
  bool mBlended = false;   // an alpha channel the window system blends
  bool mFindingShape = false;   // rendered to find its shape, not drawn on the screen
  ShapeSource mShapeSource = ShapeSource::Content;
  bool mShapeStale = true;  // Frame: the outline may have changed since the shape was found
  bool mShapeReadied = false;  // found for the next showing by readyShapeForShowing()
  bool mListedInTaskbar = false;
  SeeThroughMode mSeeThroughMode = SeeThroughMode::Translucent;
  std::function<void()> mCloseHandler;
  QPointer<WindowFocusChain> mFocusChain;
};

}  // namespace vesk
