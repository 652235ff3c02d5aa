#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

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
  QString text() const { return mText; }
  BorderlessWindow *bubbleWindow() const { return mWindow; }

 private:
  QPointer<BorderlessWindow> mWindow;
  QPointer<TooltipView> mView;  // owned by the window
  QString mText;
};

}  // namespace vesk
