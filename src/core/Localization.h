#pragma once

#include <QString>

namespace vesk {

// A user-visible text from the named string table ("Common", "Vesk", "Notifications", ...). The
// tables hold translations keyed by the development-language text; a text without a translation
// is shown as it stands.
QString localizedString(const char *text, const char *table);

// Texts of the program's own table and of the destinations' shared one.
inline QString veskText(const char *text) { return localizedString(text, "Vesk"); }
inline QString localizableText(const char *text) { return localizedString(text, "Localizable"); }

}  // namespace vesk
