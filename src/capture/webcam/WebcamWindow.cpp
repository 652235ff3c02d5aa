/*
 * Paints the shared webcam composition in a view refreshed by a timer, and puts that view in a
 * borderless status-level window. During a transition the window's mask follows the camera
 * picture's shrinking rectangle. The view passes left clicks to the capture control and, while the
 * instructions show, also lets them flip the mirroring.
 */
#include "capture/webcam/WebcamWindow.h"

#include "core/Localization.h"

#include <QMouseEvent>
#include <QPainter>

namespace vesk {
namespace {
constexpr int kRenderIntervalMs = 100;   // ten pictures a second, as the camera is recorded
}

WebcamView::WebcamView(std::shared_ptr<WebcamComposition> composition, std::function<void()> clicked,
                       QWidget *parent)
    : QWidget(parent), mComposition(std::move(composition)), mClicked(std::move(clicked)) {
  // The composition paints the whole rectangle, so Qt is told not to erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName(localizedString("Webcam", "Vesk"));
  mRender.setInterval(kRenderIntervalMs);
  // Each tick refreshes the accessible description before repainting, so the description follows
  // the composition's instruction state within one tick.
  connect(&mRender, &QTimer::timeout, this, [this] {
    describe();
    update();
  });
  describe();
  mRender.start();
}

// A screen reader reads the instructions the picture shows, and nothing once they are gone.
void WebcamView::describe() {
  const QString shown = mComposition->snapshot().showInstructions ? WebcamComposition::instructionsText() : QString();
  // The description is set only when it changes, so the timer does not re-announce the same text
  // on every tick.
  if (accessibleDescription() != shown) setAccessibleDescription(shown);
}

void WebcamView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  WebcamComposition::paint(painter, QRectF(rect()), mComposition->snapshot(),
                           WebcamComposition::Instructions::Include);
}

void WebcamView::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  if (mClicked) mClicked();
  // The state is read after the click callback, which may already have changed the composition.
  const WebcamComposition::State state = mComposition->snapshot();
  if (state.showInstructions) mComposition->toggleMirroring();
  update();
}

WebcamWindow::WebcamWindow(const QRectF &frame, std::shared_ptr<WebcamComposition> composition,
                           std::function<void()> clicked)
    : BorderlessWindow(frame, QStringLiteral("WebcamWindow")) {
  setLevel(Level::Status);
  makeTransparent(Transparency::Opaque);
  mView = new WebcamView(std::move(composition), std::move(clicked), this);
  mView->setGeometry(rect());
}

void WebcamWindow::updateShape(double transitionTime) {
  const QRect shape = WebcamComposition::cameraRectAt(QRectF(rect()), transitionTime).toAlignedRect();
  // At zero or below the whole window shows again. During a transition only the camera picture's
  // rectangle at that time shows.
  if (transitionTime <= 0) {
    clearMask();
  } else {
    // An empty mask would mean the whole window: a point beside it shows none of it.
    setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : QRegion(shape));
  }
  if (mView) mView->update();
}

void WebcamWindow::resizeEvent(QResizeEvent *event) {
  BorderlessWindow::resizeEvent(event);
  if (mView) mView->setGeometry(rect());
}

}  // namespace vesk
