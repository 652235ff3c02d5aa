#pragma once

#include <QString>

namespace vesk {

// Why a registry of destination classes (profile classes, share-handler classes) refused a
// registration or a lookup.
struct RegistryError {
  enum class Kind {
    Duplicate,   // a second registration of a name
    Unknown,     // a lookup of a name nobody registered
    Incomplete,  // a registration without a name or a factory
    Failed,      // a registered factory made nothing
  };

  Kind kind = Kind::Unknown;
  QString name;   // the serialization key or class name concerned

  // One line for the log: what was refused and for which name.
  QString describe() const;
};

}  // namespace vesk
