/*
 * Paints the ball image, five floating buttons and the logo, and hosts a stacked widget of tab
 * pages over the ball's middle. MoreBall's timer calls setBallPos with the pointer every tick.
 * Mouse press and release only set one-shot flags and call setBallPos at once; that pass picks the
 * pushed button, swells it, and runs its action when the release lands on it. Each floating button
 * has an invisible QPushButton placed over its drawn rectangle for Tab, Return and screen readers.
 * Tool tips are added on the first opening and moved on later ones.
 */
#include "launcher/MoreBallView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

#include "core/Localization.h"
#include "platform/ScreenGeometry.h"
#include "launcher/LauncherResources.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/FocusRing.h"
#include "widgets/NamedImage.h"
#include "widgets/TooltipManager.h"

namespace vesk {

namespace {

// hotRadius is the tool tip's sensitive radius around its centre.
struct ButtonSpec {
  const char *image;
  QPointF center;
  float size;
  const char *tooltip;
  QPointF tooltipOffset;
  int hotRadius;
};

// The five floating buttons, left to right along the bottom of the ball.
constexpr ButtonSpec kButtons[] = {
    {"MoreDoneBall", {70, 180}, 0.7f, "Done", {-5, 0}, 33},
    {"MoreSuggBall", {140, 150}, 0.85f, "Send Feedback", {0, 0}, 40},
    {"MorePrefBall", {230, 130}, 1.0f, "Preferences", {0, 0}, 48},
    {"MoreHelpBall", {320, 150}, 0.85f, "Help", {5, 0}, 40},
    {"MoreQuitBall", {390, 180}, 0.7f, "Quit", {5, 0}, 33},
};
// Far enough that every distance caps at kMaxDistance, so a button measured against it settles at
// depth 1.
const QPointF kFarAway(100000, 100000);

// The title page's two lines: the version, and what the program does.
QString titleText() {
  return localizedString("Vesk %1\nCapture your screen. Share it anywhere.", "Vesk").arg(QStringLiteral(VESK_VERSION));
}
// Where the tab pages sit in the ball (widget coordinates).
const QRect kTabArea(82, 58, 296, 218);

}  // namespace

MoreBallView::MoreBallView(QWidget *parent, Actions actions) : QWidget(parent) {
  LauncherResources::ensureLoaded();
  setAttribute(Qt::WA_TranslucentBackground);
  // Listed in kButtons' order, so the button at index i gets its action at index i.
  const std::function<void()> handlers[] = {actions.done, actions.feedback, actions.prefs, actions.help, actions.quit};
  for (std::size_t i = 0; i < std::size(kButtons); ++i) {
    const ButtonSpec &spec = kButtons[i];
    mButtons.emplace_back(QString::fromLatin1(spec.image), spec.center, spec.size, handlers[i]);

    auto *accessible = new QPushButton(this);
    accessible->setFlat(true);
    accessible->setAccessibleName(localizedString(spec.tooltip, "Vesk"));
    // Mouse events pass through to the view's own hit testing; these buttons serve only the
    // keyboard and screen readers.
    accessible->setAttribute(Qt::WA_TransparentForMouseEvents);
    accessible->setStyleSheet(QStringLiteral("background: transparent; border: none; outline: none;"));
    // Tab goes along the floating buttons, then into the page; the ball paints the focus ring.
    accessible->setFocusPolicy(Qt::TabFocus);
    accessible->setAutoDefault(true);   // Return presses it too, outside a dialog as well
    connect(accessible, &QPushButton::clicked, this, [this, i] {
      // Ignored while the quit question shows, matching the disabled, dimmed floating buttons.
      if (!mQuitConfirming) mButtons[i].doAction();
    });
    mAccessibleButtons.push_back(accessible);
  }
  mLogo = std::make_unique<MoreBallButton>(QStringLiteral("Logo"), QPointF(230, 350), 1.1f, actions.about);
  mLogo->setIsLogo(true);
  mLogo->setDontShadow(true);
  // Measured against the far point, the logo's depth settles at 1 before its first drawing.
  mLogo->setZPosBasedOnProximity(kFarAway, MoreBallButton::Center::Hit);

  mTabs = new QStackedWidget(this);
  mTabs->setGeometry(kTabArea);
  mTabs->setAttribute(Qt::WA_TranslucentBackground);
  // An empty page: paintEvent draws the title text and the logo when it is current.
  auto *title = new QWidget;
  title->setObjectName(QStringLiteral("title"));
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The version and the line painted on the title page, for a screen reader.
  const QStringList titleLines = titleText().split(u'\n');
  title->setAccessibleName(titleLines.front());
  title->setAccessibleDescription(titleLines.back());
  mTabs->addWidget(title);

  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *before, QWidget *now) {
    for (QAbstractButton *button : mAccessibleButtons) {
      if (button == before || button == now) update();
    }
  });

  mTooltipManager = std::make_unique<TooltipManager>(parent != nullptr ? parent->window() : this);
  mTooltipManager->setTooltipDisplacement(10);
  mTooltipManager->enableTooltips(false);
  placeAccessibleButtons();
}

MoreBallView::~MoreBallView() = default;

// The buttons' art, whose size places them, is drawn from its documents when the ball first
// shows: many sessions never open the ball, and a start should not wait on it.
void MoreBallView::ensureArt() {
  if (mArtLoaded) return;
  mArtLoaded = true;
  for (MoreBallButton &button : mButtons) {
    // The art loads at scale 2, and the rectangles are computed at once so the accessible buttons
    // can be placed over them.
    button.setImage(NamedImage::load(button.imageName(), 2.0));
    button.calculateDestinationRectangleAndIfNeedsRedrawing();
  }
  mLogo->setImage(NamedImage::load(mLogo->imageName(), 2.0));
  mLogo->calculateDestinationRectangleAndIfNeedsRedrawing();
  placeAccessibleButtons();
}

void MoreBallView::addTab(const QString &identifier, QWidget *page) {
  page->setObjectName(identifier);
  mTabs->addWidget(page);
}

// An unknown identifier changes nothing. The logo shows only on the title page.
void MoreBallView::switchToTab(const QString &identifier) {
  for (int i = 0; i < mTabs->count(); ++i) {
    if (mTabs->widget(i)->objectName() == identifier) {
      mTabs->setCurrentIndex(i);
      mCurrentTab = identifier;
      mLogo->setShow(identifier == QLatin1String("title"));
      mNeedDraw = true;
      update();
      return;
    }
  }
}

void MoreBallView::setQuitConfirming(bool confirming) {
  mQuitConfirming = confirming;
  mTooltipsOn = !confirming;
  mTooltipManager->enableTooltips(!confirming);
  for (QAbstractButton *button : mAccessibleButtons) {
    button->setEnabled(!confirming);
  }
}

void MoreBallView::openBall() {
  ensureArt();
  switchToTitleTab();
  mTooltipsOn = true;
  mTooltipManager->enableTooltips(true);
  // The tool tips sit over the buttons, in screen coordinates from the window's place now.
  const QPointF origin = static_cast<BorderlessWindow *>(window())->frame().topLeft();
  if (!mTooltipsAdded) {
    for (const ButtonSpec &spec : kButtons) {
      const QPointF centre = origin + spec.center + spec.tooltipOffset;
      mTooltipManager->addTooltip(Tooltip::tooltip(localizedString(spec.tooltip, "Vesk"), int(std::lround(centre.x())),
                                                   int(centre.y()), spec.hotRadius));
    }
    mTooltipsAdded = true;
  } else {
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
      const QPointF centre = origin + kButtons[i].center + kButtons[i].tooltipOffset;
      // Later openings address the tool tips as kFirstTag + i, the order they were added in.
      mTooltipManager->moveTooltip(int(TooltipManager::kFirstTag + i), int(std::lround(centre.x())), int(centre.y()));
    }
  }
  mNeedDraw = true;
  repaint();
}

void MoreBallView::closeMoreBall() {
  mTooltipsOn = false;
  mTooltipManager->enableTooltips(false);
}

// While quit is confirmed, dimming eases down to 0.7 in 0.04 steps; otherwise it eases back to 1
// in 0.08 steps. setQuitConfirming keeps mTooltipsOn the opposite of the confirming state, so one
// branch applies.
void MoreBallView::setBallPos(QPointF point) {
  ensureArt();
  if (mQuitConfirming) {
    if (mDimFactor > 0.7f && !mTooltipsOn) {
      mDimFactor -= 0.04f;
      mNeedDraw = true;
    }
  } else if (mDimFactor < 1.0f && mTooltipsOn) {
    mDimFactor = std::min(1.0f, mDimFactor + 0.08f);
    mNeedDraw = true;
  }

  // The pushed button is measured from its drawing centre: on it, its push grows by a factor of 8,
  // and a release there runs its action. The other buttons decay, and only while none is pushed do
  // they test their hit centres, a fresh click making one the pushed button.
  for (int i = int(mButtons.size()) - 1; i >= 0; --i) {
    MoreBallButton &button = mButtons[std::size_t(i)];
    if (mQuitConfirming) {
      button.setZPosBasedOnProximity(kFarAway, MoreBallButton::Center::Hit);
    } else if (mPushedButton == i) {
      const bool on = button.setZPosBasedOnProximity(point, MoreBallButton::Center::Drawing);
      if (on) {
        button.updatePushFactor(8);
        if (mMouseJustReleased) {
          button.doAction();
        }
      } else {
        button.updatePushFactor(0.125f);
      }
    } else {
      button.updatePushFactor(0.125f);
      if (mPushedButton < 0) {
        const bool on = button.setZPosBasedOnProximity(point, MoreBallButton::Center::Hit);
        if (on && mMouseJustClicked) {
          mPushedButton = i;
          mPushedButtonDownLoc = point;
        }
      }
    }
    if (button.calculateDestinationRectangleAndIfNeedsRedrawing()) {
      mNeedDraw = true;
    }
  }
  // The click and release flags last for a single pass. A release also clears the pushed button,
  // even when it landed elsewhere.
  mMouseJustClicked = false;
  if (mMouseJustReleased) {
    mMouseJustReleased = false;
    mPushedButton = -1;
  }
  if (mNeedDraw) {
    placeAccessibleButtons();
    update();
  }
}

void MoreBallView::placeAccessibleButtons() {
  for (std::size_t i = 0; i < mButtons.size(); ++i) {
    mAccessibleButtons[i]->setGeometry(ScreenGeometry::flipInView(mButtons[i].destRect(), height()).toAlignedRect());
  }
}

void MoreBallView::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  mMouseJustClicked = true;
  ensureArt();
  const QPointF point = ScreenGeometry::flipInView(event->position(), height());
  bool onButton = false;
  for (const MoreBallButton &button : mButtons) {
    onButton = onButton || button.destRect().contains(point);
  }
  const bool onLogo = mLogo->isShown() && mLogo->destRect().contains(point);
  // Anywhere else the ball is dragged by its background.
  mDragging = !onButton && !onLogo;
  mDragStart = event->globalPosition();
  // Taken at once, not at the next pointer tick: a click shorter than a tick would lose its press
  // to its own release.
  setBallPos(point);
}

void MoreBallView::mouseMoveEvent(QMouseEvent *event) {
  if (mDragging && (event->buttons() & Qt::LeftButton)) {
    const QPointF delta = event->globalPosition() - mDragStart;
    mDragStart = event->globalPosition();
    // Moves the window by the pointer's global movement since the last event.
    window()->move(window()->pos() + delta.toPoint());
  }
}

void MoreBallView::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  mMouseJustReleased = true;
  mDragging = false;
  const QPointF point = ScreenGeometry::flipInView(event->position(), height());
  // The logo acts on release, not through setBallPos, and only while it shows and no quit question
  // is open.
  if (!mQuitConfirming && mLogo->isShown() && mLogo->destRect().contains(point)) {
    mLogo->doAction();
  }
  setBallPos(point);
}

void MoreBallView::paintEvent(QPaintEvent *) {
  ensureArt();
  mNeedDraw = false;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF bounds = rect();
  // The black disc under the half-transparent ball image darkens it while dimmed.
  if (mDimFactor < 1) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(bounds.adjusted(4, 4, -4, -4));
  }
  const QImage ball = NamedImage::load(QStringLiteral("MoreMainball"), devicePixelRatioF());
  painter.setOpacity(mDimFactor);
  painter.drawImage(bounds, ball);
  painter.setOpacity(1);
  for (const MoreBallButton &button : mButtons) {
    button.drawWithDimming(painter, mDimFactor, height());
  }
  for (const QAbstractButton *button : mAccessibleButtons) {
    if (button->hasFocus()) {
      const QRectF ring = QRectF(button->geometry()).adjusted(-3, -3, 3, 3);
      FocusRing::paint(painter, ring, ring.width() / 2);
    }
  }
  // The title text and the logo are drawn only on the title page.
  if (mCurrentTab == QLatin1String("title")) {
    painter.setPen(QColor(255, 255, 255, 200));
    QFont font = this->font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(QRectF(80, 170, 300, 60), Qt::AlignCenter | Qt::TextWordWrap, titleText());
    mLogo->drawWithDimming(painter, 1.0f, height());
  }
}

}  // namespace vesk
