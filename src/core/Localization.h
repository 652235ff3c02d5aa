#pragma once

#include <QString>

namespace vesk {

// A user-visible text from the named string table ("Common", "Vesk", "Notifications", ...). The
// tables hold translations keyed by the development-language text; a text without a translation
// is shown as it stands.
QString localizedString(const char *text, const char *table);

}  // namespace vesk
