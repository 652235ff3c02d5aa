#pragma once

// What the hosting destination's share handler tests share: the handler, a scripted sign-in
// window and the loopback fake of the service.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "destinations/hostora/HostoraProfile.h"
#include "destinations/hostora/HostoraShareHandler2.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk::test {

// Answers the sign-in window's question from a script and counts the questions.
struct ScriptedSignIn {
  HostoraShareHandler2::SignInPrompt prompt() {
    return [this](const QString &email, bool useKeychain) -> std::optional<QVariantMap> {
      ++asked;
      askedEmail = email;
      askedKeychain = useKeychain;
      return answer;
    };
  }
  std::optional<QVariantMap> answer;
  int asked = 0;
  QString askedEmail;
  bool askedKeychain = false;
};

class HostoraShareHandler2Test : public ::testing::Test {
 protected:
  using Kind = FakeFault::Kind;
  using Outcome = ShareOutcome;

  void SetUp() override {
    handler.setSignInPrompt(signIn.prompt());
    QGuiApplication::clipboard()->clear();
  }

  ShareOutcome share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
    return harness.share(handler, capture, profile);
  }
  ShareOutcome remove(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
    return harness.remove(handler, capture, profile);
  }

  // Alice's profile, signed in with a code the service accepts.
  std::shared_ptr<HostoraProfile> signedInProfile(const QString &folder = QStringLiteral("Vesk")) {
    auto profile = HostoraDestinationTestBed::profile(kEmail, folder);
    profile->setAuthCode(t.bed.fake.authCodeFor(kUserName));
    return profile;
  }

  int requestsOf(const char *method) const {
    return static_cast<int>(t.bed.fake.requestsFor(QString::fromLatin1(method)).size());
  }
  std::vector<FakeHostoraService::Group> groupsTitled(const QString &title) const {
    std::vector<FakeHostoraService::Group> found;
    for (const auto &group : t.bed.fake.groups())
      if (group.title == title) found.push_back(group);
    return found;
  }

  HostoraDestinationTestBed t;
  ScriptedSignIn signIn;
  HostoraShareHandler2 handler;
  ShareHandlerHarness harness;
};

}  // namespace vesk::test
