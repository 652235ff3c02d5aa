/*
 * Makes a destination's failure and the dictionary form that a posted failure carries.
 */
#include "sharing/ShareError.h"

namespace vesk {

ShareError ShareError::destination(const QString &reason, const QString &title,
                                   const QString &message, const QVariantMap &details) {
  return ShareError{Kind::Destination, reason, title, message, std::nullopt, details};
}

QVariantMap ShareError::toDictionary() const {
  // Starts from the details, so a title, message or type that is set overwrites a detail of the
  // same key.
  QVariantMap dictionary = details;
  if (!title.isNull()) dictionary.insert(kTitle, title);
  if (!message.isNull()) dictionary.insert(kMessage, message);
  if (errorType) dictionary.insert(kType, *errorType);
  return dictionary;
}

}  // namespace vesk
