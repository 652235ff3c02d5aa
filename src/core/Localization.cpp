#include "core/Localization.h"

#include <QCoreApplication>

namespace vesk {

QString localizedString(const char *text, const char *table) {
  // Tables are Qt translation contexts named after the program's string tables.
  return QCoreApplication::translate(table, text);
}

}  // namespace vesk
