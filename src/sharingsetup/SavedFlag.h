#pragma once

#include <QColor>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vesk {

// The small flag that slides up in the bottom right corner of its parent to say a change was
// saved ("Saved"), stays kShowMs and slides out again. Showing the same text again while it is up
// restarts the period; a different text sets it back below the edge and slides it in anew. The
// flag keeps to the corner when the parent changes size (a window whose layout fits it to a new
// button widens after the change is announced). The flag is hidden while it is out, so assistive
// tools read its text (its accessible name) only while it shows. GUI thread.
class SavedFlag : public QWidget {
  Q_OBJECT
 public:
  enum class FlagState { Shown = 0, SlidingIn = 1, SlidingOut = 2, Hidden = 3 };
  static constexpr int kSlideMs = 600;
  static constexpr int kShowMs = 3000;

  explicit SavedFlag(QWidget *parent = nullptr);

  void beginShowHideSequenceWithText(const QString &text);
  // true: slide in (or, when already shown with this text, only restart the period); false: out.
  void animateIn(bool in);
  void animateOut() { animateIn(false); }
  void setTimer();

  FlagState flagState() const { return mFlagState; }
  QString text() const { return mText; }
  void setText(const QString &text);
  void setFlagColor(const QColor &color);
  QColor textColor() const { return mTextColor; }
  void setTextColor(const QColor &color);

  // Where the flag rests when shown, and below the parent's bottom edge when out.
  QRect animatedInRect() const { return mAnimatedInRect; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // The resting and hidden places for the parent's size as it is now.
  void placeRects();
  void recalculateViewWidth();
  void stopAnimation();
  void animationEnded();

  QString mText = QStringLiteral("Text Not Set");
  QString mLastUsedText;
  QColor mFlagColor = Qt::red;
  QColor mTextColor = Qt::white;
  FlagState mFlagState = FlagState::Hidden;
  QRect mAnimatedInRect;
  QRect mAnimatedOutRect;
  QPointer<QPropertyAnimation> mViewAnimator;
  QTimer mLastUsedTimer;
};

}  // namespace vesk
