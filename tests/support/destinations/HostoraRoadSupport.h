#pragma once

// What the road tests of the Hostora button share: the default account left by the first start,
// the default buttons' Hostora button, and the media sets the fake holds in a folder.

#include <QString>
#include <memory>
#include <vector>

#include "FakeHostoraService.h"

namespace vesk {
class HostoraProfile;
class ProfileManager;
}  // namespace vesk

namespace vesk::test {

class HostoraDestinationTestBed;

// The first start made alice the default account and kept her password in the keyring. Written
// before anything reads the default account, which is read once per run.
void makeAliceTheDefaultAccount(HostoraDestinationTestBed &t);

struct HostoraButton {
  QString guid;
  std::shared_ptr<HostoraProfile> profile;
};

// The first of the installed buttons that shares to Hostora; empty when there is none.
HostoraButton defaultHostoraButton(ProfileManager &profiles);

// The media sets in the account's folder `folder` at the fake.
std::vector<FakeHostoraService::MediaSet> setsInFolder(
    const FakeHostoraService &fake, const QString &folder = QStringLiteral("Vesk"));

// Checks that the one media set in "Vesk" at the fake holds the bytes of `mediaPath` and that the
// clipboard holds its link, or the embed code with `embed` on. Gives the link (empty on failure).
QString expectSharedToVeskFolder(const FakeHostoraService &fake, const QString &mediaPath,
                                 bool embed);

}  // namespace vesk::test
