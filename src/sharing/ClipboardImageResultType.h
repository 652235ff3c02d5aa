#pragma once

#include "sharing/ResultTypeBase.h"

namespace vesk {

// Puts the captured image itself on the clipboard, as PNG and as an image other programs can
// convert; the dictionary names the image file. An unreadable file leaves the clipboard unchanged.
class ClipboardImageResultType : public ResultTypeBase {
 public:
  // Any thread: the file is read on the caller's thread, the clipboard written on the GUI thread.
  void handleResult(const QVariantMap &result) override;
};

}  // namespace vesk
