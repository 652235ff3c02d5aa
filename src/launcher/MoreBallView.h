#pragma once

#include <QPointF>
#include <QWidget>
#include <memory>
#include <vector>

#include "launcher/MoreBallButton.h"

class QAbstractButton;
class QStackedWidget;

namespace vesk {

class TooltipManager;

// The more ball's face: the ball, its five floating buttons that rise towards the pointer, the
// logo, and the tab pages ("title", "prefs", "help", "quit"). The buttons follow the pointer on
// the ball's timer (setBallPos); a press that starts and ends on a button runs its action. While
// the quit confirmation shows the ball dims and its buttons rest. Every floating button is a
// button for assistive tools and the keyboard too, named by its tool tip: Tab reaches it, Space or
// Return presses it, and the ball paints its focus ring. GUI thread.
class MoreBallView : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> done, feedback, prefs, help, quit, about;
  };

  MoreBallView(QWidget *parent, Actions actions);
  ~MoreBallView() override;

  // Each tick of the ball's timer, with the pointer in view coordinates (y up).
  void setBallPos(QPointF point);
  void openBall();
  void closeMoreBall();
  void switchToTab(const QString &identifier);
  void switchToTitleTab() { switchToTab(QStringLiteral("title")); }
  void addTab(const QString &identifier, QWidget *page);
  QString currentTab() const { return mCurrentTab; }
  bool isQuitConfirming() const { return mQuitConfirming; }
  void setQuitConfirming(bool confirming);
  float dimFactor() const { return mDimFactor; }
  // Placed once the ball has shown (or been drawn).
  const std::vector<MoreBallButton> &buttons() const { return mButtons; }
  TooltipManager *tooltipManager() const { return mTooltipManager.get(); }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void ensureArt();
  void placeAccessibleButtons();

  std::vector<MoreBallButton> mButtons;
  std::unique_ptr<MoreBallButton> mLogo;
  std::vector<QAbstractButton *> mAccessibleButtons;
  QStackedWidget *mTabs = nullptr;
  std::unique_ptr<TooltipManager> mTooltipManager;
  int mPushedButton = -1;   // index into mButtons, -1 none; the logo is mButtons.size()
  QPointF mPushedButtonDownLoc;
  QPointF mDragStart;
  bool mDragging = false;
  bool mMouseJustClicked = false;
  bool mMouseJustReleased = false;
  bool mArtLoaded = false;
  bool mNeedDraw = true;
  float mDimFactor = 1.0f;
  bool mQuitConfirming = false;
  bool mTooltipsOn = false;
  bool mTooltipsAdded = false;
  QString mCurrentTab = QStringLiteral("title");
};

}  // namespace vesk
