#pragma once

#include <QPointer>
#include <QRect>
#include <QTimeLine>
#include <QWidget>

namespace vesk {

// One button popping into view: it shows up small, swells past its full size and settles back.
// 0.4 s at 20 frames a second, driven by the GUI thread's event loop.
class bloopAnimation : public QTimeLine {
  Q_OBJECT
 public:
  static constexpr int kDurationMs = 400;
  static constexpr int kFrameIntervalMs = 50;

  explicit bloopAnimation(QObject *parent = nullptr);

  // The button's scale at linear progress `p` (0 to 1): from 0.2 growing to just under 1, 1.2 from
  // 0.8 on, shrinking to 0.96 at the end.
  static double scaleAtProgress(double p);
  // The button's frame at `p`: the remembered frame scaled about its centre.
  static QRect frameAtProgress(const QRect &original, double p);

  void setButtonToAnimate(QWidget *button);
  void restoreOriginalSize();
  // One frame: shows the button (when hidden) at the size for `p`.
  void setCurrentProgress(double p);
  double linearProgress() const;

 private:
  QPointer<QWidget> mButton;
  QRect mOrigRect;
};

// A row of buttons popping in one after another: each starts when the one before it has gone 70 %
// of its way, and every button is hidden until its own turn.
class bloopAnimationController : public QObject {
  Q_OBJECT
 public:
  static constexpr double kNextStartsAt = 0.7;

  explicit bloopAnimationController(QObject *parent = nullptr) : QObject(parent) {}
  ~bloopAnimationController() override;

  void setButtonArray(const QList<QWidget *> &buttons);
  // Needs at least one button; an empty row does nothing.
  void startAnimation();
  void stopAnimations();
  const QList<bloopAnimation *> &animations() const { return mBloopAnimations; }

 private:
  void animationDidEnd(bloopAnimation *animation);

  QList<QPointer<QWidget>> mTheButtons;
  QList<bloopAnimation *> mBloopAnimations;
};

}  // namespace vesk
