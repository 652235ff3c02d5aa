#pragma once

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>
#include <vector>

#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "launcher/DebugSettings.h"
#include "launcher/LauncherProtocol.h"
#include "launcher/MoreBallProtocol.h"
#include "sharing/ShareManagerObserver.h"
#include "sharing/ShareMonitorPresenter.h"
#include "launcher/SunLauncher.h"
#include "support/TempHome.h"

namespace vesk::test {

// A share monitor's controller and presenter that take every call and do nothing, for tests that
// watch only the launcher's side.
struct QuietObserver : ShareManagerObserver {
  void shareCompleted(const CaptureInfo::Ptr &) override {}
  void shareCompletedMainThread(const CaptureInfo::Ptr &) override {}
  void shareFailed(const CaptureInfo::Ptr &) override {}
  void deleteItemWithCapture(const CaptureInfo::Ptr &) override {}
  void deleteItemWithCaptureInfoMainThread(const CaptureInfo::Ptr &) override {}
};

struct QuietPresenter : ShareMonitorPresenter {
  void displayFailureToast(const QString &, const QString &) override {}
  void showAlertMessage(const QString &, const QString &) override {}
  BatchDeleteChoice runBatchDeleteAlert(const QString &, const QString &) override { return BatchDeleteChoice::Cancel; }
};


// The controller's side of the launcher and the more ball, recording what it is asked.
struct RecordingController : LauncherProtocol, MoreBallProtocol {
  explicit RecordingController(UserDefaults &defaults) : settings(defaults) {}
  void selectionShouldShow() override { calls.push_back("selectionShouldShow"); }
  void binShouldShow() override { calls.push_back("binShouldShow"); }
  void moreballShouldShow() override { calls.push_back("moreballShouldShow"); }
  void splashHasFinished() override { calls.push_back("splashHasFinished"); }
  DebugSettings &debugSettings() override { return settings; }
  void registerHotKey(KeyCombo combo) override {
    calls.push_back("registerHotKey");
    registered = combo;
  }
  void unregisterHotKey() override { calls.push_back("unregisterHotKey"); }
  QRectF animationDestFrameNearSun() override { return nearSun; }
  void menuBarSettingChanged() override { calls.push_back("menuBarSettingChanged"); }

  DebugSettings settings;
  std::vector<std::string> calls;
  KeyCombo registered;
  QRectF nearSun;
};

// A temporary home with the program's defaults in it.
struct LauncherHome {
  TempHome home;
  bool folder = Paths::ensurePrivateDir(Paths::preferencesDir()).has_value();
  UserDefaults defaults{Paths::preferencesFile()};
};

// `widget` drawn over a sky-coloured backdrop of `size`, at `at`, and saved for a person to look
// at (build folder, tests/screenshots).
inline QImage saveOnBackdrop(QWidget &widget, const QString &name, QSize size = {}, QPoint at = {}) {
  const QImage shot = widget.grab().toImage();
  if (size.isEmpty()) size = shot.size() / shot.devicePixelRatio();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(58, 98, 148));
  sky.setColorAt(1, QColor(128, 164, 204));
  painter.fillRect(image.rect(), sky);
  painter.drawImage(QRect(at, shot.size() / shot.devicePixelRatio()), shot);
  painter.end();
  QDir().mkpath("screenshots");
  image.save("screenshots/" + name + ".png");
  return image;
}

}  // namespace vesk::test
