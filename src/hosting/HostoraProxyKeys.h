#pragma once

#include <QString>

// Parameter names the service's calls share.
namespace vesk::HostoraProxyKeys {

inline const QString kAuthCode = QStringLiteral("authCode");
inline const QString kMediaGroupId = QStringLiteral("mediaGroupId");
inline const QString kMediaId = QStringLiteral("mediaId");

}  // namespace vesk::HostoraProxyKeys
