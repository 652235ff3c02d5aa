/*
 * Packs a share button's several secrets into one keyring item by joining them with a separator,
 * and splits the item back on read, checking the field count so that a malformed item reads the
 * same as a missing one.
 */
#include "destinations/web/KeyringFields.h"

#include "log/HVLog.h"
#include "sharing/PasswordKeeper.h"

namespace vesk::KeyringFields {

namespace {

constexpr QChar kSeparator = u'&';

}  // namespace

std::optional<QStringList> read(const QString &host, const QString &user, const QString &shareType,
                                qsizetype count) {
  const PasswordKeeper::Lookup stored = PasswordKeeper::passwordForHost(host, user, shareType);
  // Covers both a lookup that failed and one that found no item; the caller sees nothing either
  // way.
  if (!stored || !*stored) return std::nullopt;
  const QStringList fields = (*stored)->split(kSeparator);
  // Empty values still count as fields: reading three fields, "a&&c" gives three and passes, while
  // "a&b" gives two and is refused.
  if (fields.size() != count) {
    HVLogWithPrefix(LogCategory::Sharing, "%s: keyring item has %d of %d fields",
                    qUtf8Printable(shareType), static_cast<int>(fields.size()),
                    static_cast<int>(count));
    return std::nullopt;
  }
  return fields;
}

bool write(const QStringList &values, const QString &host, const QString &user,
           const QString &shareType) {
  for (const QString &value : values) {
    if (value.contains(kSeparator)) return false;
  }
  return PasswordKeeper::savePasswordToKeychain(values.join(kSeparator), host, user, shareType)
      .has_value();
}

}  // namespace vesk::KeyringFields
