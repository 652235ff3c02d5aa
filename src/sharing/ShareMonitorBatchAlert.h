#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "sharing/BatchDeleteFailureInfo.h"

namespace vesk::ShareMonitorBatchAlert {

// The one alert that sums up the failures of a delete batch.
struct Alert {
  QString title;
  QString informativeText;
};

// Nothing when no delete failed. With T captures in the batch, F failures and U distinct reasons:
// all failed and several reasons: "Failed to delete all items" with the reasons; all failed for one
// reason: that failure's title and message, asking to delete from the history anyway; some failed:
// "Unable to delete F of the T items." (or "Unable to delete one item"), with the reasons or the one
// message.
std::optional<Alert> generateDeleteFailureAlert(const BatchDeleteFailureInfo &info);

// "<prefix>Reasons for failures are listed below." then one line "<item> : <reason>" per failure
// and the closing question.
QString multipleDeleteReasonsMessageWithPrefix(const QString &prefix, const std::vector<FailureInfoItem> &reasons);

}  // namespace vesk::ShareMonitorBatchAlert
