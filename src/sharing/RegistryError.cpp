/*
 * Turns a registry error into one log line naming the refused key or class.
 */
#include "sharing/RegistryError.h"

namespace vesk {

QString RegistryError::describe() const {
  switch (kind) {
    case Kind::Duplicate: return QStringLiteral("\"%1\" is registered twice").arg(name);
    case Kind::Unknown: return QStringLiteral("nothing is registered as \"%1\"").arg(name);
    case Kind::Incomplete:
      return QStringLiteral("\"%1\" was registered without a name or a factory").arg(name);
    case Kind::Failed: return QStringLiteral("the factory of \"%1\" made nothing").arg(name);
  }
  // A kind outside the enum yields just the name.
  return name;
}

}  // namespace vesk
