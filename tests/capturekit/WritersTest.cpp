#include "SyntheticFrames.h"
#include "capturekit/MPEG4Converter.h"
#include "capturekit/PartialMovieFile.h"
#include "capturekit/RealTimeQTCapture.h"
#include "capturekit/RealTimeSWFCapture.h"
#include "capturekit/SetupException.h"
#include "support/FileSizeLimit.h"
#include "support/KillNine.h"
#include "support/MovieProbe.h"
#include "support/TableRows.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {
namespace {

using test::movingScene;

constexpr std::uint32_t kFrameWidth = 200;   // not a multiple of the block size: short edge blocks
constexpr std::uint32_t kFrameHeight = 150;

// Feeds `frames` frame slots (with slot 5 missed: frame 6 stands for two) and 22050 Hz sound
// that runs `soundSeconds` into a writer.
void feed(CaptureHandler &writer, int frames, double soundSeconds) {
  writer.prepare({{kFrameWidth, kFrameHeight, HVNPixelFormat::BGRA, 4}, 10.0}, AudioStreamFormat{22050, 1});
  std::vector<std::int16_t> tone(2205);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::int16_t(8000 * std::sin(i * 2 * M_PI * 441 / 22050.0));
  std::int64_t lastSlot = -1;
  int soundPieces = int(std::lround(soundSeconds * 10));
  for (int slot = 0; slot < frames; ++slot) {
    if (slot == 5) continue;
    auto frame = movingScene(kFrameWidth, kFrameHeight, slot);
    frame->setFrameSlot(slot, std::int32_t(slot - lastSlot));
    lastSlot = slot;
    writer.videoEvent(nullptr, *frame);
    if (soundPieces-- > 0) writer.audioEvent(nullptr, tone.data(), tone.size());
  }
  while (soundPieces-- > 0) writer.audioEvent(nullptr, tone.data(), tone.size());
}

// The same, finished into a whole movie.
void record(CaptureHandler &writer, int frames, double soundSeconds) {
  feed(writer, frames, soundSeconds);
  const auto finished = writer.finish(FinishMode::Keep);
  ASSERT_TRUE(finished.has_value()) << finished.error().text.toStdString();
  ASSERT_FALSE(finished->cutShort.has_value()) << finished->cutShort->text.toStdString();
}

class Writers : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
  QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }
};

TEST_F(Writers, SWFCarriesScreenVideoAndSoundThatFFmpegReadsBack) {
  RealTimeSWFCapture writer(path("m.swf").toStdString(), kFrameWidth, kFrameHeight, 0, HVNPixelFormat::BGRA);
  writer.setSWFTag("Holvane Vesk", 700);
  // Sound 0.35 s short of the picture: completed with silence up to the last frame's end.
  record(writer, 30, 2.65);
  EXPECT_EQ(files(), QStringList{"m.swf"});
  auto movie = test::probeMovie(path("m.swf"));
  ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
  const auto video = movie->stream("video");
  const auto audio = movie->stream("audio");
  ASSERT_TRUE(video && audio);
  EXPECT_EQ(video->codec, "flashsv");
  EXPECT_EQ(video->width, int(kFrameWidth));
  EXPECT_EQ(video->height, int(kFrameHeight));
  EXPECT_DOUBLE_EQ(video->frameRate, 10.0);
  EXPECT_EQ(video->packets, 29);   // slot 5 is a frame that only repeats slot 4
  EXPECT_NEAR(video->end, 3.0, 0.001);
  EXPECT_EQ(audio->codec, "pcm_s16le");
  EXPECT_EQ(audio->sampleRate, 22050);
  EXPECT_NEAR(audio->end, video->end, 0.01);

  // The decoded pictures are the recorded ones (the codec is lossless), the last one included,
  // though most blocks of it were sent as unchanged.
  auto decoded = test::decodeFramesRGB(path("m.swf"));
  ASSERT_TRUE(decoded.has_value());
  const qsizetype frameBytes = qsizetype(kFrameWidth) * kFrameHeight * 3;
  ASSERT_GE(decoded->size(), frameBytes);
  const QByteArray last = decoded->right(frameBytes);
  auto expected = movingScene(kFrameWidth, kFrameHeight, 29);
  int mismatches = 0;
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
      const std::uint8_t *bgra = expected->row(y) + x * 4;
      const auto *rgb = reinterpret_cast<const std::uint8_t *>(last.constData()) + (y * kFrameWidth + x) * 3;
      mismatches += rgb[0] != bgra[2] || rgb[1] != bgra[1] || rgb[2] != bgra[0];
    }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(Writers, SWFWithoutSoundHasNoSoundStream) {
  RealTimeSWFCapture writer(path("silent.swf").toStdString(), kFrameWidth, kFrameHeight, 0, HVNPixelFormat::BGRA);
  writer.prepare({{kFrameWidth, kFrameHeight, HVNPixelFormat::BGRA, 4}, 10.0}, std::nullopt);
  auto frame = movingScene(kFrameWidth, kFrameHeight, 0);
  writer.videoEvent(nullptr, *frame);
  ASSERT_TRUE(writer.finish(FinishMode::Keep).has_value());
  auto movie = test::probeMovie(path("silent.swf"));
  ASSERT_TRUE(movie.has_value());
  EXPECT_FALSE(movie->stream("audio").has_value());
}

TEST_F(Writers, UnfinishedMovieIsOnlyAPartialFileAndDiscardLeavesNothing) {
  RealTimeSWFCapture writer(path("c.swf").toStdString(), kFrameWidth, kFrameHeight, 0, HVNPixelFormat::BGRA);
  writer.prepare({{kFrameWidth, kFrameHeight, HVNPixelFormat::BGRA, 4}, 10.0}, std::nullopt);
  auto frame = movingScene(kFrameWidth, kFrameHeight, 0);
  writer.videoEvent(nullptr, *frame);
  EXPECT_EQ(files(), QStringList{"c.swf.partial"});
  ASSERT_TRUE(writer.finish(FinishMode::Discard).has_value());
  EXPECT_TRUE(files().isEmpty());
}

// A recording cut by a kill leaves its ".partial" file; it is kept as a capture that plays as far
// as it went, never removed unseen. The QuickTime movie is written in fragments that each carry
// their index, so it plays up to its last whole fragment.
TEST_F(Writers, ARecordingCutByAKillIsKeptAsACapture) {
  test::forEachRow({true, false}, [&](const bool swf) {
    SCOPED_TRACE(swf ? "SWF" : "QuickTime");
    const QString final = path(swf ? "cut.swf" : "cut.mov");
    ASSERT_TRUE(test::forkAndKillNine([&](const test::KillPoint &killHere) {
      std::unique_ptr<CaptureHandler> writer;
      if (swf) {
        writer = std::make_unique<RealTimeSWFCapture>(final.toStdString(), kFrameWidth, kFrameHeight, 0, HVNPixelFormat::BGRA);
      } else {
        writer = std::make_unique<RealTimeQTCapture>(final.toStdString(), kFrameWidth, kFrameHeight, QTCodec::H264, 768, 10,
                                                     HVNPixelFormat::BGRA);
      }
      writer->prepare({{kFrameWidth, kFrameHeight, HVNPixelFormat::BGRA, 4}, 10.0}, std::nullopt);
      for (int slot = 0; slot < 40; ++slot) {
        auto frame = movingScene(kFrameWidth, kFrameHeight, slot);
        frame->setFrameSlot(slot, 1);
        writer->videoEvent(nullptr, *frame);
      }
      // As in a recording, whose frames come in real time: the encoder has caught up with the
      // first seconds.
      if (!swf) {
        test::waitFor([&] {
          QFile written(final + ".partial");
          return written.open(QIODevice::ReadOnly) && written.readAll().count("moof") >= 2;
        });
      }
      killHere();
    }));
    ASSERT_TRUE(QFile::exists(final + ".partial"));
    const QStringList kept = PartialMovieFile::keepAbandoned(dir.path());
    EXPECT_EQ(kept, QStringList{final});
    EXPECT_FALSE(QFile::exists(final + ".partial"));
    const auto movie = test::probeMovie(final);
    ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
    ASSERT_TRUE(movie->stream("video").has_value());
    // What x264 still held for its look-ahead is lost with the process; the seconds before are not.
    EXPECT_GE(movie->stream("video")->end, swf ? 3.9 : 1.0);
  });
}

// Top-level boxes of an ISO media file: type and offset.
std::vector<std::pair<QByteArray, qsizetype>> boxes(const QByteArray &file) {
  std::vector<std::pair<QByteArray, qsizetype>> found;
  for (qsizetype at = 0; at + 8 <= file.size();) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.constData() + at);
    const qsizetype length = qsizetype(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    found.emplace_back(file.mid(at + 4, 4), at);
    if (length < 8) break;
    at += length;
  }
  return found;
}

// Killed while a fragment was being written, a QuickTime recording ends in an unfinished box: the
// keeping cuts it off, so the movie ends cleanly with the last whole fragment.
TEST_F(Writers, AQuickTimeRecordingCutInsideAFragmentEndsWithTheLastWholeOne) {
  RealTimeQTCapture writer(path("whole.mov").toStdString(), kFrameWidth, kFrameHeight,
                           QTCodec::H264, 768, 10, HVNPixelFormat::BGRA);
  record(writer, 40, 4.0);
  QFile whole(path("whole.mov"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  std::vector<qsizetype> fragments;
  for (const auto &[type, at] : boxes(bytes))
    if (type == "moof") fragments.push_back(at);
  ASSERT_GE(fragments.size(), 14u) << "a fragment every quarter second";
  ASSERT_LT(bytes.indexOf("moov"), fragments.front()) << "the index comes first";
  // Cut in the middle of the seventh fragment's data (fragments of a quarter second hold three
  // frames at 10 fps).
  QFile partial(path("cut.mov.partial"));
  ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
  partial.write(bytes.left(bytes.indexOf("mdat", fragments[6]) + 100));
  partial.close();

  EXPECT_EQ(PartialMovieFile::keepAbandoned(dir.path()), QStringList{path("cut.mov")});
  EXPECT_EQ(QFileInfo(path("cut.mov")).size(), fragments[6]);
  const auto movie = test::probeMovie(path("cut.mov"));
  ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
  ASSERT_TRUE(movie->stream("video").has_value() && movie->stream("audio").has_value());
  EXPECT_NEAR(movie->stream("video")->end, 2.0, 0.25);
  EXPECT_GT(movie->stream("audio")->end, 1.5);
  EXPECT_TRUE(test::decodeFramesRGB(path("cut.mov")).has_value());
}

// Killed inside a tag, an SWF recording ends in a tag cut short, its header's length and frame
// count never written: the keeping ends it after its last whole tag as the writer ends a movie,
// so every reader decodes it whole (ffmpeg reported the cut sound block as corrupt).
TEST_F(Writers, AnSWFRecordingCutInsideATagEndsWithTheLastWholeOne) {
  RealTimeSWFCapture writer(path("whole.swf").toStdString(), kFrameWidth, kFrameHeight, 0,
                            HVNPixelFormat::BGRA);
  record(writer, 40, 4.0);
  QFile whole(path("whole.swf"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  QByteArray cut = whole.readAll();
  const auto u32At = [](const QByteArray &bytes, int at) {
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
  };
  ASSERT_EQ(u32At(cut, 4), std::uint32_t(cut.size()));
  // As the writer leaves it until it finishes: no length, no frame count, no End tag.
  const int frameCountAt = 8 + (5 + 4 * (std::uint8_t(cut[8]) >> 3) + 7) / 8 + 2;
  cut.truncate(cut.size() * 4 / 5);
  cut.replace(4, 4, QByteArray(4, '\0'));
  cut.replace(frameCountAt, 2, QByteArray(2, '\0'));
  QFile partial(path("cut.swf.partial"));
  ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
  partial.write(cut);
  partial.close();

  EXPECT_EQ(PartialMovieFile::keepAbandoned(dir.path()), QStringList{path("cut.swf")});
  QFile kept(path("cut.swf"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  const QByteArray bytes = kept.readAll();
  EXPECT_LT(bytes.size(), cut.size() + 2) << "the tag cut short is gone";
  EXPECT_EQ(u32At(bytes, 4), std::uint32_t(bytes.size()));
  EXPECT_TRUE(bytes.endsWith(QByteArray(2, '\0'))) << "an End tag";
  const auto decoded = test::decodesWhole(path("cut.swf"));
  EXPECT_TRUE(decoded.has_value()) << decoded.error().toStdString();
  const auto movie = test::probeMovie(path("cut.swf"));
  ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
  ASSERT_TRUE(movie->stream("video").has_value() && movie->stream("audio").has_value());
  EXPECT_GT(movie->stream("video")->end, 2.5);
  EXPECT_GE(std::uint8_t(bytes[frameCountAt]), movie->stream("video")->packets) << "frames counted";
}

// A disk that fills up during a recording (a file-size limit stands in for it): the movie is kept
// as far as it was written whole, plays to there and says why it ends early; where nothing that
// plays reached the disk, nothing is left and the error says why.
TEST_F(Writers, AMovieThatCannotBeWrittenOnIsKeptCutShortAsFarAsItPlays) {
  struct Case {
    const char *name;
    bool swf;
    double limitShare;    // of the whole movie's bytes; 0: the few bytes below
    std::uint64_t limitBytes;
  };
  const Case cases[] = {
      {"SWF", true, 0.4, 0},
      {"QuickTime", false, 0.4, 0},
      {"SWF without a whole frame", true, 0, 64},
      {"QuickTime without a whole fragment", false, 0, 2048},
  };
  const auto writer = [&](bool swf, const char *name) -> std::unique_ptr<CaptureHandler> {
    if (swf)
      return std::make_unique<RealTimeSWFCapture>(path(name).toStdString(), kFrameWidth,
                                                  kFrameHeight, 0, HVNPixelFormat::BGRA);
    return std::make_unique<RealTimeQTCapture>(path(name).toStdString(), kFrameWidth, kFrameHeight,
                                               QTCodec::H264, 768, 10, HVNPixelFormat::BGRA);
  };
  test::forEachRow(cases, [&](const Case &c) {
    const char *wholeName = c.swf ? "whole.swf" : "whole.mov";
    const char *cutName = c.swf ? "cut.swf" : "cut.mov";
    record(*writer(c.swf, wholeName), 80, 8.0);
    const double wholeBytes = double(QFileInfo(path(wholeName)).size());
    const std::uint64_t limit = c.limitBytes ? c.limitBytes : std::uint64_t(wholeBytes * c.limitShare);

    std::expected<FinishedMovie, RecordingError> finished;
    {
      const test::FileSizeLimit full(limit);
      ASSERT_TRUE(full.held());
      auto cut = writer(c.swf, cutName);
      feed(*cut, 80, 8.0);
      finished = cut->finish(FinishMode::Keep);
    }
    if (c.limitBytes) {
      ASSERT_FALSE(finished.has_value());
      EXPECT_TRUE(finished.error().text.contains("File too large")) << finished.error().text.toStdString();
      EXPECT_EQ(files(), QStringList{wholeName}) << "nothing that plays is removed";
    } else {
      ASSERT_TRUE(finished.has_value()) << finished.error().text.toStdString();
      ASSERT_TRUE(finished->cutShort.has_value());
      EXPECT_TRUE(finished->cutShort->text.contains("File too large")) << finished->cutShort->text.toStdString();
      EXPECT_EQ(files(), (QStringList{cutName, wholeName}));
      const auto decoded = test::decodesWhole(path(cutName));
      EXPECT_TRUE(decoded.has_value()) << decoded.error().toStdString();
      const auto movie = test::probeMovie(path(cutName));
      ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
      ASSERT_TRUE(movie->stream("video").has_value() && movie->stream("audio").has_value());
      // What fitted: the movie's share of its 8 seconds, less at most about the last second.
      const double fitted = 8.0 * c.limitShare;
      EXPECT_GT(movie->stream("video")->end, fitted - 1.0);
      EXPECT_LT(movie->stream("video")->end, fitted + 0.3);
    }
    for (const QString &name : files()) QFile::remove(path(name.toUtf8().constData()));
  });
}

// A movie the disk will not rename to its name at the end (a name taken meanwhile here; ENOSPC or
// EIO on a failing volume), whole or cut short: it stays, whole as written, under its unfinished
// name, which is unlocked once the writer is gone, and the next start's keep names it.
TEST_F(Writers, AMovieThatCannotTakeItsNameIsKeptForTheNextStart) {
  struct Case {
    const char *name;
    bool swf;
    bool cutShort;   // the file-size limit stops the writing first
  };
  const Case cases[] = {
      {"SWF", true, false},
      {"QuickTime", false, false},
      {"SWF cut short", true, true},
      {"QuickTime cut short", false, true},
  };
  const auto writer = [&](bool swf, const QString &name) -> std::unique_ptr<CaptureHandler> {
    if (swf)
      return std::make_unique<RealTimeSWFCapture>(path(name.toUtf8().constData()).toStdString(),
                                                  kFrameWidth, kFrameHeight, 0, HVNPixelFormat::BGRA);
    return std::make_unique<RealTimeQTCapture>(path(name.toUtf8().constData()).toStdString(),
                                               kFrameWidth, kFrameHeight, QTCodec::H264, 768, 10,
                                               HVNPixelFormat::BGRA);
  };
  test::forEachRow(cases, [&](const Case &c) {
    const QString name = c.swf ? "n.swf" : "n.mov";
    // Cut short: the file holds about half of the whole movie.
    std::uint64_t limit = 0;
    if (c.cutShort) {
      const QString whole = c.swf ? "whole.swf" : "whole.mov";
      record(*writer(c.swf, whole), 40, 4.0);
      limit = std::uint64_t(QFileInfo(path(whole.toUtf8().constData())).size() / 2);
      QFile::remove(path(whole.toUtf8().constData()));
    }
    std::expected<FinishedMovie, RecordingError> finished;
    {
      const std::unique_ptr<CaptureHandler> recording = writer(c.swf, name);
      {
        std::optional<test::FileSizeLimit> full;
        if (c.cutShort) full.emplace(limit);
        feed(*recording, 40, 4.0);
        QFile taken(dir.filePath(name));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        finished = recording->finish(FinishMode::Keep);
      }
    }
    ASSERT_TRUE(finished.has_value()) << finished.error().text.toStdString();
    ASSERT_TRUE(finished->unnamed.has_value());
    EXPECT_EQ(finished->unnamed->text, "Cannot save the movie: File exists");
    EXPECT_EQ(finished->cutShort.has_value(), c.cutShort);
    EXPECT_EQ(files(), (QStringList{name, name + ".partial"})) << "the movie is not kept";
    const auto decoded = test::decodesWhole(dir.filePath(name + ".partial"));
    EXPECT_TRUE(decoded.has_value()) << decoded.error().toStdString();

    // The next start, the name free again.
    QFile::remove(dir.filePath(name));
    EXPECT_EQ(PartialMovieFile::keepAbandoned(dir.path()), QStringList{dir.filePath(name)});
    const auto movie = test::probeMovie(dir.filePath(name));
    ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
    EXPECT_GT(movie->stream("video")->end, c.cutShort ? 1.0 : 3.5);
    for (const QString &file : files()) QFile::remove(dir.filePath(file));
  });
}

TEST_F(Writers, RefusesSoundRatesSWFCannotCarryAndExistingFiles) {
  RealTimeSWFCapture writer(path("r.swf").toStdString(), kFrameWidth, kFrameHeight, 0, HVNPixelFormat::BGRA);
  EXPECT_THROW(writer.prepare({{kFrameWidth, kFrameHeight, HVNPixelFormat::BGRA, 4}, 10.0}, AudioStreamFormat{48000, 1}),
               SetupException);
  QFile existing(path("taken.swf"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  RealTimeSWFCapture second(path("taken.swf").toStdString(), kFrameWidth, kFrameHeight, 0, HVNPixelFormat::BGRA);
  EXPECT_THROW(second.prepare({{kFrameWidth, kFrameHeight, HVNPixelFormat::BGRA, 4}, 10.0}, std::nullopt), SetupException);
}

TEST_F(Writers, QuickTimeMovieKeepsSlotTimingAndEvenSize) {
  // 201 x 151: H.264 4:2:0 records the even part, 200 x 150.
  const std::uint32_t oddWidth = kFrameWidth + 1, oddHeight = kFrameHeight + 1;
  RealTimeQTCapture writer(path("m.mov").toStdString(), oddWidth, oddHeight, QTCodec::H264, 768, 10,
                           HVNPixelFormat::BGRA);
  writer.prepare({{oddWidth, oddHeight, HVNPixelFormat::BGRA, 4}, 10.0}, AudioStreamFormat{22050, 1});
  // Sound comes in pieces of 13.6 ms, as PulseAudio hands it over; the movie stores it in packets
  // of 0.1 s, the last one short, and none is left out.
  std::vector<std::int16_t> tone(300, 3000);
  for (int slot = 0; slot < 20; ++slot) {
    if (slot == 5) continue;
    auto frame = movingScene(oddWidth, oddHeight, slot);
    frame->setFrameSlot(slot, slot == 6 ? 2 : 1);
    writer.videoEvent(nullptr, *frame);
    for (int piece = 0; piece < 7; ++piece) writer.audioEvent(nullptr, tone.data(), tone.size());
  }
  // The sound reaches exactly 2 s, the end of the last frame, so no silence is added after it.
  for (int piece = 0; piece < 14; ++piece) writer.audioEvent(nullptr, tone.data(), tone.size());
  ASSERT_TRUE(writer.finish(FinishMode::Keep).has_value());
  EXPECT_EQ(files(), QStringList{"m.mov"});
  auto movie = test::probeMovie(path("m.mov"));
  ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
  const auto video = movie->stream("video");
  const auto audio = movie->stream("audio");
  ASSERT_TRUE(video && audio);
  EXPECT_EQ(video->codec, "h264");
  EXPECT_EQ(video->width, int(kFrameWidth));
  EXPECT_EQ(video->height, int(kFrameHeight));
  EXPECT_EQ(video->packets, 19);
  EXPECT_NEAR(video->end, 2.0, 0.001);
  EXPECT_EQ(audio->codec, "pcm_s16le");
  EXPECT_NEAR(audio->end, 2.0, 0.001);
}

// Frames handed over faster than x264 encodes them wait converted for the encoder: each reaches
// the movie with its own picture, none overwritten by a later one while it waited.
TEST_F(Writers, QuickTimeFramesQueuedFasterThanEncodedKeepTheirOwnPictures) {
  constexpr std::uint32_t w = 64, h = 48;
  constexpr int kFrames = 24;
  RealTimeQTCapture writer(path("q.mov").toStdString(), w, h, QTCodec::H264, 768, 0, HVNPixelFormat::BGRA);
  writer.prepare({{w, h, HVNPixelFormat::BGRA, 4}, 10.0}, std::nullopt);
  const auto grey = [](int slot) { return 16 + (slot * 37) % 224; };
  for (int slot = 0; slot < kFrames; ++slot) {
    CaptureBuffer frame(tagHVNImageFormat{w, h, HVNPixelFormat::BGRA, 4});
    std::memset(frame.data(), grey(slot), frame.byteCount());
    frame.setFrameSlot(slot, 1);
    writer.videoEvent(nullptr, frame);
  }
  ASSERT_TRUE(writer.finish(FinishMode::Keep).has_value());
  auto pixels = test::decodeFramesRGB(path("q.mov"));
  ASSERT_TRUE(pixels.has_value()) << pixels.error().toStdString();
  const qsizetype frameBytes = qsizetype(w) * h * 3;
  ASSERT_EQ(pixels->size(), frameBytes * kFrames);
  for (int slot = 0; slot < kFrames; ++slot) {
    const auto *data = reinterpret_cast<const std::uint8_t *>(pixels->constData()) + slot * frameBytes;
    double sum = 0;
    for (qsizetype i = 0; i < frameBytes; ++i) sum += data[i];
    EXPECT_NEAR(sum / double(frameBytes), grey(slot), 4.0) << "frame " << slot;
  }
}

TEST_F(Writers, MPEG4ConversionCopiesPictureEncodesAACAndPutsTheIndexFirst) {
  RealTimeQTCapture writer(path("m.mov").toStdString(), kFrameWidth, kFrameHeight, QTCodec::H264, 768, 10,
                           HVNPixelFormat::BGRA);
  record(writer, 30, 3.0);
  std::vector<double> progress;
  auto converted = MPEG4Converter::convert(path("m.mov"), path("m.mp4"), [&](double f) { progress.push_back(f); });
  ASSERT_TRUE(converted.has_value()) << converted.error().text.toStdString();
  EXPECT_TRUE(QFile::exists(path("m.mov")));   // the caller removes it once satisfied
  ASSERT_FALSE(progress.empty());
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

  auto movie = test::probeMovie(path("m.mp4"));
  ASSERT_TRUE(movie.has_value());
  EXPECT_EQ(movie->stream("video")->codec, "h264");
  EXPECT_EQ(movie->stream("audio")->codec, "aac");
  EXPECT_NEAR(movie->stream("audio")->end, movie->stream("video")->end, 0.1);
  QFile mp4(path("m.mp4"));
  ASSERT_TRUE(mp4.open(QIODevice::ReadOnly));
  const QByteArray head = mp4.read(4096);
  ASSERT_GE(head.indexOf("moov"), 0);
  EXPECT_TRUE(head.indexOf("mdat") < 0 || head.indexOf("moov") < head.indexOf("mdat"));
  // The recording was written in fragments; the MPEG-4 file is a whole movie with one index.
  ASSERT_TRUE(mp4.seek(0));
  for (const auto &[type, at] : boxes(mp4.readAll())) EXPECT_NE(type, "moof") << at;
}

TEST_F(Writers, FailedConversionLeavesNoMPEG4File) {
  QFile broken(path("broken.mov"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a movie");
  broken.close();
  const auto converted = MPEG4Converter::convert(path("broken.mov"), path("broken.mp4"), {});
  ASSERT_FALSE(converted.has_value());
  EXPECT_EQ(converted.error().kind, RecordingError::Kind::File)
      << converted.error().text.toStdString();
  EXPECT_EQ(files(), QStringList{"broken.mov"});
}

TEST(QuickTimeQuality, MapsQuickTimeScaleToRateFactor) {
  EXPECT_EQ(RealTimeQTCapture::crfForQuality(768), 20);
  EXPECT_EQ(RealTimeQTCapture::crfForQuality(512), 23);
  EXPECT_EQ(RealTimeQTCapture::crfForQuality(0), 28);
  EXPECT_EQ(RealTimeQTCapture::crfForQuality(1024), 0);
}

}  // namespace
}  // namespace vesk
