/*
 * Saves HOME and the four XDG folder variables, points them at subfolders of a fresh temporary
 * directory and creates those subfolders. The destructor puts each saved value back.
 */
#include "TempHome.h"

#include <QDir>

namespace vesk::test {

namespace {
const char *const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                  "XDG_CACHE_HOME"};
}

TempHome::TempHome() {
  for (const char *name : kVariables) {
    mSaved.append({name, qgetenv(name)});
  }
  const QString root = mDir.path();
  qputenv("HOME", root.toUtf8());
  qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
  qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
  qputenv("XDG_STATE_HOME", (root + "/state").toUtf8());
  qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
  for (const char *sub : {"config", "data", "state", "cache"}) {
    QDir(root).mkpath(sub);
  }
}

TempHome::~TempHome() {
  for (const auto &[name, value] : mSaved) {
    // qgetenv gives a null array for an unset variable, so such a variable is unset again rather
    // than set to an empty value.
    if (value.isNull()) {
      qunsetenv(name.constData());
    } else {
      qputenv(name.constData(), value);
    }
  }
}

}  // namespace vesk::test
