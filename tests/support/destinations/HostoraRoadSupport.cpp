/*
 * Helpers for the Hostora button's road tests. They seed the default account in the user defaults
 * and the keyring, find the installed button whose profile is a HostoraProfile, and check what the
 * fake holds after a share along with the clipboard's text.
 */
#include "HostoraRoadSupport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "HostoraDestinationTestBed.h"
#include "core/DefaultsKeys.h"
#include "destinations/hostora/HostoraProfile.h"
#include "platform/UserDefaults.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileManager.h"

namespace vesk::test {

void makeAliceTheDefaultAccount(HostoraDestinationTestBed &t) {
  UserDefaults::standard().setString(kEmail, OvlUDMasterHRAccount);
  UserDefaults::standard().synchronize();
  t.savePassword(kEmail, kPassword);
}

// Walks the buttons in their configured order and returns the first whose profile GUID resolves to
// a HostoraProfile. With none, the result has an empty guid and a null profile.
HostoraButton defaultHostoraButton(ProfileManager &profiles) {
  for (const ButtonModel &button : ButtonConfigManager::sharedButtonConfigManager().buttons()) {
    if (auto profile = std::dynamic_pointer_cast<HostoraProfile>(
            profiles.profileForGUID(button.profileGuid())))
      return {button.profileGuid(), profile};
  }
  return {};
}

std::vector<FakeHostoraService::MediaSet> setsInFolder(const FakeHostoraService &fake,
                                                       const QString &folder) {
  std::vector<FakeHostoraService::MediaSet> found;
  // A set counts when a group titled folder lists its id. If two groups share that title, a set
  // listed in both is pushed twice.
  for (const auto &group : fake.groups()) {
    if (group.title != folder) continue;
    for (const auto &set : fake.mediaSets())
      if (group.mediaSetIds.contains(set.id)) found.push_back(set);
  }
  return found;
}

QString expectSharedToVeskFolder(const FakeHostoraService &fake, const QString &mediaPath,
                                 bool embed) {
  const auto sets = setsInFolder(fake);
  EXPECT_EQ(sets.size(), 1u);
  // Returns here, so sets[0] is never read from an empty or ambiguous result; the caller then gets
  // an empty link.
  if (sets.size() != 1) return {};
  EXPECT_EQ(fake.storedBytes(sets[0].defaultMediaId), fileBytes(mediaPath));
  // Built from the set's guid, not its id. The clipboard must equal it exactly unless embed is on,
  // when only the iframe prefix is checked.
  const QString link = QStringLiteral("http://hostora.test/m/") + sets[0].guid;
  const QString clipboard = QGuiApplication::clipboard()->text();
  if (embed) {
    EXPECT_TRUE(clipboard.startsWith("<iframe src=\"http://www.hostora.test/embed/"))
        << qPrintable(clipboard);
  } else {
    EXPECT_EQ(clipboard, link);
  }
  return link;
}

}  // namespace vesk::test
