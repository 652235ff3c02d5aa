#include "widgets/BorderlessWindow.h"

#include "platform/ScreenGeometry.h"
#include "widgets/ScreenHelper.h"

#include <QGuiApplication>
#include <QScreen>

namespace vesk {

BorderlessWindow::BorderlessWindow(const QRectF &contentRect, const QString &windowName,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(windowName);
  setObjectName(windowName);
  if (!contentRect.isEmpty()) setFrame(contentRect);
}

void BorderlessWindow::makeTransparent(Transparency transparency) {
  const bool clear = transparency == Transparency::Transparent;
  setAttribute(Qt::WA_TranslucentBackground, clear);
  setAttribute(Qt::WA_NoSystemBackground, clear);
  setAutoFillBackground(!clear);
  if (!clear) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
  }
  if (windowOpacity() != 1.0) setWindowOpacity(1.0);
  update();
}

void BorderlessWindow::setLevel(Level level) {
  if (level == mLevel) return;
  mLevel = level;
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  switch (level) {
    case Level::Normal:
      break;
    case Level::Floating:
      flags |= Qt::WindowStaysOnTopHint;
      break;
    case Level::Status:
      // Tooltips: above everything, never managed or focused by the window manager.
      flags |= Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
               Qt::WindowDoesNotAcceptFocus;
      break;
  }
  const bool wasVisible = isVisible();
  setWindowFlags(flags);  // hides the window
  if (wasVisible) show();
}

QRectF BorderlessWindow::frame() const {
  return ScreenGeometry::qtToDesign(QRectF(geometry()));
}

void BorderlessWindow::setFrame(const QRectF &frame) {
  setGeometry(ScreenGeometry::designToQt(frame).toRect());
}

void BorderlessWindow::setFrameOrigin(QPointF origin) {
  setFrame(QRectF(origin, frame().size()));
}

QRectF BorderlessWindow::screenVisibleFrame() const {
  const std::vector<QScreen *> screens = ScreenHelper::orderedScreens();
  const std::vector<ScreenFrame> frames = ScreenHelper::currentScreenFrames();
  for (std::size_t i = 0; i < screens.size() && i < frames.size(); ++i) {
    if (screens[i] == screen()) return frames[i].visibleFrame;
  }
  return frames.empty() ? QRectF() : frames.front().visibleFrame;
}

bool BorderlessWindow::isOnPrimaryScreen() const {
  return screen() != nullptr && screen() == QGuiApplication::primaryScreen();
}

}  // namespace vesk
