/*
 * Runs ffprobe or ffmpeg as child processes, each allowed a scaled two minutes, and turns their
 * output into values. ffprobe's JSON becomes a ProbedMovie, with each stream's start and end taken
 * from its packet list. volumedetect's log line becomes a number in dB, raw rgb24 output becomes a
 * byte array, and a full decode's error output becomes pass or fail.
 */
#include "support/MovieProbe.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace vesk::test {
namespace {

double rational(const QString &text) {
  const QStringList parts = text.split(QLatin1Char('/'));
  if (parts.size() == 2 && parts[1].toDouble() != 0) return parts[0].toDouble() / parts[1].toDouble();
  return text.toDouble();
}

}  // namespace

std::optional<ProbedStream> ProbedMovie::stream(const QString &type) const {
  // Returns a copy of the first stream of that type, or none.
  for (const ProbedStream &s : streams)
    if (s.type == type) return s;
  return std::nullopt;
}

std::expected<ProbedMovie, QString> probeMovie(const QString &path) {
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"),
                 QStringLiteral("-show_format"), QStringLiteral("-show_streams"), QStringLiteral("-show_entries"),
                 QStringLiteral("packet=stream_index,pts_time,dts_time,duration_time:stream:format"), path});
  // On a timeout or a nonzero exit code, ffprobe's stderr becomes the error text.
  if (!ffprobe.waitForFinished(scaledMs(120000)) || ffprobe.exitCode() != 0)
    return std::unexpected(QString::fromUtf8(ffprobe.readAllStandardError()));
  // Output that does not parse as JSON gives an empty object, and so a movie with no format and no
  // streams.
  const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
  ProbedMovie movie;
  movie.format = root[QLatin1String("format")].toObject()[QLatin1String("format_name")].toString();
  for (const QJsonValue &value : root[QLatin1String("streams")].toArray()) {
    const QJsonObject s = value.toObject();
    ProbedStream stream;
    stream.type = s[QLatin1String("codec_type")].toString();
    stream.codec = s[QLatin1String("codec_name")].toString();
    // Missing fields read as 0: an audio stream has width 0, a video stream has 0 channels.
    stream.width = s[QLatin1String("width")].toInt();
    stream.height = s[QLatin1String("height")].toInt();
    stream.frameRate = rational(s[QLatin1String("r_frame_rate")].toString());
    // sample_rate is read as a string and then converted to a number.
    stream.sampleRate = s[QLatin1String("sample_rate")].toString().toInt();
    stream.channels = s[QLatin1String("channels")].toInt();
    // -1 marks a stream with no packet yet, so its first packet sets the start. A stream without
    // packets keeps -1.
    stream.start = -1;
    movie.streams.append(stream);
  }
  for (const QJsonValue &value : root[QLatin1String("packets")].toArray()) {
    const QJsonObject p = value.toObject();
    const int index = p[QLatin1String("stream_index")].toInt();
    // Streams are indexed by their position in the list. A packet naming an index outside it is
    // ignored.
    if (index < 0 || index >= movie.streams.size()) continue;
    ProbedStream &stream = movie.streams[index];
    QString time = p[QLatin1String("pts_time")].toString();
    // A packet without pts_time falls back to dts_time.
    if (time.isEmpty()) time = p[QLatin1String("dts_time")].toString();
    const double at = time.toDouble();
    const double duration = p[QLatin1String("duration_time")].toString().toDouble();
    ++stream.packets;
    if (stream.start < 0 || at < stream.start) stream.start = at;
    // Packets may arrive in any order, so start is the minimum and end the maximum. Packets at
    // 0.00 and 0.04, each lasting 0.04, give start 0 and end 0.08.
    stream.end = std::max(stream.end, at + duration);
  }
  return movie;
}

std::optional<double> meanVolumeDb(const QString &path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"),
                                          path, QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-af"),
                                          QStringLiteral("volumedetect"), QStringLiteral("-f"), QStringLiteral("null"),
                                          QStringLiteral("-")});
  // Selecting the first audio stream fails with a nonzero exit when there is none, so a
  // silent-less movie gives no value.
  if (!ffmpeg.waitForFinished(scaledMs(120000)) || ffmpeg.exitCode() != 0) return std::nullopt;
  const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
  const auto match = QRegularExpression(QStringLiteral("mean_volume: (-?[0-9.]+|-inf) dB")).match(log);
  if (!match.hasMatch()) return std::nullopt;
  // Complete silence is reported as -inf and is mapped to -200 dB so the result stays comparable.
  return match.captured(1) == QLatin1String("-inf") ? -200.0 : match.captured(1).toDouble();
}

std::expected<QByteArray, QString> decodeFramesRGB(const QString &path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                QStringLiteral("0:v:0"), QStringLiteral("-vsync"), QStringLiteral("passthrough"), QStringLiteral("-f"),
                QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(scaledMs(120000)) || ffmpeg.exitCode() != 0)
    return std::unexpected(QString::fromUtf8(ffmpeg.readAllStandardError()));
  return ffmpeg.readAllStandardOutput();
}

std::expected<void, QString> decodesWhole(const QString &path) {
  QProcess ffmpeg;
  // -xerror stops at the first decoding error, and the null format discards the decoded output.
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-xerror"),
                                          QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                                          QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(scaledMs(120000)))
    return std::unexpected(QStringLiteral("ffmpeg did not finish"));
  const QString errors = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
  // At the error log level, any text on stderr counts as a failure even when the exit code is 0.
  if (ffmpeg.exitCode() != 0 || !errors.isEmpty())
    return std::unexpected(errors.isEmpty() ? QStringLiteral("ffmpeg failed") : errors);
  return {};
}

}  // namespace vesk::test
