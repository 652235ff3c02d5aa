#pragma once

#include "capturekit/RecordingError.h"

#include <QString>

#include <expected>
#include <functional>
#include <stop_token>

namespace vesk {

// Turns a recorded QuickTime movie into an MPEG-4 file for sharing: the H.264 picture is copied as
// it is, the sound is encoded to AAC, and the index is moved to the front (fast start) so the movie
// plays while it downloads. The MPEG-4 file appears under its name only when it is complete; the
// source is left alone. Runs on any one thread.
namespace MPEG4Converter {

// Fraction done, 0..1; called now and then from the converting thread.
using Progress = std::function<void(double fraction)>;

std::expected<void, RecordingError> convert(const QString &moviePath, const QString &mp4Path,
                                            const Progress &progress, std::stop_token stop = {});

}  // namespace MPEG4Converter
}  // namespace vesk
