/*
 * Tailors the shared region selector: the constructor sets the selection model's options and
 * styles each full-screen view, and key and modifier events are routed to the protocol object
 * given to setParentObject, which also receives selections and cancellations. With no protocol
 * object set, keys and selections are dropped.
 */
#include "capture/OrvaneRegionSelector.h"

#include "capture/CGRegionSelectorView.h"
#include "widgets/DesktopLinks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QUrl>

namespace vesk {

namespace {
constexpr double kSnapThreshold = 15;
}

OrvaneRegionSelector::OrvaneRegionSelector(QObject *parent)
    : RegionSelector(parent) {
  model().setSelectionLineWidth(1);
  model().enableCaptureDimensions(true);
  model().setSnapping(true, true, kSnapThreshold);
  // Each full-screen view that exists at construction gets the yellow styling through
  // configureView.
  for (CGRegionSelectorView *view : fullScreenViews()) configureView(*view);
}

QString OrvaneRegionSelector::shortLinkPrefix() { return QStringLiteral("http://hstra.co/t/"); }

bool OrvaneRegionSelector::isShortLink(const QString &text) { return text.startsWith(shortLinkPrefix()); }

void OrvaneRegionSelector::configureView(CGRegionSelectorView &view) {
  CGRegionSelectorView::Colors colors;
  const QColor yellow = QColor::fromRgbF(1, 0.9f, 0, 1);
  colors.selection = yellow;
  colors.crosshair = yellow;
  colors.displayDimension = yellow;
  colors.snappedDimension = QColor::fromRgbF(0, 0.9f, 0, 1);
  colors.snapGrid = QColor::fromRgbF(1, 0.9f, 0, 0.5f);
  colors.snapGridDimension = Qt::black;
  view.setColors(colors);
  view.setLineWidths({.selection = 1, .crosshair = 1, .snapGrid = 1});
}

void OrvaneRegionSelector::regionSelectedWithRect(const QRectF &rect) {
  if (mParentObject != nullptr) mParentObject->regionSelected(rect);
}

void OrvaneRegionSelector::flagsChanged(Qt::KeyboardModifiers modifiers) {
  // While the webcam is on, modifier changes never reach the base class; with no protocol object
  // set, they still do.
  if (mParentObject != nullptr && mParentObject->webcamOn()) return;
  RegionSelector::flagsChanged(modifiers);
}

void OrvaneRegionSelector::keyDown(QKeyEvent *event) {
  if (mParentObject == nullptr) return;
  if (event->key() == Qt::Key_Escape) {
    mParentObject->regionCanceled();
  } else if (event->text() == QStringLiteral("?")) {
    const QString text = QGuiApplication::clipboard()->text();
    // Only clipboard text that starts with the short-link prefix cancels and opens a page;
    // otherwise "?" does nothing.
    if (isShortLink(text)) {
      mParentObject->regionCanceled();
      DesktopLinks::openWebPage(QUrl(text));
    }
  } else if (!mParentObject->panelKeyPressed(*event)) {
    selectionKey(*event);
  }
}

}  // namespace vesk
