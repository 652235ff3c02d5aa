#pragma once

#include <QString>
#include <QStringList>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "sharing/RegistryError.h"
#include "sharing/ShareHandlerBase.h"

namespace vesk {

// Share-handler classes by the class name a profile class names (ProfileClass::shareHandlerName).
// Filled explicitly at start-up (registerBuiltinDestinations); refuses a second registration of a
// name, and instantiating a name nobody registered is an error. Lookups are thread-safe.
class ShareHandlerRegistry {
 public:
  using Factory = std::function<std::unique_ptr<ShareHandlerBase>()>;

  std::expected<void, RegistryError> registerShareHandler(const QString &className, Factory make);
  template <class HandlerType>
  std::expected<void, RegistryError> registerShareHandler(const QString &className) {
    return registerShareHandler(className, [] { return std::make_unique<HandlerType>(); });
  }
  bool isRegistered(const QString &className) const;
  QStringList registeredNames() const;

  // A new handler of the named class.
  std::expected<std::unique_ptr<ShareHandlerBase>, RegistryError> instantiateShareHandler(
      const QString &className) const;

 private:
  mutable std::mutex mMutex;
  std::map<QString, Factory> mFactories;
};

}  // namespace vesk
