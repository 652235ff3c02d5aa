/*
 * Records the failures of one delete batch: the factory sets the batch total, each addFailureItem
 * call both raises the failure count and stores one item, and the count of unique failure types is
 * worked out from the stored items each time it is asked for.
 */
#include "sharing/BatchDeleteFailureInfo.h"

#include <QSet>

namespace vesk {

BatchDeleteFailureInfo BatchDeleteFailureInfo::batchDeleteFailureInfoWithTotalCount(
    int totalCount) {
  BatchDeleteFailureInfo info;
  info.setNumberOfTotalItemsInBatch(totalCount);
  return info;
}

void BatchDeleteFailureInfo::addFailureItem(const QString &itemName,
                                            const QString &shortErrorMessage,
                                            const QString &longErrorMessage) {
  ++mNumberOfFailedDeletes;
  mFailureInfoItems.push_back({itemName, shortErrorMessage, longErrorMessage});
}

int BatchDeleteFailureInfo::numberOfUniqueFailureTypes() const {
  QSet<QString> messages;
  // Only the long message is compared, so two failures whose short messages differ but whose long
  // messages match count as one type.
  for (const FailureInfoItem &item : mFailureInfoItems) messages.insert(item.longErrorMessage);
  return static_cast<int>(messages.size());
}

}  // namespace vesk
