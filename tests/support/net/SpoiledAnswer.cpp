/*
 * Turns an HttpResponse into one of four broken deliveries by changing only the fields that case
 * needs; every other field keeps its value.
 */
#include "support/net/SpoiledAnswer.h"

namespace vesk::test {

void spoil(HttpResponse &answer, SpoiledAnswer how, int pauseMs) {
  switch (how) {
    case SpoiledAnswer::Dropped:
      answer.action = HttpResponse::Action::Close;
      break;
    case SpoiledAnswer::Stalled:
      answer.delayMs = pauseMs;
      break;
    case SpoiledAnswer::Trickled:
      answer.trickleBytes = 1;
      answer.trickleIntervalMs = pauseMs;
      break;
    case SpoiledAnswer::Empty500:
      answer.status = 500;
      answer.reason = "Internal Server Error";
      answer.body.clear();
      break;
  }
}

}  // namespace vesk::test
