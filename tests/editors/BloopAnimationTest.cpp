/*
 * Checks the button "bloop" curve at fixed points, including a swell above full size, and then
 * checks that a controller starts a row of buttons one after another and leaves each at its
 * original geometry.
 */
#include <gtest/gtest.h>

#include "editors/animation/bloopAnimation.h"
#include "support/Wait.h"


namespace vesk {
namespace {

TEST(BloopAnimationTest, AButtonSwellsPastItsSizeAndSettles) {
  struct Case {
    double progress;
    double scale;
  };
  // The scale rises to 0.99 just before 0.8 progress, jumps to 1.2 there, and settles back to 0.96
  // at the end.
  for (const Case &c : {Case{0.0, 0.2}, Case{0.5, 0.7}, Case{0.79, 0.99}, Case{0.8, 1.2}, Case{1.0, 0.96}})
    EXPECT_NEAR(bloopAnimation::scaleAtProgress(c.progress), c.scale, 1e-9) << c.progress;
  // The frame scales about its centre: 40×20 at 1.2 becomes 48×24, and the centre (120, 110) puts
  // the top-left at (96, 98).
  EXPECT_EQ(bloopAnimation::frameAtProgress(QRect(100, 100, 40, 20), 0.8), QRect(96, 98, 48, 24));
}

TEST(BloopAnimationTest, ARowPopsInOneAfterAnotherAndEndsAtFullSize) {
  QWidget row;
  QList<QWidget *> buttons;
  for (int i = 0; i < 3; ++i) {
    auto *button = new QWidget(&row);
    button->setGeometry(45 * i, 0, 40, 22);
    buttons.append(button);
  }
  row.show();
  bloopAnimationController controller;
  controller.setButtonArray(buttons);
  controller.startAnimation();
  const auto &animations = controller.animations();
  ASSERT_EQ(animations.size(), 3);
  EXPECT_EQ(animations[0]->state(), QTimeLine::Running);
  EXPECT_TRUE(buttons[1]->isHidden());
  EXPECT_TRUE(buttons[2]->isHidden());
  // The next one starts when the one before is 70 % through: 0.28 s of its 0.4 s.
  animations[0]->setCurrentTime(200);
  EXPECT_EQ(animations[1]->state(), QTimeLine::NotRunning);
  EXPECT_EQ(buttons[0]->geometry(), bloopAnimation::frameAtProgress(QRect(0, 0, 40, 22), 0.5));
  animations[0]->setCurrentTime(280);
  EXPECT_EQ(animations[1]->state(), QTimeLine::Running);
  EXPECT_EQ(animations[2]->state(), QTimeLine::NotRunning);
  // Moving the second timeline to 280 ms is what starts the third.
  animations[1]->setCurrentTime(280);
  EXPECT_EQ(animations[2]->state(), QTimeLine::Running);
  // Each settles at its own full size.
  EXPECT_TRUE(vesk::test::waitUntil([&] { return animations[2]->state() == QTimeLine::NotRunning; }, 5000));
  EXPECT_TRUE(vesk::test::waitUntil([&] {
    for (int i = 0; i < 3; ++i)
      if (buttons[i]->geometry() != QRect(45 * i, 0, 40, 22)) return false;
    return true;
  }));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(buttons[i]->geometry(), QRect(45 * i, 0, 40, 22));
}

}  // namespace
}  // namespace vesk
