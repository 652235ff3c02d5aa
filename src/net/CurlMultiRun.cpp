/*
 * Runs one easy handle on a multi handle by alternating perform with a bounded poll until nothing
 * is running, then reads that handle's done message for its result and detaches it so the multi
 * can serve the next run.
 */
#include "net/CurlMultiRun.h"

#include "net/CurlLibrary.h"

namespace vesk {

CURLcode runOnMulti(CURLM *multi, CURL *handle, std::chrono::milliseconds slice,
                    const std::stop_token &stop) {
  if (libcurl().curl_multi_add_handle(multi, handle) != CURLM_OK) return CURLE_FAILED_INIT;
  const std::stop_callback wake(stop, [multi] { libcurl().curl_multi_wakeup(multi); });
  CURLcode code = CURLE_OK;
  int running = 1;
  while (running > 0) {
    if (libcurl().curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (running > 0 && libcurl().curl_multi_poll(multi, nullptr, 0, int(slice.count()),
                                                  nullptr) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
  }
  int queued = 0;
  // Drains every queued message; only this handle's done message replaces the code, so a failed
  // loop stays CURLE_FAILED_INIT when there is none.
  while (const CURLMsg *message = libcurl().curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
      code = message->data.result;
    }
  }
  libcurl().curl_multi_remove_handle(multi, handle);
  return code;
}

}  // namespace vesk
