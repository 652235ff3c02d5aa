#pragma once

#include "support/net/LoopbackHttpServer.h"

namespace vesk::test {

// How a fake service loses the answer to a request it has carried out: the road of a reply lost
// after the body, which a client must find out about instead of sending again or giving up.
enum class SpoiledAnswer {
  Dropped,   // the connection goes without an answer
  Stalled,   // the answer comes only after a long pause
  Trickled,  // the answer comes a byte at a time
  Empty500,  // HTTP 500 without a body
};

// Makes the service's `answer` reach the client as `how` says; `pauseMs` is the stall's length or
// the pause between trickled bytes.
void spoil(HttpResponse &answer, SpoiledAnswer how, int pauseMs);

}  // namespace vesk::test
