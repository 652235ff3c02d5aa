/*
 * Keeps a map from class name to factory behind one mutex. Registration adds a factory at most
 * once per name, and the queries read the map under the lock. Instantiation copies the factory out
 * under the lock and calls it after unlocking, so a slow factory never blocks other lookups.
 */
#include "sharing/ShareHandlerRegistry.h"

namespace vesk {

std::expected<void, RegistryError> ShareHandlerRegistry::registerShareHandler(
    const QString &className, Factory make) {
  if (className.isEmpty() || !make)
    return std::unexpected(RegistryError{RegistryError::Kind::Incomplete, className});
  std::lock_guard lock(mMutex);
  // emplace leaves the map unchanged when the name is already present, so the first factory stays
  // and the second call reports Duplicate.
  if (!mFactories.emplace(className, std::move(make)).second)
    return std::unexpected(RegistryError{RegistryError::Kind::Duplicate, className});
  return {};
}

bool ShareHandlerRegistry::isRegistered(const QString &className) const {
  std::lock_guard lock(mMutex);
  return mFactories.contains(className);
}

QStringList ShareHandlerRegistry::registeredNames() const {
  std::lock_guard lock(mMutex);
  QStringList names;
  for (const auto &entry : mFactories) names.append(entry.first);
  return names;
}

std::expected<std::unique_ptr<ShareHandlerBase>, RegistryError>
ShareHandlerRegistry::instantiateShareHandler(const QString &className) const {
  Factory make;
  {
    std::lock_guard lock(mMutex);
    const auto it = mFactories.find(className);
    if (it == mFactories.end())
      return std::unexpected(RegistryError{RegistryError::Kind::Unknown, className});
    make = it->second;
  }
  // A factory that returns null is reported as Failed rather than handed back as an empty handler.
  if (auto handler = make()) return handler;
  return std::unexpected(RegistryError{RegistryError::Kind::Failed, className});
}

}  // namespace vesk
