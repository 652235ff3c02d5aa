#pragma once

#include <curl/curl.h>

#include <chrono>
#include <stop_token>

namespace vesk {

// Runs `handle` on `multi` to the end of its transfer and returns libcurl's code for it; `multi`
// keeps the open connections for the next run. No wait for the sockets lasts longer than `slice`:
// libcurl then takes its next step even where it set neither a socket nor a timer to wake it, and
// the progress callback, which answers a cancel and watches the bounds, runs at least that often.
// A stop request wakes the wait at once. On the calling thread.
CURLcode runOnMulti(CURLM *multi, CURL *handle, std::chrono::milliseconds slice,
                    const std::stop_token &stop = {});

}  // namespace vesk
