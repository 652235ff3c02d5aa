#pragma once

#include <QString>
#include <QStringList>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "sharing/ShareHandlerBase.h"

namespace vesk {

// Share-handler classes by the class name a profile class names (ProfileClass::shareHandlerName).
// Filled explicitly at start-up; lookups are thread-safe.
class ShareHandlerRegistry {
 public:
  using Factory = std::function<std::unique_ptr<ShareHandlerBase>()>;

  // Refuses an empty name, a missing factory and a second registration of a name.
  std::expected<void, QString> registerShareHandler(const QString &className, Factory make);
  bool isRegistered(const QString &className) const;
  QStringList registeredNames() const;

  // A new handler of the named class; an error for a name nobody registered.
  std::expected<std::unique_ptr<ShareHandlerBase>, QString> instantiateShareHandler(
      const QString &className) const;

 private:
  mutable std::mutex mMutex;
  std::map<QString, Factory> mFactories;
};

// Registers the handlers of the local destinations: "FileShareHandler2" (Save) and
// "CopyShareHandler2" (Copy).
std::expected<void, QString> registerLocalShareHandlers(ShareHandlerRegistry &registry);

}  // namespace vesk
