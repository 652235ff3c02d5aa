/*
 * Tests the recording helpers. A sample filter swaps silent or muted audio for a low-level
 * substitute of the same length. Also covered are the MPEG-4 handler's frame counts with repeated
 * frames, the SWF handler's controller height, the recorder presets, and the flip of a selection
 * into top-left pixel coordinates. The filter tests compare data pointers, so "replaced" means the
 * filter returned memory other than its input.
 */
#include "capture/OrvaneSWFCaptureHandler.h"
#include "capture/OvlRecorderSettings.h"
#include "capture/SubstituteSamples.h"
#include "capture/VeskMPEG4CaptureHandler.h"
#include "capture/VideoScreenCapture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vesk {
namespace {

// Returns count zero samples with a single 1000 at soundAt. The default SIZE_MAX is beyond any
// count, so the whole buffer stays silent.
std::vector<std::int16_t> buffer(std::size_t count, std::size_t soundAt = SIZE_MAX) {
  std::vector<std::int16_t> samples(count, 0);
  if (soundAt < count) samples[soundAt] = 1000;
  return samples;
}

// Compares pointers only: true when the filter returned other memory, whatever the values in it.
bool replaced(std::span<const std::int16_t> out, const std::vector<std::int16_t> &in) {
  return out.data() != in.data();
}

TEST(SubstituteSamples, SilenceAtTheStartIsReplacedSampleForSample) {
  SubstituteSamples filter(SubstituteSamples::SilentStart::Replace);
  const auto silentFirstHalf = buffer(512, 300);   // sound only after the first 256
  auto out = filter.filter(silentFirstHalf.data(), silentFirstHalf.size());
  EXPECT_TRUE(replaced(out, silentFirstHalf));
  EXPECT_EQ(out.size(), 512u);   // the real count, never the substitute's own length
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](std::int16_t s) { return s != 0; }));
  // The substitute is not plain zeros: at least one sample is nonzero and none exceeds a magnitude
  // of 2.
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return std::abs(s) <= 2; }));

  const auto sound = buffer(512, 10);
  EXPECT_FALSE(replaced(filter.filter(sound.data(), sound.size()), sound));
  // Only the buffer with sound counted; the silent-start buffer before it did not.
  EXPECT_EQ(filter.soundBuffersSeen(), 1);

  const auto one = buffer(1, 0);   // one sample: nothing in its first half, so silent
  EXPECT_TRUE(replaced(filter.filter(one.data(), 1), one));

  // Counts beyond 16 bits keep their length (a 2 s buffer at 44.1 kHz stereo).
  const auto big = buffer(176400);
  EXPECT_EQ(filter.filter(big.data(), big.size()).size(), 176400u);
}

// After 36 buffers with sound the silent start is over, so a fully silent buffer is handed back
// unchanged.
TEST(SubstituteSamples, AfterThirtySixBuffersWithSoundSilencePasses) {
  SubstituteSamples filter(SubstituteSamples::SilentStart::Replace);
  const auto sound = buffer(512, 0);
  for (int i = 0; i < 36; ++i) filter.filter(sound.data(), sound.size());
  const auto silent = buffer(512);
  EXPECT_FALSE(replaced(filter.filter(silent.data(), silent.size()), silent));
}

// Mute replaces even a buffer with sound, at its own length of 700, and unmuting passes sound
// through again. In Keep mode a silent start is passed through untouched.
TEST(SubstituteSamples, MutedReplacesEverythingAndSWFKeepsSilence) {
  SubstituteSamples quickTime(SubstituteSamples::SilentStart::Replace);
  quickTime.setMute(true);
  const auto sound = buffer(700, 0);
  auto out = quickTime.filter(sound.data(), sound.size());
  EXPECT_TRUE(replaced(out, sound));
  EXPECT_EQ(out.size(), 700u);
  quickTime.setMute(false);
  EXPECT_FALSE(replaced(quickTime.filter(sound.data(), sound.size()), sound));

  SubstituteSamples swf(SubstituteSamples::SilentStart::Keep);
  const auto silent = buffer(512);
  EXPECT_FALSE(replaced(swf.filter(silent.data(), silent.size()), silent));
}

// Each buffer's slot is advanced by its count, so the slots run 0, 1, 4, 5, 6, and the three-frame
// buffer covers slots 2 to 4. There are 5 frames without repeats and 1+1+3+1+1 = 7 with them, and
// the callback fires once per buffer.
TEST(CaptureHandlers, CountFramesWithAndWithoutRepeats) {
  QTemporaryDir dir;
  int notices = 0;
  VeskMPEG4CaptureHandler handler(dir.filePath("h.mov").toStdString(), 64, 48, QTCodec::H264, 768, 10,
                                  HVNPixelFormat::BGRA, [&] { ++notices; });
  handler.prepare({{64, 48, HVNPixelFormat::BGRA, 4}, 10.0}, std::nullopt);
  // Five buffers, one of which stands for three frames.
  const std::int32_t counts[] = {1, 1, 3, 1, 1};
  std::int64_t slot = -1;
  for (std::int32_t count : counts) {
    CaptureBuffer frame(tagHVNImageFormat{64, 48, HVNPixelFormat::BGRA, 4});
    slot += count;
    frame.setFrameSlot(slot, count);
    handler.videoEvent(nullptr, frame);
  }
  EXPECT_EQ(handler.getVideoFrameCount(false), 5);
  EXPECT_EQ(handler.getVideoFrameCount(true), 7);
  EXPECT_EQ(notices, 5);
  ASSERT_TRUE(handler.finish(FinishMode::Discard).has_value());
}

// Only numeric variants give a height: the string "40" and an empty variant give nothing. The
// handler keeps the height even when its output path does not exist.
TEST(CaptureHandlers, ControllerHeightComesOnlyFromANumber) {
  EXPECT_EQ(OrvaneSWFCaptureHandler::controllerHeightFrom(QVariant(QStringLiteral("40"))), std::nullopt);
  EXPECT_EQ(OrvaneSWFCaptureHandler::controllerHeightFrom(QVariant(40)), 40);
  EXPECT_EQ(OrvaneSWFCaptureHandler::controllerHeightFrom(QVariant(40.0)), 40);
  EXPECT_EQ(OrvaneSWFCaptureHandler::controllerHeightFrom(QVariant()), std::nullopt);
  OrvaneSWFCaptureHandler handler("/nonexistent/x.swf", 10, 10, 0, HVNPixelFormat::BGRA, {}, QVariant(40));
  EXPECT_EQ(handler.controllerHeight(), 40);
}

// All four presets share frame rate, capture method and audio format, and differ in SWF output,
// resizing and audio codec.
TEST(Presets, TableOfSettings) {
  const auto swf = OvlRecorderSettings::initForSWF();
  const auto resize = OvlRecorderSettings::initForSWFResize();
  const auto mp4 = OvlRecorderSettings::initForMPEG4();
  const auto mov = OvlRecorderSettings::initForMOV();
  for (const auto *s : {&swf, &resize, &mp4, &mov}) {
    EXPECT_EQ(s->screenFrameRate, 10.0f);
    EXPECT_EQ(s->screenCaptureMethod, 0);
    EXPECT_EQ(s->audioSampleRate, 22050);
    EXPECT_EQ(s->audioBitDepth, 16);
    EXPECT_EQ(s->audioNumChannels, 1);
  }
  EXPECT_TRUE(swf.screenCaptureToSWF && resize.screenCaptureToSWF);
  EXPECT_FALSE(swf.isSWFResizable());
  EXPECT_TRUE(resize.isSWFResizable());
  EXPECT_FALSE(mp4.screenCaptureToSWF);
  EXPECT_TRUE(mp4.realtimeProcessing && mov.realtimeProcessing);
  EXPECT_EQ(mp4.screenCodecQuality, 768u);
  EXPECT_EQ(mp4.screenKeyFrameRate, 10);
  EXPECT_EQ(mp4.audioCodecType, QTCodec::PCM);
  EXPECT_EQ(mov.audioCodecType, QTCodec::AAC);
}

// The y flip uses the primary's height, then everything is multiplied by the scale. At scale 1,
// 900 - 100 - 200 = 600. At scale 2, x 10 becomes 20, y (900 - 0 - 50) * 2 becomes 1700, and the
// size becomes 200 x 100. Fractional sizes are cut down, so 300.7 gives 300.
TEST(CaptureRect, FlipsToTheTopLeftAndCutsSizesToWholePixels) {
  const QRectF primary(0, 0, 1440, 900);
  EXPECT_EQ(VideoScreenCapture::captureRectFor({100, 100, 300, 200}, primary, 1.0), QRect(100, 600, 300, 200));
  EXPECT_EQ(VideoScreenCapture::captureRectFor({100, 100, 300.7, 200.9}, primary, 1.0).size(), QSize(300, 200));
  EXPECT_EQ(VideoScreenCapture::captureRectFor({10, 0, 100, 50}, primary, 2.0), QRect(20, 1700, 200, 100));
}

}  // namespace
}  // namespace vesk
