#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vesk {

class UserDefaults;

// Where the webcam picture comes from.
struct WebcamSourceConfig {
  enum class Kind {
    Camera,        // a V4L2 capture device
    TestPicture,   // FFmpeg's moving test pattern, generated in this process
  };
  Kind kind = Kind::Camera;
  QString device;   // the camera's device node (Camera)

  // The first camera of the system; when there is none and the `WebcamTestSource` setting is on,
  // the test picture stands in (for trying the overlay and for tests); else nothing.
  static std::optional<WebcamSourceConfig> system(const UserDefaults &defaults);
  // The first video capture device node, found through sysfs without opening any device.
  static std::optional<QString> firstCameraDevice(const QString &sysfsClassDir = QStringLiteral("/sys/class/video4linux"));
};

// Reads the webcam through FFmpeg's device library on a worker thread and hands every picture, as
// an RGB32 image of at most 640 x 480, to `onFrame` on that thread. Stops and joins when destroyed.
class WebcamSource {
 public:
  using FrameHandler = std::function<void(const QImage &frame)>;

  WebcamSource(WebcamSourceConfig config, FrameHandler onFrame);
  ~WebcamSource();
  WebcamSource(const WebcamSource &) = delete;
  WebcamSource &operator=(const WebcamSource &) = delete;

  // Why the camera stopped, or empty while it runs.
  QString error() const;
  // How many pictures were delivered.
  long long framesDelivered() const;

  // Name of the setting that lets the test picture stand in for a missing camera.
  static constexpr const char *kTestSourceKey = "WebcamTestSource";

 private:
  void run(std::stop_token stop);
  void fail(const QString &error);

  WebcamSourceConfig mConfig;
  FrameHandler mOnFrame;
  mutable std::mutex mMutex;
  QString mError;
  long long mFrames = 0;
  std::jthread mThread;
};

}  // namespace vesk
