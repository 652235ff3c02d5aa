#include "destinations/web/HostedCopy.h"

#include "destinations/web/ServiceCallFailure.h"
#include "hosting/HostoraOMatic.h"
#include "log/HVLog.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/TransferShareError.h"

namespace vesk::HostedCopy {

std::expected<void, ShareError> remove(const QString &mediaSetId,
                                       const std::function<QString()> &authCode,
                                       const char *service) {
  if (mediaSetId.isEmpty()) return {};
  const QString code = authCode();
  if (code.isEmpty()) return std::unexpected(ShareFailureMessageFactory::keychainFailureMessage());
  const std::expected<void, HostoraOMaticError> deleted =
      HostoraOMatic().deleteMediaSet(mediaSetId, code);
  if (deleted) return {};
  HVLogWithPrefix(LogCategory::Sharing, "%s couldn't delete on Hostora (%d)", service,
                  deleted.error().code);
  // The hosting facade reports no HTTP status: its call layer's codes tell how the transfer ended.
  const TransferEnd end = transferEndOf({RESTError{deleted.error().code, {}}, 0});
  return std::unexpected(withTransferKind(
      shareErrorForTransfer(end.outcome, end.httpStatus),
      ShareError::destination(QStringLiteral("hostoraDeleteFailed"),
                              QStringLiteral("Well, that didn't work"),
                              QStringLiteral("Could not delete on Hostora"))));
}

}  // namespace vesk::HostedCopy
