#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <memory>

namespace vesk {

class ToolPaletteWindow;

// Base of every floating button panel shown beside a capture rectangle: the capture-type panel, the
// record bar and the editors' share control. It owns the panel window (a ToolPaletteWindow named
// after the panel's interface, "CaptureSelector", "VideoControl", "ShareControl"), keeps it above
// the region selector's windows without ever taking the keyboard focus, translates plain button
// titles through the "Common" table and places the window beside a rectangle on the right display.
//
// A subclass builds its controls into window() in its constructor and then calls interfaceLoaded().
// GUI thread only.
class ButtonPanelController : public QObject {
  Q_OBJECT
 public:
  // How positionForCaptureRect applies the frame.
  enum class Display { Now, Later };

  explicit ButtonPanelController(const QString &nibName, QObject *parent = nullptr);
  ~ButtonPanelController() override;

  ToolPaletteWindow *window() const { return mWindow.get(); }
  // The window's frame view (where the controls live).
  QWidget *frameView() const;

  // Replaces the title of every direct child of the window's content that is exactly a plain
  // QPushButton (not a subclass such as VeskButton) by its translation from the "Common" table.
  void localize();

  // Computes the panel's frame beside `captureRect` (y-up global coordinates) over the live screens,
  // applies it and returns it.
  QRectF positionForCaptureRect(const QRectF &captureRect, Display display = Display::Now);

  virtual void showWindow();
  virtual void close();

 protected:
  // The last step of loading: level, translated titles, background image, size.
  void interfaceLoaded();

 private:
  std::unique_ptr<ToolPaletteWindow> mWindow;
};

}  // namespace vesk
