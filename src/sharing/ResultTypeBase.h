#pragma once

#include <QString>
#include <QVariantMap>

namespace vesk {

// What a successful share leaves on the clipboard. A profile makes one per share (its resultType)
// and hands it the dictionary from its generateResultTypeDictionary.
class ResultTypeBase {
 public:
  // Key of the result dictionary: the text, or the image file's path for the image type.
  static inline const QString kClipboardContents = QStringLiteral("clipboardContents");

  virtual ~ResultTypeBase() = default;
  // Called on the share thread after the share succeeded; the base leaves the clipboard alone.
  virtual void handleResult(const QVariantMap &result) {}
};

}  // namespace vesk
