#pragma once

#include <QString>

namespace vesk {

// One failed delete of a batch: the capture's title and the error's two texts (empty when unset).
struct FailureInfoItem {
  QString itemName;
  QString shortErrorMessage;
  QString longErrorMessage;
};

}  // namespace vesk
