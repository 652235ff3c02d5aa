#pragma once

#include <QString>

namespace vesk::ShareAlert {

// A modal warning alert with one "OK" button (its window named "ShareHandlerAlert"), shown on the
// GUI thread while the caller waits; none once the program's ending has begun, as nobody is left
// to read it. Any thread.
void show(const QString &messageText, const QString &informativeText);

}  // namespace vesk::ShareAlert
