/*
 * Checks that the progress window has its title, turns a fraction into a whole percent capped at
 * 100 (0.42 gives 42 and 3.0 gives 100), and draws at 220 x 40. The drawing is saved when
 * VESK_SCREENSHOT_DIR is set.
 */
#include "capture/ConversionProgressWindow.h"

#include <QImage>
#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ConversionProgressWindow, NamedAndShowsTheFraction) {
  ConversionProgressWindow window;
  EXPECT_EQ(window.windowTitle(), "Finishing recording...");
  window.setProgress(0.42);
  EXPECT_EQ(window.progressPercent(), 42);
  window.setProgress(3.0);
  EXPECT_EQ(window.progressPercent(), 100);
  window.setProgress(0.42);
  const QImage shot = window.grab().toImage();
  EXPECT_EQ(shot.size(), QSize(220, 40));
  if (const QByteArray dir = qgetenv("VESK_SCREENSHOT_DIR"); !dir.isEmpty())
    shot.save(QString::fromUtf8(dir) + QStringLiteral("/ConversionProgressWindow.png"));
}

}  // namespace
}  // namespace vesk
