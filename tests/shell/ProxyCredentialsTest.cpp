/*
 * Tests ProxyCredentialStore. It keeps the login entered for each proxy name and asks the
 * ProxyLoginPrompt only when that proxy has no stored login. The prompt runs on the main thread
 * even when a worker asks. ScriptedPrompt returns a set answer and records every proxy name it was
 * asked for.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <thread>

#include "platform/MainThread.h"
#include "shell/ProxyCredentials.h"

namespace vesk {
namespace {

struct ScriptedPrompt : ProxyLoginPrompt {
  std::optional<ProxyCredentials> answer;
  QStringList askedFor;
  bool ranOnMainThread = true;
  std::optional<ProxyCredentials> promptForProxyLogin(const QString &proxyName, bool) override {
    askedFor << proxyName;
    // ranOnMainThread stays false once any call has come from another thread.
    ranOnMainThread = ranOnMainThread && MainThread::isMainThread();
    return answer;
  }
};

TEST(ProxyCredentials, EnteredLoginIsKeptAndGivenOnlyToItsProxy) {
  ScriptedPrompt prompt;
  prompt.answer = ProxyCredentials{"ann", "s3cret"};
  ProxyCredentialStore store(prompt);

  const auto first = store.getCredentialsForProxy("proxy-a", false);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->username, "ann");
  // Asked again for the same proxy: no second prompt.
  EXPECT_EQ(store.getCredentialsForProxy("proxy-a", false)->password, "s3cret");
  EXPECT_EQ(prompt.askedFor, QStringList{"proxy-a"});

  // Another proxy never receives proxy-a's login: it asks for its own.
  prompt.answer.reset();
  // An empty answer is returned as none and is not stored for proxy-b.
  EXPECT_FALSE(store.getCredentialsForProxy("proxy-b", false).has_value());
  EXPECT_EQ(prompt.askedFor, (QStringList{"proxy-a", "proxy-b"}));
  EXPECT_FALSE(store.proxyCredentials("proxy-b").has_value());

  // Clearing removes only the named proxy's login.
  store.clearCredentialsForProxy("proxy-a");
  EXPECT_FALSE(store.proxyCredentials("proxy-a").has_value());
}

// The main thread keeps processing events, at most 10 ms at a time, until the worker finishes. The
// worker's request waits while the prompt runs on the main thread and then returns its answer.
TEST(ProxyCredentials, AWorkerWaitsForThePromptOnTheMainThread) {
  ScriptedPrompt prompt;
  prompt.answer = ProxyCredentials{"bob", "pw"};
  ProxyCredentialStore store(prompt);
  std::optional<ProxyCredentials> got;
  std::atomic<bool> done = false;
  std::jthread worker([&] {
    got = store.getCredentialsForProxy("proxy", true);
    done = true;
  });
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  worker.join();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->username, "bob");
  EXPECT_TRUE(prompt.ranOnMainThread);
}

}  // namespace
}  // namespace vesk
