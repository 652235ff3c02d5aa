#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

#include "support/net/LoopbackListener.h"

namespace vesk::test {

// An HTTP proxy on a free loopback port that wants a Basic login, as an office proxy does: a
// request without the right Proxy-Authorization gets 407 with a Proxy-Authenticate challenge (the
// connection stays open); with it, CONNECT opens a tunnel to the named host (HTTPS goes through it
// untouched) and a plain request in absolute form is sent on to its host and the answer relayed.
// One thread per connection; stops and joins everything when destroyed.
class LoopbackHttpProxy {
 public:
  LoopbackHttpProxy(const QString &user, const QString &password);
  ~LoopbackHttpProxy();
  LoopbackHttpProxy(const LoopbackHttpProxy &) = delete;
  LoopbackHttpProxy &operator=(const LoopbackHttpProxy &) = delete;

  // "127.0.0.1:port"; "http://127.0.0.1:port" is what http_proxy and https_proxy name.
  QString hostAndPort() const;
  QByteArray environmentValue() const { return "http://" + hostAndPort().toLatin1(); }
  int challenges() const { return mChallenges; }  // 407s answered
  int tunnels() const { return mTunnels; }        // CONNECTs let through
  int forwarded() const { return mForwarded; }    // plain requests sent on

 private:
  void serve(int fd);

  QByteArray mExpectedAuthorization;
  std::atomic<bool> mStopping = false;
  std::atomic<int> mChallenges = 0;
  std::atomic<int> mTunnels = 0;
  std::atomic<int> mForwarded = 0;
  std::unique_ptr<LoopbackListener> mListener;  // last: stopped first
};

}  // namespace vesk::test
