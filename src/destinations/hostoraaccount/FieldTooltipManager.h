#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <vector>

#include "widgets/BorderlessWindow.h"
#include "widgets/TooltipView.h"

namespace vesk {

// The red validation bubble beside one field of the account window: a speech bubble in a small
// see-through window of its own, a child of the watched window, pointing at a point given in the
// y-up global coordinates. GUI thread.
class FieldTooltipManager : public QObject {
  Q_OBJECT
 public:
  // `name` names the bubble's window ("email", "name", "password"), for scripts and tests.
  FieldTooltipManager(QWidget *watchedWindow, const QString &name);
  ~FieldTooltipManager() override;

  // The account window's look: white text with a black shadow, 9 points, a translucent red
  // bubble 220 points wide with a darker frame, no heavy shadow.
  void applyValidationStyle();
  // Where the spike points, y-up global coordinates.
  void moveTooltipTo(QPointF point);
  void setTooltipText(const QString &text);
  // Which way the bubble opens from its point (x: 1 right, -1 left; y: 1 above, -1 below).
  void setXDir(int xDir, int yDir);
  // Shows or hides the bubble.
  void enableTooltips(bool enable);

  bool isShowing() const;
  // The bubble's window as laid out for its text, y-up global coordinates.
  QRectF frame() const;
  // The bubble's body, without its spike, y-up global coordinates.
  QRectF body() const;
  // Where the spike points (its field), y-up global coordinates.
  QPointF pointsAt() const;

  // Moves the bodies of the showing ones of `bubbles`, given in the order of their fields from the
  // top, up or down as little as it takes for none to overlap another, so every text reads whole;
  // each spike still points at its own field.
  static void keepApart(const std::vector<FieldTooltipManager *> &bubbles);
  // Where boxes of `heights`, wanted at `tops` (y down, in order from the top), go so that each
  // starts at least `gap` below the one before, with the least squared movement in all.
  static std::vector<double> stackedTops(const std::vector<double> &tops,
                                         const std::vector<double> &heights, double gap);
  QString text() const { return mText; }
  BorderlessWindow *bubbleWindow() const { return mWindow; }

 private:
  QPointer<BorderlessWindow> mWindow;
  QPointer<TooltipView> mView;  // owned by the window
  QString mText;
};

}  // namespace vesk
