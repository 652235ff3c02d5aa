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

constexpr int kButtonWidth = 18;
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

QImage thumbnailOf(QScreen *screen, QSizeF size) {
  if (screen == nullptr || size.isEmpty()) return {};
  const auto picture = StaticScreenCapture::captureScreenImageWithRect(ScreenGeometry::frameOfScreen(screen));
  if (!picture) return {};
  return picture->scaled(size.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

HVNMonitorSelector::HVNMonitorSelector(QWidget *parent) : QWidget(parent) {
  m_PrevMonitorButton = new QPushButton(QStringLiteral("<"), this);
  m_NextMonitorButton = new QPushButton(QStringLiteral(">"), this);
  m_PrevMonitorButton->setAccessibleName(localizedString("Previous display", "Vesk"));
  m_NextMonitorButton->setAccessibleName(localizedString("Next display", "Vesk"));
  for (QPushButton *button : {m_PrevMonitorButton, m_NextMonitorButton}) {
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  m_PrevMonitorButton->setEnabled(false);
  connect(m_PrevMonitorButton, &QPushButton::clicked, this, &HVNMonitorSelector::selectPreviousMonitor);
  connect(m_NextMonitorButton, &QPushButton::clicked, this, &HVNMonitorSelector::selectNextMonitor);
  m_MonitorScrollView = new QScrollArea(this);
  m_MonitorScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_MonitorScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_MonitorScrollView->setFrameShape(QFrame::NoFrame);
  m_View = new HVNMonitorSelectorContentView(this);
  m_MonitorScrollView->setWidget(m_View);
  m_VisibleTimer.setSingleShot(true);
  m_VisibleTimer.setInterval(1000);
  m_FadeTimer.setInterval(1000 / 30);
  connect(&m_VisibleTimer, &QTimer::timeout, &m_FadeTimer, qOverload<>(&QTimer::start));
  connect(&m_FadeTimer, &QTimer::timeout, this, [this] {
    if (!m_NotificationWindow) {
      m_FadeTimer.stop();
      return;
    }
    const double alpha = m_NotificationWindow->windowOpacity() - m_FadeRate;
    if (alpha <= 0) {
      m_FadeTimer.stop();
      m_NotificationWindow->deleteLater();
      return;
    }
    m_NotificationWindow->setWindowOpacity(alpha);
  });
  resize(300, 120);
}

HVNMonitorSelector::~HVNMonitorSelector() { delete m_NotificationWindow.data(); }

void HVNMonitorSelector::resizeEvent(QResizeEvent *) {
  m_PrevMonitorButton->setGeometry(0, 0, kButtonWidth, height());
  m_NextMonitorButton->setGeometry(width() - kButtonWidth, 0, kButtonWidth, height());
  m_MonitorScrollView->setGeometry(kButtonWidth, 0, width() - 2 * kButtonWidth, height());
  m_View->updateMonitorSelectorItems();
}

void HVNMonitorSelector::setEnabled(bool enabled) {
  m_Enabled = enabled;
  updateNextPreviousButtons();
}

void HVNMonitorSelector::selectPreviousMonitor() {
  if (canSelectPreviousMonitor()) m_View->setSelectedItemWithIndex(*indexOfSelectedScreen() - 1, true);
}

void HVNMonitorSelector::selectNextMonitor() {
  if (canSelectNextMonitor()) m_View->setSelectedItemWithIndex(*indexOfSelectedScreen() + 1, true);
}

bool HVNMonitorSelector::canSelectPreviousMonitor() const {
  return MonitorSelectorLayout::canSelectPrevious(monitorCount(), indexOfSelectedScreen());
}

bool HVNMonitorSelector::canSelectNextMonitor() const {
  return MonitorSelectorLayout::canSelectNext(monitorCount(), indexOfSelectedScreen());
}

QScreen *HVNMonitorSelector::selectedScreen() const {
  const auto index = indexOfSelectedScreen();
  return index ? m_View->items()[*index].m_Screen.data() : nullptr;
}

std::optional<std::size_t> HVNMonitorSelector::indexOfSelectedScreen() const { return m_View->selectedIndex(); }

std::size_t HVNMonitorSelector::monitorCount() const { return m_View->items().size(); }

void HVNMonitorSelector::setSelectedMonitor(std::size_t index) { m_View->setSelectedItemWithIndex(index, true); }

void HVNMonitorSelector::selectionChangedTo(const HVNMonitorSelectorItem &item) {
  if (m_Responder != nullptr) m_Responder->hvnMonitorSelectionChangedTo(item);
  if (m_ShowNotification) showBadge(item.m_Screen);
  updateNextPreviousButtons();
}

void HVNMonitorSelector::showBadge(QScreen *screen) {
  delete m_NotificationWindow.data();
  m_VisibleTimer.stop();
  m_FadeTimer.stop();
  if (screen == nullptr) return;
  const QRectF frame = ScreenGeometry::frameOfScreen(screen);
  auto *badge = new BorderlessWindow(QRectF(frame.center() - QPointF(150, 150), QSizeF(300, 300)),
                                     QStringLiteral("HVNMonitorSelectorIndicator"));
  badge->setLevel(BorderlessWindow::Level::Status);
  badge->makeTransparent(BorderlessWindow::Transparency::Transparent);
  badge->setAttribute(Qt::WA_TransparentForMouseEvents);
  badge->setWindowFlag(Qt::WindowTransparentForInput);
  auto *indicator = new HVNMonitorSelectorIndicatorView(badge);
  indicator->setGeometry(0, 0, 300, 300);
  badge->setWindowOpacity(0.7);
  badge->show();
  m_NotificationWindow = badge;
  m_VisibleTimer.start();
}

void HVNMonitorSelector::updateNextPreviousButtons() {
  const bool single = monitorCount() == 1;
  m_PrevMonitorButton->setHidden(single);
  m_NextMonitorButton->setHidden(single);
  m_NextMonitorButton->setEnabled(m_Enabled && canSelectNextMonitor());
  m_PrevMonitorButton->setEnabled(m_Enabled && canSelectPreviousMonitor());
}

HVNMonitorSelectorContentView::HVNMonitorSelectorContentView(HVNMonitorSelector *parent)
    : QWidget(parent), m_MonitorSelector(parent) {
  m_UpdateThumbnailTimer.setInterval(kThumbnailRefreshMs);
  connect(&m_UpdateThumbnailTimer, &QTimer::timeout, this, [this] {
    if (isVisible()) updateThumbnails();
  });
  m_UpdateThumbnailTimer.start();
  m_ScrollTimer.setInterval(1000 / 60);
  connect(&m_ScrollTimer, &QTimer::timeout, this, &HVNMonitorSelectorContentView::animateScrollPoint);
  const auto changed = [this] { screensChanged(); };
  connect(qGuiApp, &QGuiApplication::screenAdded, this, changed);
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, changed);
}

void HVNMonitorSelectorContentView::createMonitorSelectorItems() {
  const std::vector<QScreen *> screens = ScreenHelper::orderedScreens();
  std::vector<QSizeF> sizes;
  for (QScreen *screen : screens) sizes.push_back(QSizeF(screen->geometry().size()));
  const QWidget *viewport = parentWidget();
  const QSizeF visible = viewport != nullptr ? QSizeF(viewport->size()) : QSizeF(size());
  const std::vector<QRectF> rects = MonitorSelectorLayout::itemRects(visible, sizes);
  m_MonitorSelectorItems.clear();
  for (std::size_t i = 0; i < screens.size(); ++i) {
    m_MonitorSelectorItems.push_back({screens[i], {}, rects[i]});
  }
  const double right = rects.empty() ? 0 : rects.back().right() + MonitorSelectorLayout::kBorder.width();
  resize(int(std::max(visible.width(), right)), int(visible.height()));
  updateThumbnails();
}

void HVNMonitorSelectorContentView::updateMonitorSelectorItems() {
  QScreen *selected = m_SelectedItem ? m_MonitorSelectorItems[*m_SelectedItem].m_Screen.data() : nullptr;
  createMonitorSelectorItems();
  std::size_t index = 0;
  const std::vector<QScreen *> screens = ScreenHelper::orderedScreens();
  const auto it = std::find(screens.begin(), screens.end(), selected);
  if (selected != nullptr && it != screens.end()) index = std::size_t(it - screens.begin());
  m_SelectedItem.reset();
  if (!m_MonitorSelectorItems.empty()) setSelectedItemWithIndex(index, false);
}

void HVNMonitorSelectorContentView::screensChanged() {
  if (ScreenHelper::orderedScreens().size() == m_MonitorSelectorItems.size()) return;
  updateMonitorSelectorItems();
  m_MonitorSelector->updateNextPreviousButtons();
}

void HVNMonitorSelectorContentView::updateThumbnails() {
  for (HVNMonitorSelectorItem &item : m_MonitorSelectorItems) {
    item.m_ThumbnailImage = thumbnailOf(item.m_Screen, item.m_Rect.size());
  }
  update();
}

void HVNMonitorSelectorContentView::setSelectedItemWithIndex(std::size_t index, bool animates) {
  if (m_MonitorSelectorItems.empty()) return;
  index = MonitorSelectorLayout::clampedIndex(m_MonitorSelectorItems.size(), index);
  m_SelectedItem = index;
  std::vector<QRectF> rects;
  for (const HVNMonitorSelectorItem &item : m_MonitorSelectorItems) rects.push_back(item.m_Rect);
  const QWidget *viewport = parentWidget();
  m_ScrollDestination = MonitorSelectorLayout::scrollTarget(rects, index, viewport ? viewport->width() : width());
  auto *area = qobject_cast<QScrollArea *>(viewport ? viewport->parentWidget() : nullptr);
  if (!animates || area == nullptr) {
    if (area != nullptr) area->horizontalScrollBar()->setValue(int(m_ScrollDestination));
    m_ScrollTimer.stop();
  } else {
    m_ScrollAmountPerIteration = (m_ScrollDestination - area->horizontalScrollBar()->value()) / 10.0;
    m_ScrollTimer.start();
  }
  update();
  m_MonitorSelector->selectionChangedTo(m_MonitorSelectorItems[index]);
}

void HVNMonitorSelectorContentView::animateScrollPoint() {
  auto *area = qobject_cast<QScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
  if (area == nullptr || std::abs(m_ScrollAmountPerIteration) < 0.5) {
    if (area != nullptr) area->horizontalScrollBar()->setValue(int(m_ScrollDestination));
    m_ScrollTimer.stop();
    return;
  }
  const double next = area->horizontalScrollBar()->value() + m_ScrollAmountPerIteration;
  const bool reached = m_ScrollAmountPerIteration > 0 ? next >= m_ScrollDestination : next <= m_ScrollDestination;
  area->horizontalScrollBar()->setValue(int(reached ? m_ScrollDestination : next));
  if (reached) m_ScrollTimer.stop();
}

void HVNMonitorSelectorContentView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(211, 211, 211));
  for (std::size_t i = 0; i < m_MonitorSelectorItems.size(); ++i) {
    const HVNMonitorSelectorItem &item = m_MonitorSelectorItems[i];
    const QRectF target = ScreenGeometry::flipInView(item.m_Rect, height());
    if (!item.m_ThumbnailImage.isNull()) painter.drawImage(target, item.m_ThumbnailImage);
    const bool selected = m_SelectedItem == i;
    const double w = selected ? kSelectionLineWidth : 1.0;
    painter.setPen(QPen(selected ? Qt::black : Qt::gray, w));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target.adjusted(-w / 2, -w / 2, w / 2, w / 2));
  }
}

void HVNMonitorSelectorContentView::mousePressEvent(QMouseEvent *event) {
  if (m_ScrollTimer.isActive()) return;
  const QPointF inStrip = ScreenGeometry::flipInView(event->position(), height());
  for (std::size_t i = 0; i < m_MonitorSelectorItems.size(); ++i) {
    if (m_MonitorSelectorItems[i].m_Rect.contains(inStrip) && m_SelectedItem != i) {
      setSelectedItemWithIndex(i, true);
      return;
    }
  }
}

}  // namespace vesk
