/*
 * Shows the displays as a horizontal strip of thumbnails inside a scroll area, with previous and
 * next buttons at either side. The content view owns the items (screen, thumbnail, rectangle from
 * MonitorSelectorLayout); every selection goes through its setSelectedItemWithIndex, which scrolls
 * to the item, either at once or animated by a timer, and then calls back the selector's
 * selectionChangedTo. That callback tells the responder, may put a fading badge on the chosen
 * display and refreshes the arrow buttons. Thumbnails are recaptured every few seconds while
 * visible, and adding or removing a display rebuilds the strip.
 */
#include "capture/HVNMonitorSelector.h"

#include "capture/MonitorSelectorLayout.h"
#include "capture/StaticScreenCapture.h"
#include "core/Localization.h"
#include "platform/ScreenGeometry.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/ScreenHelper.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace vesk {

namespace {

// Width kept at each side for an arrow button; the scroll area gets the rest (see resizeEvent).
constexpr int kArrowButtonWidth = 18;
// The refresh timer keeps running, but only recaptures thumbnails while the strip is visible.
constexpr int kThumbnailRefreshMs = 5000;
constexpr double kSelectionLineWidth = 3.5;

// The badge's content: "Selected display" in white on a black rounded square.
class HVNMonitorSelectorIndicatorView : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, Qt::black);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(32);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, localizedString("Selected display", "Vesk"));
  }
};

// Captures the whole display and shrinks it to fit `size` keeping its aspect ratio; a null screen,
// empty size or failed capture gives a null image, which paintEvent skips.
QImage thumbnailOf(QScreen *screen, QSizeF size) {
  if (screen == nullptr || size.isEmpty()) return {};
  const auto picture = StaticScreenCapture::captureScreenImageWithRect(ScreenGeometry::frameOfScreen(screen));
  if (!picture) return {};
  return picture->scaled(size.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

HVNMonitorSelector::HVNMonitorSelector(QWidget *parent) : QWidget(parent) {
  mPrevMonitorButton = new QPushButton(QStringLiteral("<"), this);
  mNextMonitorButton = new QPushButton(QStringLiteral(">"), this);
  mPrevMonitorButton->setAccessibleName(localizedString("Previous display", "Vesk"));
  mNextMonitorButton->setAccessibleName(localizedString("Next display", "Vesk"));
  for (QPushButton *button : {mPrevMonitorButton, mNextMonitorButton}) {
    button->setFlat(true);
    // No focus, so clicking an arrow never takes the keyboard focus from elsewhere.
    button->setFocusPolicy(Qt::NoFocus);
  }
  // Starts disabled; updateNextPreviousButtons sets the real state once a selection is reported.
  mPrevMonitorButton->setEnabled(false);
  connect(mPrevMonitorButton, &QPushButton::clicked, this, &HVNMonitorSelector::selectPreviousMonitor);
  connect(mNextMonitorButton, &QPushButton::clicked, this, &HVNMonitorSelector::selectNextMonitor);
  mMonitorScrollView = new QScrollArea(this);
  mMonitorScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mMonitorScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mMonitorScrollView->setFrameShape(QFrame::NoFrame);
  mView = new HVNMonitorSelectorContentView(this);
  mMonitorScrollView->setWidget(mView);
  // The badge stays fully shown for one second, then the fade timer ticks about 30 times a second.
  mVisibleTimer.setSingleShot(true);
  mVisibleTimer.setInterval(1000);
  mFadeTimer.setInterval(1000 / 30);
  connect(&mVisibleTimer, &QTimer::timeout, &mFadeTimer, qOverload<>(&QTimer::start));
  // Each tick lowers the badge's opacity by mFadeRate; once it would reach zero the badge is
  // deleted later and the fade stops, and with no badge window left the timer just stops.
  connect(&mFadeTimer, &QTimer::timeout, this, [this] {
    if (!mNotificationWindow) {
      mFadeTimer.stop();
      return;
    }
    const double alpha = mNotificationWindow->windowOpacity() - mFadeRate;
    if (alpha <= 0) {
      mFadeTimer.stop();
      mNotificationWindow->deleteLater();
      return;
    }
    mNotificationWindow->setWindowOpacity(alpha);
  });
  resize(300, 120);
}

// The badge is not given this widget as parent, so it must be deleted here or it would outlive the
// selector.
HVNMonitorSelector::~HVNMonitorSelector() { delete mNotificationWindow.data(); }

// With a width of 300: the arrows take 0..18 and 282..300, the scroll area 18..282; the items are
// then rebuilt for the new visible size.
void HVNMonitorSelector::resizeEvent(QResizeEvent *) {
  mPrevMonitorButton->setGeometry(0, 0, kArrowButtonWidth, height());
  mNextMonitorButton->setGeometry(width() - kArrowButtonWidth, 0, kArrowButtonWidth, height());
  mMonitorScrollView->setGeometry(kArrowButtonWidth, 0, width() - 2 * kArrowButtonWidth, height());
  mView->updateMonitorSelectorItems();
}

// Only the arrow buttons follow this flag; the thumbnails still take clicks.
void HVNMonitorSelector::setEnabled(bool enabled) {
  mEnabled = enabled;
  updateNextPreviousButtons();
}

void HVNMonitorSelector::selectPreviousMonitor() {
  // The move is animated and goes through the content view, which clamps the index and reports
  // back through selectionChangedTo.
  if (canSelectPreviousMonitor()) mView->setSelectedItemWithIndex(*indexOfSelectedScreen() - 1, true);
}

void HVNMonitorSelector::selectNextMonitor() {
  if (canSelectNextMonitor()) mView->setSelectedItemWithIndex(*indexOfSelectedScreen() + 1, true);
}

bool HVNMonitorSelector::canSelectPreviousMonitor() const {
  return MonitorSelectorLayout::canSelectPrevious(monitorCount(), indexOfSelectedScreen());
}

bool HVNMonitorSelector::canSelectNextMonitor() const {
  return MonitorSelectorLayout::canSelectNext(monitorCount(), indexOfSelectedScreen());
}

std::optional<std::size_t> HVNMonitorSelector::indexOfSelectedScreen() const { return mView->selectedIndex(); }

std::size_t HVNMonitorSelector::monitorCount() const { return mView->items().size(); }

// An index past the end is clamped by the content view; with no items nothing happens.
void HVNMonitorSelector::setSelectedMonitor(std::size_t index) { mView->setSelectedItemWithIndex(index, true); }

// The responder hears of the change before the badge is shown and the arrows updated.
void HVNMonitorSelector::selectionChangedTo(const HVNMonitorSelectorItem &item) {
  if (mResponder != nullptr) mResponder->hvnMonitorSelectionChangedTo(item);
  if (mShowNotification) showBadge(item.mScreen);
  updateNextPreviousButtons();
}

// Any old badge and both timers are cleared first, so only one badge exists and a running fade
// cannot act on the new one; a null screen just removes the badge.
void HVNMonitorSelector::showBadge(QScreen *screen) {
  delete mNotificationWindow.data();
  mVisibleTimer.stop();
  mFadeTimer.stop();
  if (screen == nullptr) return;
  const QRectF frame = ScreenGeometry::frameOfScreen(screen);
  // A 300x300 square centred on the display: a frame centred at (960,540) puts the window at
  // (810,390).
  auto *badge = new BorderlessWindow(QRectF(frame.center() - QPointF(150, 150), QSizeF(300, 300)),
                                     QStringLiteral("HVNMonitorSelectorIndicator"));
  badge->setLevel(BorderlessWindow::Level::Status);
  badge->makeTransparent(BorderlessWindow::Transparency::Transparent);
  // Mouse and input pass through the badge, so it never blocks clicks on the display under it.
  badge->setAttribute(Qt::WA_TransparentForMouseEvents);
  badge->setWindowFlag(Qt::WindowTransparentForInput);
  auto *indicator = new HVNMonitorSelectorIndicatorView(badge);
  indicator->setGeometry(0, 0, 300, 300);
  badge->setWindowOpacity(0.7);
  badge->show();
  mNotificationWindow = badge;
  mVisibleTimer.start();
}

// With a single display both arrows are hidden; otherwise each is enabled only when the selector
// is enabled and a move that way is possible.
void HVNMonitorSelector::updateNextPreviousButtons() {
  const bool single = monitorCount() == 1;
  mPrevMonitorButton->setHidden(single);
  mNextMonitorButton->setHidden(single);
  mNextMonitorButton->setEnabled(mEnabled && canSelectNextMonitor());
  mPrevMonitorButton->setEnabled(mEnabled && canSelectPreviousMonitor());
}

// The content view sits in the scroll area's viewport, so its parent widget is the viewport and
// the viewport's parent is the scroll area.
HVNMonitorSelectorContentView::HVNMonitorSelectorContentView(HVNMonitorSelector *parent)
    : QWidget(parent), mMonitorSelector(parent) {
  mUpdateThumbnailTimer.setInterval(kThumbnailRefreshMs);
  connect(&mUpdateThumbnailTimer, &QTimer::timeout, this, [this] {
    if (isVisible()) updateThumbnails();
  });
  mUpdateThumbnailTimer.start();
  // Scroll animation steps run at about 60 per second.
  mScrollTimer.setInterval(1000 / 60);
  connect(&mScrollTimer, &QTimer::timeout, this, &HVNMonitorSelectorContentView::animateScrollPoint);
  const auto changed = [this] { screensChanged(); };
  connect(qGuiApp, &QGuiApplication::screenAdded, this, changed);
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, changed);
}

// Items follow ScreenHelper's order with each display's geometry size; the view's width becomes
// the rightmost item plus the border, never less than the viewport, so scrolling can reach the
// last item.
void HVNMonitorSelectorContentView::createMonitorSelectorItems() {
  const std::vector<QScreen *> screens = ScreenHelper::orderedScreens();
  std::vector<QSizeF> sizes;
  for (QScreen *screen : screens) sizes.push_back(QSizeF(screen->geometry().size()));
  const QWidget *viewport = parentWidget();
  const QSizeF visible = viewport != nullptr ? QSizeF(viewport->size()) : QSizeF(size());
  const std::vector<QRectF> rects = MonitorSelectorLayout::itemRects(visible, sizes);
  mMonitorSelectorItems.clear();
  for (std::size_t i = 0; i < screens.size(); ++i) {
    mMonitorSelectorItems.push_back({screens[i], {}, rects[i]});
  }
  const double right = rects.empty() ? 0 : rects.back().right() + MonitorSelectorLayout::kBorder.width();
  resize(int(std::max(visible.width(), right)), int(visible.height()));
  updateThumbnails();
}

void HVNMonitorSelectorContentView::updateMonitorSelectorItems() {
  // The selected screen is remembered before the rebuild, since indices can shift; the same screen
  // is reselected afterwards, or the first item if it is gone.
  QScreen *selected = mSelectedItem ? mMonitorSelectorItems[*mSelectedItem].mScreen.data() : nullptr;
  createMonitorSelectorItems();
  std::size_t index = 0;
  const std::vector<QScreen *> screens = ScreenHelper::orderedScreens();
  const auto it = std::find(screens.begin(), screens.end(), selected);
  if (selected != nullptr && it != screens.end()) index = std::size_t(it - screens.begin());
  // Cleared so that, when no items are left, no old index points past the empty list.
  mSelectedItem.reset();
  // Reselecting is not animated but still calls selectionChangedTo, so the responder is told and a
  // badge may show.
  if (!mMonitorSelectorItems.empty()) setSelectedItemWithIndex(index, false);
}

void HVNMonitorSelectorContentView::screensChanged() {
  // Only a change in the number of displays rebuilds the strip.
  if (ScreenHelper::orderedScreens().size() == mMonitorSelectorItems.size()) return;
  updateMonitorSelectorItems();
  mMonitorSelector->updateNextPreviousButtons();
}

void HVNMonitorSelectorContentView::updateThumbnails() {
  for (HVNMonitorSelectorItem &item : mMonitorSelectorItems) {
    item.mThumbnailImage = thumbnailOf(item.mScreen, item.mRect.size());
  }
  update();
}

void HVNMonitorSelectorContentView::setSelectedItemWithIndex(std::size_t index, bool animates) {
  if (mMonitorSelectorItems.empty()) return;
  index = MonitorSelectorLayout::clampedIndex(mMonitorSelectorItems.size(), index);
  mSelectedItem = index;
  std::vector<QRectF> rects;
  for (const HVNMonitorSelectorItem &item : mMonitorSelectorItems) rects.push_back(item.mRect);
  const QWidget *viewport = parentWidget();
  mScrollDestination = MonitorSelectorLayout::scrollTarget(rects, index, viewport ? viewport->width() : width());
  auto *area = qobject_cast<QScrollArea *>(viewport ? viewport->parentWidget() : nullptr);
  // Animated scrolls move a tenth of the distance per tick: from 0 to 400 that is 40 per tick,
  // about ten ticks.
  if (!animates || area == nullptr) {
    if (area != nullptr) area->horizontalScrollBar()->setValue(int(mScrollDestination));
    mScrollTimer.stop();
  } else {
    mScrollAmountPerIteration = (mScrollDestination - area->horizontalScrollBar()->value()) / 10.0;
    mScrollTimer.start();
  }
  update();
  // Called last, once the scroll target and repaint are set, so the selector sees the new
  // selection in place.
  mMonitorSelector->selectionChangedTo(mMonitorSelectorItems[index]);
}

void HVNMonitorSelectorContentView::animateScrollPoint() {
  auto *area = qobject_cast<QScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
  // A step under half a pixel could be lost to the int conversion and stall, so it jumps straight
  // to the destination.
  if (area == nullptr || std::abs(mScrollAmountPerIteration) < 0.5) {
    if (area != nullptr) area->horizontalScrollBar()->setValue(int(mScrollDestination));
    mScrollTimer.stop();
    return;
  }
  const double next = area->horizontalScrollBar()->value() + mScrollAmountPerIteration;
  // The overshoot test depends on direction: at 380 with step 40 and destination 400, next is 420,
  // so 400 is set and the timer stops.
  const bool reached = mScrollAmountPerIteration > 0 ? next >= mScrollDestination : next <= mScrollDestination;
  area->horizontalScrollBar()->setValue(int(reached ? mScrollDestination : next));
  if (reached) mScrollTimer.stop();
}

// Item rectangles are in y-up coordinates and are flipped into the widget's rows before drawing.
void HVNMonitorSelectorContentView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(211, 211, 211));
  for (std::size_t i = 0; i < mMonitorSelectorItems.size(); ++i) {
    const HVNMonitorSelectorItem &item = mMonitorSelectorItems[i];
    const QRectF target = ScreenGeometry::flipInView(item.mRect, height());
    if (!item.mThumbnailImage.isNull()) painter.drawImage(target, item.mThumbnailImage);
    const bool selected = mSelectedItem == i;
    const double w = selected ? kSelectionLineWidth : 1.0;
    painter.setPen(QPen(selected ? Qt::black : Qt::gray, w));
    painter.setBrush(Qt::NoBrush);
    // The rectangle is widened by half the pen width so the stroke lies just outside the thumbnail
    // rather than over its edge.
    painter.drawRect(target.adjusted(-w / 2, -w / 2, w / 2, w / 2));
  }
}

void HVNMonitorSelectorContentView::mousePressEvent(QMouseEvent *event) {
  // Clicks are ignored while a scroll animation runs, and clicking the item already selected does
  // nothing.
  if (mScrollTimer.isActive()) return;
  const QPointF inStrip = ScreenGeometry::flipInView(event->position(), height());
  for (std::size_t i = 0; i < mMonitorSelectorItems.size(); ++i) {
    if (mMonitorSelectorItems[i].mRect.contains(inStrip) && mSelectedItem != i) {
      setSelectedItemWithIndex(i, true);
      return;
    }
  }
}

}  // namespace vesk
