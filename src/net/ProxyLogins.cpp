/*
 * Keeps a per-thread stack of UnaskedProxyLogins through gUnasked. Each constructor pushes itself
 * and each destructor restores the one it covered, so instances must end in reverse order on their
 * thread.
 */
#include "net/ProxyLogins.h"

namespace vesk {

namespace {

thread_local UnaskedProxyLogins *gUnasked = nullptr;

}  // namespace

UnaskedProxyLogins::UnaskedProxyLogins() : mOuter(gUnasked) { gUnasked = this; }

UnaskedProxyLogins::~UnaskedProxyLogins() { gUnasked = mOuter; }

UnaskedProxyLogins *UnaskedProxyLogins::current() { return gUnasked; }

void UnaskedProxyLogins::wanted(const QString &proxyHost) {
  if (!mWanting.contains(proxyHost)) mWanting.append(proxyHost);
}

}  // namespace vesk
