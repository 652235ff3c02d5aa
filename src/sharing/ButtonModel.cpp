/*
 * Converts a share button to and from its keyed-archive object, and gives two equality rules: a
 * strict one in which absent values never match, and a looser one used to find a chosen button in
 * a list. Encoding writes only name, icon path and GUID; decoding also reads the legacy profile
 * number, so copy() and a re-encoded button lose it.
 */
#include "sharing/ButtonModel.h"

#include "platform/KeyedArchive.h"
#include "platform/PropertyList.h"
#include "sharing/NSStringComparison.h"
#include "sharing/Profile.h"

namespace vesk {

namespace {

const QString kClassName = QStringLiteral("ButtonModel");
const QString kName = QStringLiteral("name");
const QString kIconPath = QStringLiteral("iconPath");
const QString kProfileGuid = QStringLiteral("profileGuid");
const QString kProfileId = QStringLiteral("profileId");

bool presentAndEqual(const QString &a, const QString &b) {
  // Two empty but present texts are equal here; only null texts fail.
  return !a.isNull() && !b.isNull() && a == b;
}

// A null text is archived as nil, and textFrom turns nil back into a null text, so null and empty
// survive the round trip as distinct values.
QVariant textOrNil(const QString &text) { return text.isNull() ? QVariant() : QVariant(text); }

// An archived text: absent (nil) is a null text; anything but a string is unusable.
std::optional<QString> textFrom(const QVariant &value) {
  if (!value.isValid()) return QString();
  // Any valid value that is not a string rejects the whole button rather than just that field.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

}  // namespace

QString ButtonModel::description() const { return QStringLiteral("%1:%2").arg(mName, mProfileGuid); }

bool ButtonModel::isEqualToButtonModel(const ButtonModel &other) const {
  return presentAndEqual(mName, other.mName) && presentAndEqual(mProfileGuid, other.mProfileGuid) &&
         presentAndEqual(mIconPath, other.mIconPath);
}

bool ButtonModel::matches(const ButtonModel &other) const {
  using NSStringComparison::stringIsEqualToString;
  return stringIsEqualToString(mName, other.mName) &&
         stringIsEqualToString(mProfileGuid, other.mProfileGuid) &&
         stringIsEqualToString(mIconPath, other.mIconPath);
}

ButtonModel ButtonModel::copy() const {
  ButtonModel copied(mProfileGuid);
  copied.mName = mName;
  copied.mIconPath = mIconPath;
  return copied;
}

QVariant ButtonModel::encode() const {
  return QVariant::fromValue(ArchivedObject{kClassName,
                                            {kClassName, QStringLiteral("NSObject")},
                                            {{kName, textOrNil(mName)},
                                             {kIconPath, textOrNil(mIconPath)},
                                             {kProfileGuid, textOrNil(mProfileGuid)}}});
}

std::optional<ButtonModel> ButtonModel::decode(const QVariant &archived) {
  const std::optional<ArchivedObject> object = KeyedArchive::asObject(archived);
  if (!object || object->className != kClassName) return std::nullopt;
  const std::optional<QString> guid = textFrom(object->fields.value(kProfileGuid));
  const std::optional<QString> name = textFrom(object->fields.value(kName));
  const std::optional<QString> iconPath = textFrom(object->fields.value(kIconPath));
  if (!guid || !name || !iconPath) return std::nullopt;
  ButtonModel button(*guid);
  button.mName = *name;
  button.mIconPath = *iconPath;
  const QVariant legacy = object->fields.value(kProfileId);
  if (legacy.isValid()) {
    bool isInteger = false;
    const qint64 legacyId = legacy.toLongLong(&isInteger);
    // A profileId that is present but not an integer number rejects the button, like a wrongly
    // typed text field.
    if (!PropertyList::isNumber(legacy) || !isInteger) return std::nullopt;
    button.mLegacyProfileId = legacyId;
  }
  // A button with nothing at all would show as a blank button that shares nowhere.
  if (guid->isNull() && name->isNull() && iconPath->isNull() && !button.mLegacyProfileId)
    return std::nullopt;
  return button;
}

}  // namespace vesk
