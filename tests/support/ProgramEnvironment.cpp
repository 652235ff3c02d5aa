/*
 * Builds a child program's environment from this process's own. It replaces HOME and the four XDG
 * folder variables with paths under the temporary directory, and forces the xcb platform with
 * accessibility on.
 */
#include "ProgramEnvironment.h"

namespace vesk::test {

QProcessEnvironment programEnvironment(const QTemporaryDir &home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("XDG_DATA_HOME", home.filePath("data"));
  env.insert("XDG_STATE_HOME", home.filePath("state"));
  env.insert("XDG_CACHE_HOME", home.filePath("cache"));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  return env;
}

}  // namespace vesk::test
