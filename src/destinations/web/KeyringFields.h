#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vesk {

// One keyring item that holds several secrets of a share button, joined by "&": Twitter's token,
// token secret and Hostora auth code, Facebook's Hostora auth code and session secret. A missing
// value is an empty field. Any thread; the keyring calls block.
namespace KeyringFields {

// The item's values, exactly `count` of them; nothing when none is stored, when the keyring failed
// or when the item does not split into `count` fields (logged under `shareType`, never its
// contents), so that the caller reads it again later.
std::optional<QStringList> read(const QString &host, const QString &user, const QString &shareType,
                                qsizetype count);
// Writes `values` as the item; false when a value holds the separator, which would make an item
// that can never be read back, or when the keyring refused.
bool write(const QStringList &values, const QString &host, const QString &user,
           const QString &shareType);

}  // namespace KeyringFields
}  // namespace vesk
