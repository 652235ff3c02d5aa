#pragma once

#include <QString>
#include <vector>

#include "sharing/FailureInfoItem.h"

namespace vesk {

// The failure tally of one delete batch, from which the share monitor composes one alert.
// Every added failure is its own item, also when its texts equal another's.
class BatchDeleteFailureInfo {
 public:
  static BatchDeleteFailureInfo batchDeleteFailureInfoWithTotalCount(int totalCount);

  void setNumberOfTotalItemsInBatch(int count) { mNumberOfTotalItemsInBatch = count; }
  int numberOfTotalItemsInBatch() const { return mNumberOfTotalItemsInBatch; }
  int numberOfFailedDeletes() const { return mNumberOfFailedDeletes; }

  void addFailureItem(const QString &itemName, const QString &shortErrorMessage,
                      const QString &longErrorMessage);
  std::vector<FailureInfoItem> failedDeletes() const { return mFailureInfoItems; }
  // Distinct long messages among the failures; the empty text counts as one message.
  int numberOfUniqueFailureTypes() const;

 private:
  int mNumberOfTotalItemsInBatch = 0;
  int mNumberOfFailedDeletes = 0;
  std::vector<FailureInfoItem> mFailureInfoItems;
};

}  // namespace vesk
