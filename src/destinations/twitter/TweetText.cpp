/*
 * Trims trailing white space from tweet text and counts what is left against the limit.
 */
#include "destinations/twitter/TweetText.h"

namespace vesk::TweetText {

QString tweetString(const QString &text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

int charactersRemaining(const QString &text) {
  return kMaximumLength - static_cast<int>(tweetString(text).size());
}

}  // namespace vesk::TweetText
