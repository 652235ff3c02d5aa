/*
 * Writes a share profile and a button for it into another program's stored preferences, using that
 * program's own loader, profile store and button store. This process's HOME and XDG variables are
 * pointed at the given environment while those stores run, and are restored before returning. The
 * result is the registered GUID, or empty if the destinations fail to register, the profile gets
 * no GUID, or the buttons cannot be persisted.
 */
#include "ProgramButton.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include "destinations/BuiltinDestinations.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"

namespace vesk::test {

QString addProgramButton(const QProcessEnvironment &environment, const Profile::Ptr &profile,
                         const QString &name) {
  // The stores find their files through these; the test's own are put back afterwards.
  QList<QPair<QByteArray, QByteArray>> saved;
  for (const char *variable :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
    saved.append({variable, qgetenv(variable)});
    // A variable absent from `environment` is set to an empty value here, not unset.
    qputenv(variable, environment.value(variable).toUtf8());
  }
  QString guid;
  {
    ProfileLoader loader;
    ShareHandlerRegistry handlers;
    if (registerBuiltinDestinations(loader, handlers)) {
      ProfileManager profiles(loader);
      profiles.readPreferences();
      guid = profiles.registerShareProfile(profile);
      if (!guid.isEmpty()) {
        ButtonConfigManager buttons;
        buttons.readPreferences(profiles);
        ButtonModel button(guid);
        button.setName(name);
        button.setIconPath(profile->defaultButtonIconPath());
        // The new button goes after the buttons already read from disk.
        buttons.setButtons(buttons.buttons() << button);
        // A failed write turns the result empty even though the profile was already given a GUID.
        if (!buttons.persistPreferences()) guid.clear();
      }
    }
  }
  for (const auto &[variable, value] : saved) qputenv(variable, value);
  return guid;
}

}  // namespace vesk::test
