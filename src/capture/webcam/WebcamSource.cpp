/*
 * Finds a camera node through sysfs, or falls back to FFmpeg's test pattern when the setting
 * allows it. On a worker thread started by the constructor, it opens the source with FFmpeg,
 * decodes its video stream, scales each picture to RGB32 within 640 x 480 and passes it to the
 * frame handler. Failure messages and the delivered-frame count are kept under one mutex for the
 * GUI thread to read. The destructor's stop request ends the read loop, and the interrupt callback
 * also ends a blocking open or read.
 */
#include "capture/webcam/WebcamSource.h"

#include "capture/CaptureError.h"
#include "capturekit/FFmpegHandles.h"
#include "log/HVLog.h"
#include "platform/SharedLibraries.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

extern "C" {
#include <libavdevice/version.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <expected>

namespace vesk {
namespace {

// Bounds for the delivered picture: larger frames are scaled down keeping their aspect ratio, and
// smaller ones keep their own size.
constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 480;
// The test pattern, slowed to real time by the "realtime" filter.
constexpr const char *kTestPattern = "testsrc2=size=320x240:rate=15,realtime";

// Reads at most 64 bytes with surrounding whitespace removed. A file that cannot be opened yields
// an empty array, which firstCameraDevice treats like index 0.
QByteArray readTrimmed(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(64).trimmed() : QByteArray();
}

// The device library (camera input, test picture) drags in the filter library, SDL, JACK and more:
// linking it would make every start map them. It is loaded the first time a camera opens, and
// stays loaded: the formats it registers live in it.
std::expected<void, CaptureError> registerCaptureDevices() {
  // The lambda runs once per process under the static's thread-safe initialisation. Its result,
  // success or the failure, is kept, so a failed load is never retried.
  static const std::expected<void, CaptureError> registered =
      []() -> std::expected<void, CaptureError> {
    // The name carries the major version the program was built against, so only a library of that
    // major version is looked for.
    const QByteArray name = "libavdevice.so." + QByteArray::number(LIBAVDEVICE_VERSION_MAJOR);
    // It stays mapped when the handle closes (SharedLibraries opens with RTLD_NODELETE).
    const auto library = SharedLibraries::open(std::span(&name, 1));
    void (*registerAll)() = nullptr;
    // A failed open and a missing symbol both end up in found's error, so there is one failure
    // path.
    std::expected<void, SharedLibraryError> found =
        library ? library->resolve(0, "avdevice_register_all", registerAll)
                : std::unexpected(library.error());
    if (!found)
      return captureFailure(
          CaptureError::Kind::NoCamera,
          QStringLiteral("cannot load %1: %2").arg(QString::fromLatin1(name), found.error().text));
    registerAll();
    return {};
  }();
  return registered;
}

}  // namespace

std::optional<QString> WebcamSourceConfig::firstCameraDevice(const QString &sysfsClassDir) {
  QDir dir(sysfsClassDir);
  QStringList nodes =
      dir.entryList({QStringLiteral("video*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
  // Sorts on the number after "video", so video10 comes after video2 rather than before it as text
  // order would put it; mid(5) of "video10" is "10".
  std::sort(nodes.begin(), nodes.end(),
            [](const QString &a, const QString &b) { return a.mid(5).toInt() < b.mid(5).toInt(); });
  for (const QString &node : nodes) {
    // A device's first node (index 0) is its picture; further nodes carry metadata.
    const QByteArray index = readTrimmed(dir.filePath(node + QStringLiteral("/index")));
    // A missing or unreadable index file counts as a picture node.
    if (!index.isEmpty() && index != "0") continue;
    const QString device = QStringLiteral("/dev/") + node;
    // A sysfs entry without a matching node in /dev is passed over and the search goes on.
    if (QFile::exists(device)) return device;
  }
  return std::nullopt;
}

std::optional<WebcamSourceConfig> WebcamSourceConfig::system(const UserDefaults &defaults) {
  // A real camera always wins over the test pattern, whatever the setting says.
  if (auto device = firstCameraDevice()) return WebcamSourceConfig{Kind::Camera, *device};
  if (defaults.boolForKey(QLatin1String(WebcamSource::kTestSourceKey)))
    return WebcamSourceConfig{Kind::TestPicture, {}};
  return std::nullopt;
}

WebcamSource::WebcamSource(WebcamSourceConfig config, FrameHandler onFrame)
    : mConfig(std::move(config)), mOnFrame(std::move(onFrame)) {
  // Started in the body, once the configuration and handler are stored, so run never sees them
  // unset.
  mThread = std::jthread([this](std::stop_token stop) { run(stop); });
}

WebcamSource::~WebcamSource() {
  // Requesting the stop before joining ends the read loop, and through the interrupt callback any
  // blocking open or read, so the join returns.
  mThread.request_stop();
  if (mThread.joinable()) mThread.join();
}

QString WebcamSource::error() const {
  std::lock_guard guard(mMutex);
  return mError;
}

long long WebcamSource::framesDelivered() const {
  std::lock_guard guard(mMutex);
  return mFrames;
}

// Logs before taking the lock, so logging never runs under the mutex. A later failure replaces an
// earlier message.
void WebcamSource::fail(const QString &error) {
  HVLogWithPrefix(LogCategory::Error, "Webcam: %s", qPrintable(error));
  std::lock_guard guard(mMutex);
  mError = error;
}

// Each setup failure stores its message and returns, ending the thread without frames; error()
// then reports it while framesDelivered stays at zero.
void WebcamSource::run(std::stop_token stop) {
  // The device library needs the ones below it: they are loaded first, with their own checks.
  if (const auto loaded = FFmpegLibrary::load(); !loaded) {
    fail(loaded.error().text);
    return;
  }
  if (const auto registered = registerCaptureDevices(); !registered) {
    fail(registered.error().text);
    return;
  }
  const bool test = mConfig.kind == WebcamSourceConfig::Kind::TestPicture;
  // The test pattern is an FFmpeg filter description read through the lavfi input; a camera is
  // read through video4linux2.
  const AVInputFormat *format = ffmpeg().av_find_input_format(test ? "lavfi" : "video4linux2");
  if (!format) {
    fail(QStringLiteral("FFmpeg has no %1 input")
             .arg(test ? QStringLiteral("lavfi") : QStringLiteral("video4linux2")));
    return;
  }
  AVFormatContext *opened = ffmpeg().avformat_alloc_context();
  if (!opened) {
    fail(QStringLiteral("Out of memory"));
    return;
  }
  // A camera that never delivers must not hold the worker past its stop.
  opened->interrupt_callback.callback = [](void *token) {
    // FFmpeg polls this during blocking calls, and a return of 1 aborts them. The token belongs to
    // run's frame, and the input context is freed before run returns.
    return static_cast<std::stop_token *>(token)->stop_requested() ? 1 : 0;
  };
  opened->interrupt_callback.opaque = &stop;
  AVDictionary *options = nullptr;
  // Asks the camera for 15 pictures a second; the test pattern states its own rate in its
  // description.
  if (!test) ffmpeg().av_dict_set(&options, "framerate", "15", 0);
  const QByteArray url = test ? QByteArray(kTestPattern) : mConfig.device.toUtf8();
  // On failure avformat_open_input frees the context and nulls opened, so ownership passes to the
  // smart pointer only after success.
  int status = ffmpeg().avformat_open_input(&opened, url.constData(), format, &options);
  ffmpeg().av_dict_free(&options);
  if (status < 0) {
    fail(QStringLiteral("cannot open %1: %2").arg(QString::fromUtf8(url), avErrorText(status)));
    return;
  }
  AVInputContextPtr input(opened);
  if ((status = ffmpeg().avformat_find_stream_info(input.get(), nullptr)) < 0) {
    fail(QStringLiteral("cannot read %1: %2").arg(QString::fromUtf8(url), avErrorText(status)));
    return;
  }
  const int streamIndex =
      ffmpeg().av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (streamIndex < 0) {
    fail(QStringLiteral("%1 has no picture").arg(QString::fromUtf8(url)));
    return;
  }
  const AVCodecParameters *parameters = input->streams[streamIndex]->codecpar;
  const AVCodec *codec = ffmpeg().avcodec_find_decoder(parameters->codec_id);
  AVCodecContextPtr decoder(codec ? ffmpeg().avcodec_alloc_context3(codec) : nullptr);
  if (!decoder || ffmpeg().avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
      ffmpeg().avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    fail(QStringLiteral("cannot decode the pictures of %1").arg(QString::fromUtf8(url)));
    return;
  }
  HVLogWithPrefix(LogCategory::UI, "Webcam: reading %s", url.constData());
  AVPacketPtr packet(ffmpeg().av_packet_alloc());
  AVFramePtr frame(ffmpeg().av_frame_alloc());
  SwsContext *scaler = nullptr;
  // Frees the scaler however run returns, including from inside the loop.
  const auto freeScaler = qScopeGuard([&scaler] { ffmpeg().sws_freeContext(scaler); });
  while (!stop.stop_requested()) {
    status = ffmpeg().av_read_frame(input.get(), packet.get());
    // EAGAIN means no packet is ready yet. The 10 ms sleep keeps the loop from spinning while the
    // stop is still checked on each turn.
    if (status == AVERROR(EAGAIN)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (status < 0) {
      // A read error caused by the stop request, through the interrupt callback, is an ordinary
      // end and not recorded as a failure.
      if (!stop.stop_requested())
        fail(QStringLiteral("the camera stopped: %1").arg(avErrorText(status)));
      return;
    }
    const bool ours = packet->stream_index == streamIndex;
    if (ours) status = ffmpeg().avcodec_send_packet(decoder.get(), packet.get());
    // The packet is released in both cases, so the next read can reuse it.
    ffmpeg().av_packet_unref(packet.get());
    // Packets of other streams, and packets the decoder refuses, are skipped rather than ending
    // the reading.
    if (!ours || status < 0) continue;
    while (ffmpeg().avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      if (frame->width <= 0 || frame->height <= 0) continue;
      // Example: a 1280 x 720 frame gives min(1, 0.5, 0.667) = 0.5 and so a 640 x 360 picture; a
      // 320 x 240 frame keeps the factor 1.
      const double shrink =
          std::min({1.0, double(kMaxWidth) / frame->width, double(kMaxHeight) / frame->height});
      // At least one pixel each way, so an extreme aspect ratio never asks for a zero size.
      const int width = std::max(1, int(frame->width * shrink));
      const int height = std::max(1, int(frame->height * shrink));
      // The cached context is reused while size and format stay the same, and rebuilt when the
      // camera changes them.
      scaler = ffmpeg().sws_getCachedContext(
          scaler, frame->width, frame->height, AVPixelFormat(frame->format), width, height,
          AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
      QImage picture(width, height, QImage::Format_RGB32);
      if (!scaler || picture.isNull()) continue;
      // RGB32 is packed, so only the first plane and stride are filled. The stride comes from
      // QImage, which may pad its rows.
      uint8_t *planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
      int strides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
      ffmpeg().sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
      ffmpeg().av_frame_unref(frame.get());
      // The handler runs on this worker thread and outside the lock; the count rises only after it
      // returns.
      if (mOnFrame) mOnFrame(picture);
      std::lock_guard guard(mMutex);
      ++mFrames;
    }
  }
}

}  // namespace vesk
