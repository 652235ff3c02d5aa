/*
 * Builds the one alert that sums up a failed delete batch from the counts and failure list of a
 * BatchDeleteFailureInfo. generateDeleteFailureAlert picks a case from the total, failed and
 * distinct-reason counts. It fills localized formats through the two text helpers. When there are
 * several reasons it lists them through multipleDeleteReasonsMessageWithPrefix.
 */
#include "sharing/ShareMonitorBatchAlert.h"

#include "core/Localization.h"

namespace vesk::ShareMonitorBatchAlert {

namespace {

// The format's first "%@" replaced by the value, as plain text: the value is never read as a format.
QString fillFirst(const QString &format, const QString &value) {
  QString text = format;
  // Only the first "%@" is filled. A format without one comes back unchanged.
  const qsizetype at = text.indexOf(QStringLiteral("%@"));
  return at < 0 ? text : text.replace(at, 2, value);
}

// Fills "%d" placeholders left to right, first then second; digits never contain "%d", so the
// second search finds the next placeholder. Example: "Unable to delete %d of the %d items." with 3
// and 5 gives "Unable to delete 3 of the 5 items."
QString fillNumbers(const QString &format, int first, int second) {
  QString text = format;
  for (const int value : {first, second}) {
    const qsizetype at = text.indexOf(QStringLiteral("%d"));
    if (at >= 0) {
      text.replace(at, 2, QString::number(value));
    }
  }
  return text;
}

// The first failure stands for all of them, which only fits the single-reason cases that call it.
// An empty failure list gives an empty string.
QString anyLongMessage(const BatchDeleteFailureInfo &info) {
  const auto items = info.failedDeletes();
  return items.empty() ? QString() : items.front().longErrorMessage;
}

QString anyShortMessage(const BatchDeleteFailureInfo &info) {
  const auto items = info.failedDeletes();
  return items.empty() ? QString() : items.front().shortErrorMessage;
}

}  // namespace

QString multipleDeleteReasonsMessageWithPrefix(const QString &prefix, const std::vector<FailureInfoItem> &reasons) {
  QString text = fillFirst(localizedString("%@Reasons for failures are listed below.", "Vesk"), prefix);
  for (const FailureInfoItem &item : reasons) {
    text += u'\n' + item.itemName + QStringLiteral(" : ") + item.longErrorMessage;
  }
  text += QStringLiteral("\n\n") +
          localizedString("The items remain in your History.  Delete from your History anyways?", "Vesk");
  return text;
}

std::optional<Alert> generateDeleteFailureAlert(const BatchDeleteFailureInfo &info) {
  const int total = info.numberOfTotalItemsInBatch();
  const int failed = info.numberOfFailedDeletes();
  const int reasons = info.numberOfUniqueFailureTypes();
  // With no failed delete there is nothing to show, whatever the other counts are.
  if (failed <= 0) {
    return std::nullopt;
  }
  const QString itemsRemain =
      localizedString("%@  The items remain in your History.  Delete from your History anyway?", "Vesk");
  const QString itemRemains =
      localizedString("%@  The item remains in your History.  Delete from your History anyway?", "Vesk");
  // Built before the case is known, but only the cases with more than one distinct reason use it.
  const QString reasonsText = multipleDeleteReasonsMessageWithPrefix(QString(), info.failedDeletes());
  // Every item failed. Example: total 1 and failed 1 skips the inner branch and gives the first
  // failure's short message as the title, with the singular "item remains" text.
  if (failed >= total) {
    if (total > 1) {
      return reasons > 1 ? Alert{localizedString("Failed to delete all items", "Vesk"), reasonsText}
                         : Alert{anyShortMessage(info), fillFirst(itemsRemain, anyLongMessage(info))};
    }
    return Alert{anyShortMessage(info), fillFirst(itemRemains, anyLongMessage(info))};
  }
  // Some but not all failed. Example: failed 3, total 5, one reason gives "Unable to delete 3 of
  // the 5 items." with the first failure's long message and the plural question.
  if (failed > 1) {
    const QString title = fillNumbers(localizedString("Unable to delete %d of the %d items.", "Vesk"), failed, total);
    return Alert{title, reasons > 1 ? reasonsText : fillFirst(itemsRemain, anyLongMessage(info))};
  }
  return Alert{localizedString("Unable to delete one item", "Vesk"), fillFirst(itemRemains, anyLongMessage(info))};
}

}  // namespace vesk::ShareMonitorBatchAlert
