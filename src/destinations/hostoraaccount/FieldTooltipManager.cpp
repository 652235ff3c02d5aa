#include "destinations/hostoraaccount/FieldTooltipManager.h"

#include <QColor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "widgets/BorderlessWindow.h"
#include "widgets/ShadowHelper.h"
#include "widgets/TooltipView.h"

namespace vesk {

FieldTooltipManager::FieldTooltipManager(QWidget *watchedWindow, const QString &name) {
  QRectF content(0, 0, 200, 100);
  if (const QScreen *primary = QGuiApplication::primaryScreen())
    content.moveTo(primary->geometry().width() / 2.0, primary->geometry().height() / 2.0);
  mWindow = new BorderlessWindow(content, QStringLiteral("FieldTooltip-") + name, watchedWindow);
  mWindow->setAttribute(Qt::WA_ShowWithoutActivating);
  mWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
  mWindow->setLevel(BorderlessWindow::Level::Status);
  mWindow->makeTransparent(BorderlessWindow::Transparency::Transparent);
  mView = new TooltipView(mWindow);
  mView->setGeometry(QRect(QPoint(0, 0), mWindow->size()));
  mView->setBubbleSpikeSize(4);
  mView->setXDir(0, -1);
}

FieldTooltipManager::~FieldTooltipManager() {
  // The watched window may have taken the bubble down with it already.
  delete mWindow.data();
}

void FieldTooltipManager::applyValidationStyle() {
  if (!mView) return;
  auto attributes = std::make_shared<TooltipTextAttributes>();
  attributes->font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  attributes->font.setBold(true);
  attributes->font.setPointSizeF(9);
  attributes->color = Qt::white;
  attributes->shadow = ShadowStyle::shadowWithColor(Qt::black, 3, QPointF(0, -1));
  mView->setTextAttributes(attributes);
  mView->setHeavyShadow(false);
  mView->setBubbleShadow(true);
  mView->setBubbleWidth(220);
  mView->setBackgroundColor(QColor::fromHsvF(0, 1, 0.5, 0.8), QColor::fromHsvF(0, 1, 0.4, 1));
}

void FieldTooltipManager::moveTooltipTo(QPointF point) {
  if (mView) mView->setPoint(point);
}

void FieldTooltipManager::setTooltipText(const QString &text) {
  mText = text;
  if (mView) mView->setTitle(text);
}

void FieldTooltipManager::setXDir(int xDir, int yDir) {
  if (mView) mView->setXDir(xDir, yDir);
}

void FieldTooltipManager::enableTooltips(bool enable) {
  if (!mView) return;
  if (enable) {
    mView->setTitle(mText);
    mView->setShowTooltip();
    mView->showTooltipWindow();
  } else {
    mView->setHideTooltip();
  }
}

bool FieldTooltipManager::isShowing() const { return mWindow && mWindow->isVisible(); }

QRectF FieldTooltipManager::frame() const {
  return mView ? mView->currentLayout().frame : QRectF();
}

QRectF FieldTooltipManager::body() const { return mView ? mView->currentLayout().body : QRectF(); }

QPointF FieldTooltipManager::pointsAt() const { return mView ? mView->point() : QPointF(); }

void FieldTooltipManager::keepApart(const std::vector<FieldTooltipManager *> &bubbles) {
  // A body's window holds clear air round the drawn bubble: 11 points below it and 19 above (the
  // shadow's room). Neighbours may share that much of it and still leave the drawn bubbles apart.
  constexpr double kGap = -18;
  std::vector<FieldTooltipManager *> showing;
  std::vector<double> tops, heights;
  for (FieldTooltipManager *bubble : bubbles) {
    if (!bubble || !bubble->mView || !bubble->isShowing()) continue;
    // Measured where it sits beside its field.
    bubble->mView->setBodyOffset(0);
    bubble->mView->refresh();
    const QRectF body = bubble->body();
    showing.push_back(bubble);
    tops.push_back(-(body.y() + body.height()));  // y up to y down
    heights.push_back(body.height());
  }
  const std::vector<double> placed = stackedTops(tops, heights, kGap);
  for (size_t i = 0; i < showing.size(); ++i) {
    if (placed[i] == tops[i]) continue;
    TooltipView &view = *showing[i]->mView;
    view.setBodyOffset(tops[i] - placed[i]);  // y down to y up
    view.refresh();
  }
}

std::vector<double> FieldTooltipManager::stackedTops(const std::vector<double> &tops,
                                                     const std::vector<double> &heights,
                                                     double gap) {
  // With each top less the room the boxes above it take, the boxes are apart exactly when these
  // values never fall; the nearest such values are the running means of the pools that fall
  // (pool-adjacent-violators).
  struct Pool {
    double sum;
    size_t count;
    double mean() const { return sum / double(count); }
  };
  const size_t n = std::min(tops.size(), heights.size());
  std::vector<double> above(n, 0);
  for (size_t i = 1; i < n; ++i) above[i] = above[i - 1] + heights[i - 1] + gap;
  std::vector<Pool> pools;
  for (size_t i = 0; i < n; ++i) {
    pools.push_back({tops[i] - above[i], 1});
    while (pools.size() > 1 && pools[pools.size() - 2].mean() > pools.back().mean()) {
      const Pool last = pools.back();
      pools.pop_back();
      pools.back().sum += last.sum;
      pools.back().count += last.count;
    }
  }
  std::vector<double> placed;
  placed.reserve(n);
  for (const Pool &pool : pools)
    for (size_t k = 0; k < pool.count; ++k) placed.push_back(pool.mean() + above[placed.size()]);
  // Boxes that were apart already stay exactly where they were.
  for (size_t i = 0; i < n; ++i)
    if (std::abs(placed[i] - tops[i]) < 1e-9) placed[i] = tops[i];
  return placed;
}

}  // namespace vesk
