#pragma once

#include "sharing/ResultTypeBase.h"

namespace vesk {

// Puts the link, path or embed code on the clipboard as text; an empty text leaves it unchanged.
class ClipboardStringResultType : public ResultTypeBase {
 public:
  // Any thread: the clipboard is written on the GUI thread while the caller waits.
  void handleResult(const QVariantMap &result) override;
};

}  // namespace vesk
