#pragma once

// What the road tests of the Hostora button share: the default account left by the first start,
// the default buttons' Hostora button, and the media sets the fake holds in a folder.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QClipboard>

#include <memory>
#include <vector>

#include "HostoraDestinationTestBed.h"
#include "core/DefaultsKeys.h"
#include "destinations/hostora/HostoraProfile.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileManager.h"

namespace vesk::test {

// The first start made alice the default account and kept her password in the keyring. Written
// before anything reads the default account, which is read once per run.
inline void makeAliceTheDefaultAccount(HostoraDestinationTestBed &t) {
  UserDefaults::standard().setString(kEmail, OvlUDMasterHRAccount);
  UserDefaults::standard().synchronize();
  t.savePassword(kEmail, kPassword);
}

struct HostoraButton {
  QString guid;
  std::shared_ptr<HostoraProfile> profile;
};

// The first of the installed buttons that shares to Hostora; empty when there is none.
inline HostoraButton defaultHostoraButton(ProfileManager &profiles) {
  for (const ButtonModel &button : ButtonConfigManager::sharedButtonConfigManager().buttons()) {
    if (auto profile = std::dynamic_pointer_cast<HostoraProfile>(profiles.profileForGUID(button.profileGuid())))
      return {button.profileGuid(), profile};
  }
  return {};
}

// The media sets in the account's folder `folder` at the fake.
inline std::vector<FakeHostoraService::MediaSet> setsInFolder(const FakeHostoraService &fake,
                                                              const QString &folder = QStringLiteral("Vesk")) {
  std::vector<FakeHostoraService::MediaSet> found;
  for (const auto &group : fake.groups()) {
    if (group.title != folder) continue;
    for (const auto &set : fake.mediaSets())
      if (group.mediaSetIds.contains(set.id)) found.push_back(set);
  }
  return found;
}

// Checks that the one media set in "Vesk" at the fake holds the bytes of `mediaPath` and that the
// clipboard holds its link, or the embed code with `embed` on. Gives the link (empty on failure).
inline QString expectSharedToVeskFolder(const FakeHostoraService &fake, const QString &mediaPath, bool embed) {
  const auto sets = setsInFolder(fake);
  EXPECT_EQ(sets.size(), 1u);
  if (sets.size() != 1) return {};
  EXPECT_EQ(fake.storedBytes(sets[0].defaultMediaId), fileBytes(mediaPath));
  const QString link = QStringLiteral("http://hostora.test/m/") + sets[0].guid;
  const QString clipboard = QGuiApplication::clipboard()->text();
  if (embed) {
    EXPECT_TRUE(clipboard.startsWith("<iframe src=\"http://www.hostora.test/embed/")) << qPrintable(clipboard);
  } else {
    EXPECT_EQ(clipboard, link);
  }
  return link;
}

}  // namespace vesk::test
