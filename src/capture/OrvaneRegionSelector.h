#pragma once

#include "capture/RegionSelector.h"

#include <QString>
#include <functional>

namespace vesk {

// What the region selector reports to whoever runs it (the capture control).
class OrvaneRegionSelectorProtocol {
 public:
  virtual ~OrvaneRegionSelectorProtocol() = default;
  // A selection was released (possibly empty).
  virtual void regionSelected(const QRectF &rect) = 0;
  // Escape, or "?" with a short link on the clipboard.
  virtual void regionCanceled() = 0;
  // While the webcam overlay is up the modifier keys change nothing.
  virtual bool webcamOn() { return false; }
  // A key for the panel that shows beside a released selection (which never takes the focus
  // itself): true when the panel took it.
  virtual bool panelKeyPressed(const QKeyEvent &event) { return false; }
};

// The program's region selector: yellow outline, crosshair and size label (green when snapped),
// preset snapping within 15 points with outlines, Escape to cancel, and "?" to cancel and open the
// hosting service's short link found on the clipboard. Other keys go first to the panel beside a
// released selection, then to the keyboard's selection (arrows and Return). GUI thread only.
class OrvaneRegionSelector : public RegionSelector {
  Q_OBJECT
 public:
  explicit OrvaneRegionSelector(QObject *parent = nullptr);

  void setParentObject(OrvaneRegionSelectorProtocol *parent) { mParentObject = parent; }

  // The short links of the hosting service begin with this.
  static QString shortLinkPrefix();
  // What "?" does with the clipboard text: true when it is a short link to open.
  static bool isShortLink(const QString &text);

 protected:
  void regionSelectedWithRect(const QRectF &rect) override;
  void keyDown(QKeyEvent *event) override;
  void flagsChanged(Qt::KeyboardModifiers modifiers) override;
  void configureView(CGRegionSelectorView &view) override;

 private:
  OrvaneRegionSelectorProtocol *mParentObject = nullptr;
};

}  // namespace vesk
