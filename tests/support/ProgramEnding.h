#pragma once

#include "support/ModalDialogs.h"

namespace vesk::test {

// The program's ending (MainThread::beginEnding()) lasts for the rest of the process, so a test of
// it runs in a child of its own:
//
//   if (test::endingTestRanInChild()) return;
//   const test::EndingBegun ending;
//   ... ending.closed() names the modal windows that showed all the same ...

// In the test's own process: runs the current test again in a child, checks that it passed there
// and returns true. In that child: false.
bool endingTestRanInChild();

// Begins the program's ending; while it lives, every modal window shown is closed as its Cancel
// would close it, and named (ModalWindowsClosed), so a window nobody answers fails the test
// instead of holding it.
class EndingBegun : public ModalWindowsClosed {
 public:
  EndingBegun();
};

}  // namespace vesk::test
