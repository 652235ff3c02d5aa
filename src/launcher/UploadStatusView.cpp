/*
 * Draws the upload window and keeps it in step with the model. The window is a BorderlessWindow
 * the view owns and sits in. Every forwarded call updates the model, then syncWindow() shows or
 * hides the window to match. While the window is shown, a 50 ms timer ticks the model's linger
 * time and tracks whether the pointer is over the cancel rectangle. The cancel button is invisible
 * and ignores the mouse: it exists for focus and assistive tools, while the view paints the icon
 * and its focus ring and hit-tests clicks itself. Geometry is kept y-up and flipped through
 * ScreenGeometry for painting and widget placement.
 */
#include "launcher/UploadStatusView.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <utility>

#include "core/Localization.h"
#include "platform/ScreenGeometry.h"
#include "launcher/LauncherResources.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/FocusRing.h"
#include "widgets/NamedImage.h"

namespace vesk {

namespace {
// Bar geometry in y-up view coordinates: it starts 20 points from the left and is 229 wide.
constexpr double kBarX = 20;
// Between the title and the status line, clear of the frame's rounded border below.
constexpr double kBarY = 24;
constexpr double kBarWidth = 229;
// Used when the frame image cannot be loaded.
const QSizeF kDefaultSize(280, 56);

// Images are loaded by name at each call, for the given pixel ratio.
QImage art(const char *name, qreal ratio) { return NamedImage::load(QString::fromLatin1(name), ratio); }

// Answers the size in points (pixels divided by the image's ratio), or an empty size for a null
// image.
QSizeF imagePointSize(const QImage &image) {
  return image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
}
}  // namespace

UploadStatusView::UploadStatusView(UploadStatusModel::Clock clock, std::function<QPointF()> pointer)
    : mModel(std::move(clock)), mPointer(std::move(pointer)) {
  LauncherResources::ensureLoaded();
  if (!mPointer) {
    // The default pointer is the cursor, turned into y-up global coordinates.
    mPointer = [] { return ScreenGeometry::qtToYUp(QPointF(QCursor::pos())); };
  }
  // Loaded at ratio 1 only to measure the window's size in points.
  const QSizeF frame = imagePointSize(art("UploadStatusFrame", 1));
  const QSizeF size = frame.isEmpty() ? kDefaultSize : frame;
  mWindow = std::make_unique<BorderlessWindow>(QRectF(QPointF(0, 0), size), QStringLiteral("UploadStatus"));
  mWindow->makeTransparent(BorderlessWindow::Transparency::Transparent);
  mWindow->setLevel(BorderlessWindow::Level::Status);
  // Shown without the focus, but able to take it when told (takeTheKeys).
  mWindow->setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
  mWindow->setAttribute(Qt::WA_ShowWithoutActivating);
  // The view becomes the window's child; the destructor undoes this because a Qt parent deletes
  // its children, and the window is deleted through mWindow.
  QWidget::setParent(mWindow.get());
  setGeometry(0, 0, int(size.width()), int(size.height()));
  setAccessibleName(localizedString("Upload Status", "Vesk"));

  auto *cancelButton = new QPushButton(this);
  cancelButton->setFlat(true);
  mCancelButton = cancelButton;
  mCancelButton->setAccessibleName(localizedString("Cancel upload", "Vesk"));
  // Mouse presses pass through to the view, whose mousePressEvent tests kCancelRect.
  mCancelButton->setAttribute(Qt::WA_TransparentForMouseEvents);
  mCancelButton->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  mCancelButton->setGeometry(ScreenGeometry::flipInView(kCancelRect, size.height()).toAlignedRect());
  // Reached from the keyboard (Space, or Return via keyPressEvent) or from assistive tools;
  // nothing happens until a cancel target is set.
  connect(cancelButton, &QPushButton::clicked, this, [this] {
    if (mCancelUploads) mCancelUploads();
  });
  // Drawn by the view: its focus ring is the view's to paint.
  mCancelButton->installEventFilter(this);

  mTimer.setInterval(kRefreshIntervalMs);
  connect(&mTimer, &QTimer::timeout, this, &UploadStatusView::updateProgressView);
  refreshTexts();
}

UploadStatusView::~UploadStatusView() {
  QWidget::setParent(nullptr);   // the window goes with mWindow, not with us
}

QSize UploadStatusView::sizeHint() const { return mWindow ? mWindow->size() : kDefaultSize.toSize(); }

// The initial location of (-1e9, -1e9) makes the first call move the window. Example: (500, 300)
// with a 280×56 frame puts the origin at (360, 272).
void UploadStatusView::setLocation(QPointF location) {
  if (location == mWindowLocation) {
    return;
  }
  mWindowLocation = location;
  const QSizeF size = mWindow->frame().size();
  mWindow->setFrameOrigin(QPointF(location.x() - size.width() / 2, location.y() - size.height() / 2));
}

// The timer runs only while the window is visible; a deferred takeTheKeys is used once, at the
// showing that follows it.
void UploadStatusView::syncWindow() {
  const bool show = mModel.isShowing();
  if (show && !mWindow->isVisible()) {
    mWindow->show();
    mWindow->raise();
    mTimer.start();
    if (std::exchange(mTakeTheKeysWhenShown, false)) takeTheKeys();
  } else if (!show && mWindow->isVisible()) {
    mTimer.stop();
    mWindow->hide();
  }
  refreshTexts();
  update();
}

void UploadStatusView::refreshTexts() {
  setAccessibleDescription(mModel.titleLine() + u'\n' + mModel.statusLine(false));
}

void UploadStatusView::showProgressWindow(bool show) {
  mModel.showProgressWindow(show);
  syncWindow();
}

void UploadStatusView::setLingering(double seconds) { mModel.setLingering(seconds); }

void UploadStatusView::registerUploadProgress(qint64 uploadId, const QString &destinationName) {
  mModel.registerUploadProgress(uploadId, destinationName);
  syncWindow();
}

void UploadStatusView::updateProgressFor(qint64 uploadId, qint64 bytes, qint64 total) {
  mModel.updateProgressFor(uploadId, bytes, total);
  syncWindow();
}

void UploadStatusView::displayMessage(const QString &message) {
  mModel.displayMessage(message);
  syncWindow();
}

void UploadStatusView::unRegisterUploadProgress(qint64 uploadId) {
  mModel.unRegisterUploadProgress(uploadId);
  // An upload that ended unseen takes no keys at a later showing.
  if (!mModel.uploadsInProgress()) mTakeTheKeysWhenShown = false;
  syncWindow();
}

void UploadStatusView::allUploadsCancelled() {
  mModel.allUploadsCancelled();
  syncWindow();
}

// While hidden, the request waits for the next showing.
void UploadStatusView::takeTheKeys() {
  if (!mWindow->isVisible()) {
    mTakeTheKeysWhenShown = true;
    return;
  }
  mWindow->activateWindow();
  mCancelButton->setFocus(Qt::OtherFocusReason);
}

// The pointer is made relative to the frame origin; both are y-up global coordinates.
void UploadStatusView::updateProgressView() {
  const QRectF frame = mWindow->frame();
  const QPointF pointer = mPointer() - frame.topLeft();   // window coordinates, y up
  const bool over = kCancelRect.contains(pointer);
  mModel.tick();
  // syncWindow runs here only when the tick has hidden the window; hover changes just repaint,
  // which swaps the status line for "Cancel upload".
  if (!mModel.isShowing()) {
    syncWindow();
  }
  if (over != mIsOverCancelButton) {
    mIsOverCancelButton = over;
    update();
  }
}

void UploadStatusView::mousePressEvent(QMouseEvent *event) {
  // Widget coordinates are y-down, so the click is flipped into y-up before testing kCancelRect.
  const QPointF point = ScreenGeometry::flipInView(event->position(), height());
  if (kCancelRect.contains(point) && mCancelUploads) {
    mCancelUploads();
  }
}

void UploadStatusView::keyPressEvent(QKeyEvent *event) {
  // Escape puts the window away (the uploads go on): its cancel button stops them, which is no
  // window's Cancel.
  if (event->matches(QKeySequence::Cancel)) {
    showProgressWindow(false);
    return;
  }
  // Return on the cancel button presses it, as Space does (no dialog makes it a default button).
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Auto-repeat is ignored, so holding Return presses the button once.
  if (enter && mCancelButton->hasFocus() && !event->isAutoRepeat()) {
    mCancelButton->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool UploadStatusView::eventFilter(QObject *watched, QEvent *event) {
  // Focus changes repaint so the view's focus ring appears or disappears.
  if (watched == mCancelButton && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    update();
  return QWidget::eventFilter(watched, event);
}

void UploadStatusView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const qreal ratio = devicePixelRatioF();
  const double h = height();
  const QImage frame = art("UploadStatusFrame", ratio);
  if (!frame.isNull()) {
    painter.drawImage(QRectF(0, 0, width(), h), frame);
  }
  // Example: progress 0.25 gives p = 57.25, so the progress image shows on x 20 to 77.25 and the
  // background on 77.25 to 249.
  const double p = double(mModel.progress()) * kBarWidth;
  const QImage background = art("UploadStatusProgBackground", ratio);
  const QImage progress = art("UploadStatusProgress", ratio);
  // Each part of the bar is drawn from the same part of its own image: the whole image, clipped.
  // (Qt stretches a source rectangle narrower than a pixel over the whole target.)
  const auto drawPart = [&](const QImage &image, double x, double w) {
    if (image.isNull() || w <= 0) return;
    const QSizeF size = imagePointSize(image);
    painter.save();
    painter.setClipRect(ScreenGeometry::flipInView(QRectF(x, kBarY, w, size.height()), h));
    painter.drawImage(ScreenGeometry::flipInView(QRectF(QPointF(kBarX, kBarY), size), h), image);
    painter.restore();
  };
  // The background is drawn first, only over the part the progress does not cover.
  drawPart(background, kBarX + p, kBarWidth - p);
  drawPart(progress, kBarX, p);
  const QImage cancel = art("UploadStatusCancel", ratio);
  if (!cancel.isNull()) {
    painter.drawImage(ScreenGeometry::flipInView(QRectF(QPointF(0, 0), imagePointSize(cancel)), h),
                      cancel);
  }
  if (mCancelButton->hasFocus()) {
    const QRectF icon = ScreenGeometry::flipInView(kCancelRect, h);
    // The ring sits 3 points outside the 16-point icon, with radius 8 + 3 = 11.
    FocusRing::paint(painter, icon.adjusted(-3, -3, 3, 3), icon.width() / 2 + 3);
  }
  QFont font = this->font();
  font.setPixelSize(10);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(ScreenGeometry::flipInView(QRectF(20, 32, 200, 20), h), Qt::AlignLeft | Qt::AlignVCenter,
                   mModel.titleLine());
  // While hovering, a wider right-aligned rectangle holds "Cancel upload" in place of the status
  // line.
  if (mIsOverCancelButton) {
    painter.drawText(ScreenGeometry::flipInView(QRectF(18, 3, 230, 20), h), Qt::AlignRight | Qt::AlignVCenter,
                     mModel.statusLine(true));
  } else {
    painter.drawText(ScreenGeometry::flipInView(QRectF(20, 3, 200, 20), h), Qt::AlignLeft | Qt::AlignVCenter,
                     mModel.statusLine(false));
  }
}

}  // namespace vesk
