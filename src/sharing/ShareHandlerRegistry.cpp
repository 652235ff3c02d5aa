#include "sharing/ShareHandlerRegistry.h"

#include "sharing/copy/CopyShareHandler2.h"
#include "sharing/file/FileShareHandler2.h"

namespace vesk {

std::expected<void, QString> ShareHandlerRegistry::registerShareHandler(const QString &className,
                                                                        Factory make) {
  if (className.isEmpty()) return std::unexpected(QStringLiteral("empty share handler name"));
  if (!make)
    return std::unexpected(QStringLiteral("no factory for share handler %1").arg(className));
  std::lock_guard lock(mMutex);
  if (!mFactories.emplace(className, std::move(make)).second)
    return std::unexpected(QStringLiteral("share handler %1 registered twice").arg(className));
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

std::expected<std::unique_ptr<ShareHandlerBase>, QString>
ShareHandlerRegistry::instantiateShareHandler(const QString &className) const {
  Factory make;
  {
    std::lock_guard lock(mMutex);
    const auto it = mFactories.find(className);
    if (it == mFactories.end())
      return std::unexpected(QStringLiteral("unknown share handler %1").arg(className));
    make = it->second;
  }
  auto handler = make();
  if (!handler)
    return std::unexpected(QStringLiteral("share handler %1 could not be made").arg(className));
  return handler;
}

std::expected<void, QString> registerLocalShareHandlers(ShareHandlerRegistry &registry) {
  if (auto result =
          registry.registerShareHandler(QStringLiteral("FileShareHandler2"),
                                        [] { return std::make_unique<FileShareHandler2>(); });
      !result)
    return result;
  return registry.registerShareHandler(QStringLiteral("CopyShareHandler2"),
                                       [] { return std::make_unique<CopyShareHandler2>(); });
}

}  // namespace vesk
