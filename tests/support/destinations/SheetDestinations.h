#pragma once

// The destinations whose compose sheet puts the capture on Hostora (Twitter, Facebook), behind one
// face, so that a road they share is one table of cases run over both: each brings its test bed
// (the hosting fake and its service's fake), a signed-in profile, its handler, the texts the sheet
// writes and its service's refusal of the post.

#include <gtest/gtest.h>

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/UserDefaults.h"
#include "sharing/Profile.h"
#include "sharing/ShareError.h"
#include "sharing/SharePreflightProtocol.h"
#include "support/TempHome.h"

namespace vesk {
class ShareHandlerBase;
}

namespace vesk::test {

class HostoraDestinationTestBed;

class SheetDestination {
 public:
  virtual ~SheetDestination() = default;

  virtual const char *name() const = 0;
  // The sheet's screenshots are named from this ("tweet-sheet").
  virtual QString sheetName() const = 0;
  virtual HostoraDestinationTestBed &hosting() = 0;
  // A signed-in profile whose keyring item holds alice's Hostora code; without the item, a profile
  // of the same account that the keyring knows nothing of.
  virtual Profile::Ptr profile(bool withItem = true) = 0;
  virtual ShareHandlerBase &handler() = 0;
  // What the sheet writes beside the upload's keys (the tweet, the post's texts).
  virtual QVariantMap writtenBySheet() const = 0;
  // From now on the service refuses every post, with the words `refusal()` gives.
  virtual void refusePosts() = 0;
  virtual ShareError refusal() const = 0;
  // The posts asked of the service, taken or refused.
  virtual int postsAsked() const = 0;
  // The sheet's button that hands the share on ("Tweet", "Share").
  virtual QString confirmButton() const = 0;
  // The error the sheet shows, empty for none.
  virtual QString shownError(SharePreflightProtocol &sheet) const = 0;
};

// Makes each of the destinations, with a test bed of its own, one at a time.
std::vector<std::function<std::unique_ptr<SheetDestination>()>> sheetDestinations();

// Runs `test` for each destination and each of `cases` (which have a `name`), each time with a
// destination made afresh and the run traced by both names. The user defaults are made once, in a
// home that outlives every run's test bed.
template <typename Cases, typename Test>
void forEachSheetDestination(const Cases &cases, Test &&test) {
  const TempHome home;
  (void)UserDefaults::standard();
  for (const auto &makeDestination : sheetDestinations()) {
    for (const auto &row : cases) {
      const std::unique_ptr<SheetDestination> destination = makeDestination();
      SCOPED_TRACE(std::string(destination->name()) + ": " + row.name);
      test(*destination, row);
    }
  }
}

}  // namespace vesk::test
