#pragma once

#include <QString>

// What the tweet sheet counts. Lengths are UTF-16 units, as the service counts them. Any thread.
namespace vesk::TweetText {

inline constexpr int kMaximumLength = 140;
// The character that stands for the upload marker in the text.
inline constexpr QChar kMarker = QChar(0xFFFC);

// The text with trailing white space and line ends removed.
QString tweetString(const QString &text);
// 140 minus the length of tweetString(text).
int charactersRemaining(const QString &text);
// 1 to 140 characters: a remaining count from 0 to 139.
inline bool charactersUnderLimit(int remaining) {
  return remaining >= 0 && remaining < kMaximumLength;
}

}  // namespace vesk::TweetText
