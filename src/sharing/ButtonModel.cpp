#include "sharing/ButtonModel.h"

#include "platform/KeyedArchive.h"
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
  return !a.isNull() && !b.isNull() && a == b;
}

QVariant textOrNil(const QString &text) { return text.isNull() ? QVariant() : QVariant(text); }

QString textOrNull(const QVariant &value) {
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

}  // namespace

ButtonModel ButtonModel::buttonModelWithProfile(const Profile &profile, const QString &profileGuid) {
  ButtonModel button(profileGuid);
  button.setName(profile.profileName());
  button.setIconPath(profile.defaultButtonIconPath());
  return button;
}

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
  ButtonModel button(textOrNull(object->fields.value(kProfileGuid)));
  button.mName = textOrNull(object->fields.value(kName));
  button.mIconPath = textOrNull(object->fields.value(kIconPath));
  const QVariant legacy = object->fields.value(kProfileId);
  bool isNumber = false;
  const qint64 legacyId = legacy.toLongLong(&isNumber);
  if (legacy.isValid() && legacy.typeId() != QMetaType::QString && isNumber)
    button.mLegacyProfileId = legacyId;
  return button;
}

}  // namespace vesk
