#pragma once

// A share button written beforehand into the built program's home, as the sharing set-up leaves
// it: the profile and its button after the installed ones, written by the program's own stores.

#include <QProcessEnvironment>
#include <QString>

#include "sharing/Profile.h"

namespace vesk::test {

// Registers `profile` and appends a button for it to the stored buttons of the program whose
// environment (HOME and the XDG folders) is `environment`. The GUID of the profile, empty on
// failure. The program must not be running.
QString addProgramButton(const QProcessEnvironment &environment, const Profile::Ptr &profile,
                         const QString &name);

}  // namespace vesk::test
