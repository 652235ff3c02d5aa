/*
 * Logs a keyring move that failed, or else queues a profile-updated notice on the application
 * object so that the rewrite runs only once the event loop turns again.
 */
#include "destinations/web/StoredProfileSecrets.h"

#include <QCoreApplication>

#include "log/HVLog.h"

namespace vesk {

void rewriteStoredProfileWithoutSecrets(const std::shared_ptr<Profile> &profile,
                                        const std::expected<void, KeychainError> &moved,
                                        const char *service) {
  if (!moved) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "%s: the stored token could not be moved to the keyring", service);
    return;
  }
  QCoreApplication *application = QCoreApplication::instance();
  // Without an application object there is no loop to queue on, and the file stays as it is.
  if (application == nullptr) return;
  QMetaObject::invokeMethod(
      application,
      [weak = std::weak_ptr<Profile>(profile)] {
        // A profile dropped before the loop runs gets no notice.
        if (const auto kept = weak.lock()) kept->profileUpdated();
      },
      Qt::QueuedConnection);
}

}  // namespace vesk
