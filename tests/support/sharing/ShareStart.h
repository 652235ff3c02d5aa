#pragma once

#include <gtest/gtest.h>

#include <stop_token>

#include "core/CaptureInfo.h"
#include "sharing/Profile.h"
#include "sharing/ShareHandlerBase.h"

namespace vesk::test {

// A share started as the share manager starts one: the handler prepared first (the manager does
// it under its lock), then the share run on the calling thread, which stands for the share thread
// and its stop token. A handler already sharing fails the test, as the manager never starts a
// second share of one.
inline void startShare(ShareHandlerBase &handler, const CaptureInfo::Ptr &capture,
                       const Profile::Ptr &profile, std::stop_token stop = {}) {
  ASSERT_TRUE(handler.prepareShare()) << "the handler is already sharing";
  handler.runShare(capture, profile, std::move(stop));
}

}  // namespace vesk::test
