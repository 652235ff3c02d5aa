// The chunked upload and the download against the fake: chunk growth and shrink, resynchronising
// after failures, stop codes, progress, and that a failed upload leaves nothing behind.

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "FakeHttpProxy.h"
#include "hosting/HostoraChunkedUpload.h"
#include "hosting/HostoraProxy.h"
#include "support/TableRows.h"
#include "support/hosting/HostoraTestBed.h"

namespace vesk {
namespace {

using test::FakeFault;
using Kind = test::FakeFault::Kind;

// 1 << 20 is 1048576 bytes, so a one-megabyte file leaves 148576 bytes after nine chunks of
// 100000.
constexpr qint64 kOneMB = 1 << 20;
// How a call ends that the service answered in a whole reply (a GET counts as delivered then).
const TransferEnd kAnswered{HttpExchange::Outcome::Completed, 200, true};

class HostoraUploadTest : public ::testing::Test {
 protected:
  // Every upload in these tests uses the same title, an 800 by 600 size, range 0 to 100 and a
  // time-out of 2. Only the file, the observer and the folder vary.
  HostoraUploadResult upload(HostoraProxy &proxy, const QString &path,
                             test::RecordingObserver *observer = nullptr,
                             const QString &group = {}) {
    return proxy.uploadFile(path, "Capture", QSizeF(800, 600), group, observer, 42, {0, 100},
                            RESTCallOptions::withTimeOut(2));
  }
  // Copies the fake's media into mMedia, so the returned reference stays valid after the call. The
  // method also checks that exactly one medium exists.
  const test::FakeHostoraService::Media &onlyMedium() {
    mMedia = bed.fake.media();
    EXPECT_EQ(mMedia.size(), 1u);
    return mMedia.front();
  }

  test::HostoraTestBed bed;
  QTemporaryDir dir;
  std::vector<test::FakeHostoraService::Media> mMedia;
};

TEST_F(HostoraUploadTest, OneMegabyteGrowsAfterNineCleanChunksAndArrivesWhole) {
  const QString path = test::writePatternFile(dir, "one.png", kOneMB);
  const QString group = bed.fake.addGroup(test::kUserName, "Vesk");
  auto proxy = bed.signedInProxy();
  test::RecordingObserver observer;
  const HostoraUploadResult set = upload(*proxy, path, &observer, group);
  ASSERT_TRUE(set) << (set.error() ? set.error()->code : 0);

  // Nine clean chunks of 100000 double the chunk to 200000. Only 148576 bytes remain at that
  // point, so the tenth append is that short one.
  EXPECT_EQ(test::appendSizes(bed.fake),
            (std::vector<qint64>{100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000,
                                 100000, 148576}));
  const auto &medium = onlyMedium();
  EXPECT_EQ(medium.fileName, "one.png");
  EXPECT_EQ(medium.width, 800);
  EXPECT_EQ(bed.fake.storedBytes(medium.id), test::fileBytes(path));
  const auto sets = bed.fake.mediaSets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].defaultMediaId, medium.id);
  EXPECT_EQ(bed.fake.groups().back().mediaSetIds, QStringList{*set});

  // 5 and 10 around the beginning, 15 + 80 * sent / total per chunk, 100 at the end.
  const std::vector<float> percents = observer.percents();
  // There are thirteen reports: 5, 10, one for each of the ten chunks, and 100. After the last
  // chunk the formula gives 15 + 80 × 1 = 95.
  ASSERT_EQ(percents.size(), 13u);
  EXPECT_FLOAT_EQ(percents[0], 5);
  EXPECT_FLOAT_EQ(percents[1], 10);
  EXPECT_NEAR(percents[2], 15 + 80 * 100000.0 / kOneMB, 1e-3);
  EXPECT_FLOAT_EQ(percents[11], 95);
  EXPECT_FLOAT_EQ(percents[12], 100);
  EXPECT_EQ(observer.reports.back().bytes, kOneMB);
  EXPECT_EQ(observer.reports.back().total, kOneMB);
  bed.expectEveryRequestSignedAndClean();
}

TEST_F(HostoraUploadTest, HundredMegabytesStreamInChunksUpToTheBound) {
  const qint64 size = 100 * kOneMB;
  const QString path = test::writePatternFile(dir, "big.mov", size);
  auto proxy = bed.signedInProxy();
  const HostoraUploadResult set = upload(*proxy, path);
  ASSERT_TRUE(set);
  const std::vector<qint64> sizes = test::appendSizes(bed.fake);
  qint64 expectedChunk = 100000;
  qint64 sent = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    ASSERT_EQ(sizes[i], std::min(expectedChunk, size - sent)) << "chunk " << i;
    sent += sizes[i];
    // Mirrors the growth rule: the chunk doubles after each run of nine chunks and stops at
    // 4000000. Chunks 1 to 9 are 100000, chunks 10 to 18 are 200000, and so on, with the last
    // chunk holding whatever remains.
    if ((i + 1) % 9 == 0) expectedChunk = std::min<qint64>(expectedChunk * 2, 4000000);
  }
  EXPECT_EQ(sent, size);
  EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()), 4000000);
  const auto &medium = onlyMedium();
  QCryptographicHash sent256(QCryptographicHash::Sha256);
  QFile original(path);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  // The whole 100 MiB are compared by SHA-256 instead of byte for byte, which avoids holding a
  // second copy of the file in memory.
  sent256.addData(&original);
  EXPECT_EQ(QCryptographicHash::hash(bed.fake.storedBytes(medium.id), QCryptographicHash::Sha256),
            sent256.result());
}

TEST_F(HostoraUploadTest, FailedAppendsHalveTheChunkAndCleanOnesGrowItAgain) {
  const QString path = test::writePatternFile(dir, "f.bin", 2 * kOneMB);
  // Appends 3 and 4 are refused with code 77, and every other append goes through.
  bed.fake.injectFault({"Hostora.Upload.AppendData", Kind::ErrorCode, 3, 2, 77, "Busy"});
  auto proxy = bed.signedInProxy();
  ASSERT_TRUE(upload(*proxy, path));
  const std::vector<qint64> sizes = test::appendSizes(bed.fake);
  // Two clean chunks, two refused (100000 then 50000 asked), then 25000 nine times, then 50000.
  ASSERT_GE(sizes.size(), 14u);
  // The third append of 100000 is refused, the 50000 retry is refused, and 25000 then succeeds
  // nine times in a row before the chunk doubles back to 50000.
  EXPECT_EQ(std::vector<qint64>(sizes.begin(), sizes.begin() + 14),
            (std::vector<qint64>{100000, 100000, 100000, 50000, 25000, 25000, 25000, 25000, 25000,
                                 25000, 25000, 25000, 25000, 50000}));
  // Each failure asked the service how far it got.
  EXPECT_EQ(bed.fake.requestsFor("Hostora.Upload.GetInfo").size(), 2u);
  EXPECT_EQ(bed.fake.storedBytes(onlyMedium().id), test::fileBytes(path));
}

TEST_F(HostoraUploadTest, AStoredButFailedAppendResumesFromWhatTheServiceHolds) {
  const QString path = test::writePatternFile(dir, "r.bin", kOneMB);
  // The second append stores its chunk but reports failure, so the upload must learn the real
  // position from the service instead of resending the chunk.
  bed.fake.injectFault({"Hostora.Upload.AppendData", Kind::StoreThenFail, 2});
  auto proxy = bed.signedInProxy();
  ASSERT_TRUE(upload(*proxy, path));
  std::vector<qint64> offsets;
  for (const auto &request : bed.fake.requestsFor("Hostora.Upload.AppendData")) {
    offsets.push_back(request.value("offset").toLongLong());
  }
  // The second chunk reached the service: the third starts after it, at half the size.
  ASSERT_GE(offsets.size(), 3u);
  EXPECT_EQ(offsets[2], 200000);
  EXPECT_EQ(test::appendSizes(bed.fake)[2], 50000);
  EXPECT_EQ(bed.fake.storedBytes(onlyMedium().id), test::fileBytes(path));
}

TEST_F(HostoraUploadTest, ADroppedConnectionAfterTheChunkIsNotSentAgainBlindly) {
  const QString path = test::writePatternFile(dir, "d.bin", 500000);
  bed.fake.injectFault({"Hostora.Upload.AppendData", Kind::StoreThenClose, 2});
  // The options are passed unchanged. The checks below only count the offsets that were sent.
  auto proxy = bed.signedInProxy(HostoraProxyOptions::withCalls(2, 4));
  ASSERT_TRUE(upload(*proxy, path));
  // The dropped append was not repeated at the same offset: the upload asked and moved on.
  std::vector<qint64> offsets;
  for (const auto &request : bed.fake.requestsFor("Hostora.Upload.AppendData")) {
    offsets.push_back(request.value("offset").toLongLong());
  }
  // Offset 100000 is where the second chunk began. Appearing once means it was not sent again
  // after the close, because the service had already stored it.
  EXPECT_EQ(std::count(offsets.begin(), offsets.end(), 100000), 1);
  EXPECT_EQ(bed.fake.storedBytes(onlyMedium().id), test::fileBytes(path));
}

TEST_F(HostoraUploadTest, AFailedByteCountStartsOverFromTheFirstByte) {
  const QString path = test::writePatternFile(dir, "s.bin", 300000);
  // The second append fails and so does the GetInfo that follows. Without a byte count, the upload
  // falls back to offset 0.
  bed.fake.injectFault({"Hostora.Upload.AppendData", Kind::ErrorCode, 2});
  bed.fake.injectFault({"Hostora.Upload.GetInfo", Kind::ErrorCode, 1});
  auto proxy = bed.signedInProxy();
  const HostoraUploadResult set = upload(*proxy, path);
  // Starting over sends offset 0 again, which the service refuses after 100000 bytes are in: the
  // next resync finds the right place.
  ASSERT_TRUE(set);
  const auto appends = bed.fake.requestsFor("Hostora.Upload.AppendData");
  ASSERT_GE(appends.size(), 3u);
  EXPECT_EQ(appends[2].value("offset"), "0");
  EXPECT_EQ(bed.fake.storedBytes(onlyMedium().id), test::fileBytes(path));
}

TEST_F(HostoraUploadTest, ALastChunkThatFailedAfterStoringIsNotComplete) {
  // 150000 bytes make two appends of 100000 and 50000. The fault hits the last one after its bytes
  // are stored.
  const QString path = test::writePatternFile(dir, "l.bin", 150000);
  bed.fake.injectFault({"Hostora.Upload.AppendData", Kind::StoreThenFail, 2});
  auto proxy = bed.signedInProxy();
  const HostoraUploadResult set = upload(*proxy, path);
  ASSERT_FALSE(set);
  // Every byte is in, but nobody stopped the upload: it ends with the service's error.
  ASSERT_TRUE(set.error());
  EXPECT_EQ(set.error()->code, 99);
  EXPECT_TRUE(bed.fake.mediaSets().empty());
  // Neither a media set nor an unfinished upload is left in the fake after the failure.
  EXPECT_EQ(bed.fake.unfinishedUploads(), 0);
}

TEST_F(HostoraUploadTest, ARefusedDefaultMediumFailsTheUploadAndDeletesTheSet) {
  const QString path = test::writePatternFile(dir, "d.bin", 150000);
  // Runs once with an error code and once with a failure that carries no code. Only the first one
  // has a code the test can compare.
  test::forEachRow({Kind::ErrorCode, Kind::FailWithoutErr}, [&](const Kind kind) {
    bed.fake.injectFault({"Hostora.MediaSet.SetDefaultMedia", kind, 1, 1, 55});
    auto proxy = bed.signedInProxy();
    const HostoraUploadResult set = upload(*proxy, path);
    ASSERT_FALSE(set);
    ASSERT_TRUE(set.error());
    if (kind == Kind::ErrorCode) {
      EXPECT_EQ(set.error()->code, 55);
    }
    EXPECT_TRUE(bed.fake.mediaSets().empty());
    EXPECT_EQ(bed.fake.unfinishedUploads(), 0);
    // The same bed is used for both rows, so the fault has to be removed before the next row
    // injects its own.
    bed.fake.clearFaults();
  });
}

struct StopCase {
  const char *name;
  int code;
  friend void PrintTo(const StopCase &c, std::ostream *out) { *out << c.name; }
};

class HostoraUploadStopTest : public HostoraUploadTest,
                              public ::testing::WithParamInterface<StopCase> {};

TEST_P(HostoraUploadStopTest, StopCodesEndTheUploadAtTheFirstFailureAndCleanUp) {
  const QString path = test::writePatternFile(dir, "x.bin", kOneMB);
  // The third append fails once with the row's code. Each of these codes is expected to end the
  // upload at once, without a resync.
  bed.fake.injectFault({"Hostora.Upload.AppendData", Kind::ErrorCode, 3, 1, GetParam().code, "Stop"});
  auto proxy = bed.signedInProxy();
  test::RecordingObserver observer;
  const HostoraUploadResult set = upload(*proxy, path, &observer);
  ASSERT_FALSE(set);
  ASSERT_TRUE(set.error());
  // The message is expected empty even though the fake sent Stop, and the call counts as answered.
  EXPECT_EQ(*set.error(), (RESTError{GetParam().code, {}, kAnswered}));
  EXPECT_EQ(test::appendSizes(bed.fake).size(), 3u);
  EXPECT_TRUE(bed.fake.requestsFor("Hostora.Upload.GetInfo").empty());
  EXPECT_TRUE(bed.fake.mediaSets().empty());
  EXPECT_EQ(bed.fake.unfinishedUploads(), 0);
  // The observer still gets a final 100 after the stop.
  EXPECT_FLOAT_EQ(observer.percents().back(), 100);
}

INSTANTIATE_TEST_SUITE_P(Codes, HostoraUploadStopTest,
                         ::testing::Values(StopCase{"Code23", 23}, StopCase{"Code24", 24},
                                           StopCase{"StorageFull", 26},
                                           StopCase{"AccountExpired", 28}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HostoraUploadTest, TheServicesOwnStorageLimitAndExpiryStopIt) {
  const QString path = test::writePatternFile(dir, "q.bin", kOneMB);
  // A limit of 250000 bytes falls inside the third 100000-byte chunk of the 1 MiB file.
  bed.fake.setStorageLimit(test::kUserName, 250000);
  auto proxy = bed.signedInProxy();
  const HostoraUploadResult full = upload(*proxy, path);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error()->code, 26);
  EXPECT_EQ(bed.fake.unfinishedUploads(), 0);

  bed.fake.setStorageLimit(test::kUserName, -1);
  bed.fake.setUserExpired(test::kUserName, true);
  const HostoraUploadResult expired = upload(*proxy, path);
  ASSERT_FALSE(expired);
  EXPECT_EQ(expired.error()->code, 28);  // refused when the media set was to be made
  // Only the first upload reached BeginUpload. The expired account was refused earlier, when the
  // media set was to be made.
  EXPECT_TRUE(bed.fake.requestsFor("Hostora.Upload.BeginUpload").size() == 1u);
}

TEST_F(HostoraUploadTest, SixFailuresInARowEndWithTheLastError) {
  const QString path = test::writePatternFile(dir, "six.bin", kOneMB);
  // Every append from the first one on fails with code 77.
  bed.fake.injectFault({"Hostora.Upload.AppendData", Kind::ErrorCode, 1, 100, 77, "Busy"});
  auto proxy = bed.signedInProxy();
  const HostoraUploadResult set = upload(*proxy, path);
  ASSERT_FALSE(set);
  EXPECT_EQ(*set.error(), (RESTError{77, "Busy", kAnswered}));
  // Each failure halves the chunk: 100000, 50000, 25000, 12500, 6250. Half of 6250 would be 3125,
  // but the sixth append is 4000, so the chunk is held at a floor of 4000. After six failures in a
  // row the upload ends with the last error.
  EXPECT_EQ(test::appendSizes(bed.fake),
            (std::vector<qint64>{100000, 50000, 25000, 12500, 6250, 4000}));
  EXPECT_TRUE(bed.fake.mediaSets().empty());
}

TEST_F(HostoraUploadTest, TransportFaultsOnAnAppendAreRetriedAfterAResync) {
  struct Case {
    const char *name;
    FakeFault fault;
  };
  // Each row breaks only the second append. The stall of 3500 ms outlasts the time-out set with
  // withTimeOut(1). Each fault is expected to lead to a resync and a complete file.
  const Case cases[] = {
      {"stall", {"Hostora.Upload.AppendData", Kind::Stall, 2, 1, 0, {}, 3500}},
      {"close", {"Hostora.Upload.AppendData", Kind::Close, 2}},
      {"empty", {"Hostora.Upload.AppendData", Kind::EmptyReply, 2}},
      {"html", {"Hostora.Upload.AppendData", Kind::NonXmlReply, 2}},
      {"fail without err", {"Hostora.Upload.AppendData", Kind::FailWithoutErr, 2}},
      {"500 with a document", {"Hostora.Upload.AppendData", Kind::Http500, 2}},
  };
  test::forEachRow(cases, [&](const Case &c) {
    // A new bed for each row keeps faults, media and requests from leaking between rows.
    test::HostoraTestBed fresh;
    fresh.fake.injectFault(c.fault);
    const QString path = test::writePatternFile(dir, "t.bin", 400000);
    auto proxy = fresh.signedInProxy();
    const HostoraUploadResult set = proxy->uploadFile(path, "T", {}, {}, nullptr, {}, {0, 100},
                                                      RESTCallOptions::withTimeOut(1));
    ASSERT_TRUE(set) << c.name;
    const auto media = fresh.fake.media();
    ASSERT_EQ(media.size(), 1u) << c.name;
    EXPECT_EQ(fresh.fake.storedBytes(media[0].id), test::fileBytes(path)) << c.name;
  });
}

TEST_F(HostoraUploadTest, AByteCountOutsideTheFileIsClampedToIt) {
  // A count below zero starts over from the first byte.
  const QString path = test::writePatternFile(dir, "n.bin", 300000);
  bed.fake.injectFault({"Hostora.Upload.AppendData", Kind::ErrorCode, 2});
  // The GetInfo reply is replaced by one that claims -5000 bytes were received.
  bed.fake.injectFault({"Hostora.Upload.GetInfo", Kind::Replace, 1, 1, 0,
                        "<uploadInfo><totalReceived>-5000</totalReceived></uploadInfo>"});
  auto proxy = bed.signedInProxy();
  ASSERT_TRUE(upload(*proxy, path));
  // The third append is the first one after the resync. A negative count restarts at offset 0.
  EXPECT_EQ(bed.fake.requestsFor("Hostora.Upload.AppendData")[2].value("offset"), "0");
  EXPECT_EQ(bed.fake.storedBytes(onlyMedium().id), test::fileBytes(path));

  // A count past the end is the end: nothing is read beyond the file, and as the last append
  // failed the upload is not complete: it ends with that append's error.
  test::HostoraTestBed fresh;
  fresh.fake.injectFault({"Hostora.Upload.AppendData", Kind::ErrorCode, 2});
  fresh.fake.injectFault({"Hostora.Upload.GetInfo", Kind::Replace, 1, 1, 0,
                          "<uploadInfo><totalReceived>99999999</totalReceived></uploadInfo>"});
  auto other = fresh.signedInProxy();
  const HostoraUploadResult set = upload(*other, path);
  ASSERT_FALSE(set);
  ASSERT_TRUE(set.error());
  EXPECT_EQ(set.error()->code, 99);
  // Only the two original appends were made. The count past the end is taken as the whole file,
  // and because the last append failed, the upload returns its code 99 rather than completing.
  EXPECT_EQ(test::appendSizes(fresh.fake).size(), 2u);
  EXPECT_TRUE(fresh.fake.mediaSets().empty());
}

TEST_F(HostoraUploadTest, EveryInjectedFaultEndsInItsCodeWithNothingLeftBehind) {
  // Every append fails the same way (six in a row end the upload), or the medium's beginning
  // stalls past the time-out after the service made it.
  struct Case {
    const char *name;
    const char *method;
    Kind kind;
    RESTError error;
    std::size_t appends;
  };
  // An ErrorCode fault with no code of its own ends in 99 "Internal error", as the row below
  // expects.
  const Case cases[] = {
      // The connection dropped after the chunk went out whole.
      {"close", "Hostora.Upload.AppendData", Kind::Close,
       RESTError::requestFailed({HttpExchange::Outcome::Failed, 0, true}), 6},
      // An empty answer is the service's, not a network that is missing.
      {"empty", "Hostora.Upload.AppendData", Kind::EmptyReply,
       RESTError::serverNotResponding(kAnswered), 6},
      {"html", "Hostora.Upload.AppendData", Kind::NonXmlReply,
       RESTError::serverRuntimeError(kAnswered), 6},
      {"fail without err", "Hostora.Upload.AppendData", Kind::FailWithoutErr,
       RESTError::serverRuntimeError(kAnswered), 6},
      {"error code", "Hostora.Upload.AppendData", Kind::ErrorCode,
       RESTError{99, "Internal error", kAnswered}, 6},
      {"stalled begin", "Hostora.Upload.BeginUpload", Kind::Stall,
       RESTError::requestFailed({HttpExchange::Outcome::TimedOut}), 0},
  };
  test::forEachRow(cases, [&](const Case &c) {
    test::HostoraTestBed fresh;
    // The fault starts with the first call and covers up to 1000 calls, far more than the upload
    // makes. The 2500 ms stall only matters for the stall row, where it outlasts the time-out set
    // with withTimeOut(1).
    FakeFault fault{c.method, c.kind, 1, 1000};
    fault.stallMs = 2500;
    fresh.fake.injectFault(fault);
    auto proxy = fresh.signedInProxy();
    const HostoraUploadResult set =
        proxy->uploadFile(test::writePatternFile(dir, "e.bin", 50000), "E", {}, {}, nullptr, {},
                          {0, 100}, RESTCallOptions::withTimeOut(1));
    ASSERT_FALSE(set) << c.name;
    ASSERT_TRUE(set.error()) << c.name;
    EXPECT_EQ(*set.error(), c.error) << c.name;
    EXPECT_EQ(test::appendSizes(fresh.fake).size(), c.appends) << c.name;
    EXPECT_TRUE(fresh.fake.mediaSets().empty()) << c.name;
    EXPECT_EQ(fresh.fake.unfinishedUploads(), 0) << c.name;
  });
}

TEST_F(HostoraUploadTest, AProxyThatWantsALoginStopsTheUploadBeforeAnythingIsMade) {
  test::FakeHttpProxy loginProxy(bed.fake, "u", "p");
  auto proxy = bed.signedInProxy();
  proxy->setHTTPProxy(loginProxy.hostAndPort());
  const HostoraUploadResult set = upload(*proxy, test::writePatternFile(dir, "p.bin", 1000));
  ASSERT_FALSE(set);
  EXPECT_EQ(*set.error(),
            RESTError::proxyAuthenticationRequired({HttpExchange::Outcome::Completed, 407, true}));
  // The proxy refused the very first call, so nothing reached the fake and nothing has to be
  // deleted.
  EXPECT_TRUE(bed.fake.requests().empty());
}

// A proxy that refused its login lets no chunk through: the upload ends at the append it refused.
// The service's own error that happens to carry the number the call layer gives that refusal is
// an error like any other: the upload asks how far it got and goes on.
TEST_F(HostoraUploadTest, AnAppendEndsTheUploadOnAProxysRefusalNotOnItsNumber) {
  const struct {
    const char *name;
    std::optional<FakeFault> fault;
    bool proxyLoginRunsOut;
    bool completes;
  } rows[] = {
      {"the service's own error 30003",
       FakeFault{"Hostora.Upload.AppendData", Kind::ErrorCode, 2, 1, RESTError::kProxyAuthRequired},
       false, true},
      {"the proxy wants its login from the appends on", std::nullopt, true, false},
  };
  test::forEachRow(rows, [&](const auto &row) {
    test::HostoraTestBed fresh;
    test::FakeHttpProxy loginProxy(fresh.fake, "u", "p");
    // The proxy wants a login only for appends. It is used only in the row where the client is
    // pointed at it.
    loginProxy.wantLoginFrom("Hostora.Upload.AppendData");
    if (row.fault) fresh.fake.injectFault(*row.fault);
    auto proxy = fresh.signedInProxy();
    if (row.proxyLoginRunsOut) proxy->setHTTPProxy(loginProxy.hostAndPort());
    const QString path = test::writePatternFile(dir, "m.bin", 400000);
    const HostoraUploadResult set = upload(*proxy, path);
    if (row.completes) {
      ASSERT_TRUE(set) << (set.error() ? set.error()->code : 0);
      // The service's 30003 is handled like any other append failure: one resync, then the upload
      // goes on.
      EXPECT_EQ(fresh.fake.requestsFor("Hostora.Upload.GetInfo").size(), 1u);
      const auto media = fresh.fake.media();
      ASSERT_EQ(media.size(), 1u);
      EXPECT_EQ(fresh.fake.storedBytes(media[0].id), test::fileBytes(path));
      return;
    }
    ASSERT_FALSE(set);
    ASSERT_TRUE(set.error());
    EXPECT_EQ(set.error()->code, RESTError::kProxyAuthRequired);
    // transfer.proxyRefused() is what separates this case from the service's 30003 in the first
    // row.
    EXPECT_TRUE(set.error()->transfer.proxyRefused());
    EXPECT_TRUE(fresh.fake.requestsFor("Hostora.Upload.AppendData").empty());
    EXPECT_TRUE(fresh.fake.requestsFor("Hostora.Upload.GetInfo").empty());
    EXPECT_EQ(loginProxy.challenges(), 2);  // the append, then the set's delete
  });
}

TEST_F(HostoraUploadTest, AnObserversStopEndsTheUploadWithoutAnError) {
  const QString path = test::writePatternFile(dir, "stop.bin", kOneMB);
  auto proxy = bed.signedInProxy();
  test::RecordingObserver observer;
  // The reports go 5, 10, then one per chunk, so the fourth report follows the second chunk.
  observer.stopAfter = 4;  // after the second chunk
  const HostoraUploadResult set = upload(*proxy, path, &observer);
  ASSERT_FALSE(set);
  // A stop requested by the observer is not an error: the result is empty and carries no error.
  EXPECT_FALSE(set.error());
  EXPECT_EQ(test::appendSizes(bed.fake).size(), 2u);
  EXPECT_TRUE(bed.fake.mediaSets().empty());
}

TEST_F(HostoraUploadTest, AStopBeforeTheFirstChunkBeginsNothingAndReportsZero) {
  const QString path = test::writePatternFile(dir, "early.bin", 1000);
  auto proxy = bed.signedInProxy();
  test::RecordingObserver observer;
  observer.stopAfter = 1;
  const HostoraUploadResult set = upload(*proxy, path, &observer);
  ASSERT_FALSE(set);
  EXPECT_FALSE(set.error());
  EXPECT_TRUE(bed.fake.requestsFor("Hostora.Upload.BeginUpload").empty());
  // Stopping at the first report still lets 10 through, and the run then reports 0 because nothing
  // was begun.
  EXPECT_EQ(observer.percents(), (std::vector<float>{5, 10, 0}));
  EXPECT_TRUE(bed.fake.mediaSets().empty());
}

TEST_F(HostoraUploadTest, EmptyAndSingleChunkFiles) {
  auto proxy = bed.signedInProxy();
  const QString empty = test::writePatternFile(dir, "empty.bin", 0);
  ASSERT_TRUE(proxy->uploadFile(empty, "E", {}));
  // An empty file still begins an upload with dataLength 0, sends no append and leaves out the
  // width, which was never given. SetDefaultMedia sends width 0 all the same.
  EXPECT_EQ(bed.fake.requestsFor("Hostora.Upload.BeginUpload").back().value("dataLength"), "0");
  EXPECT_FALSE(bed.fake.requestsFor("Hostora.Upload.BeginUpload").back().has("width"));
  EXPECT_TRUE(test::appendSizes(bed.fake).empty());
  EXPECT_EQ(bed.fake.requestsFor("Hostora.MediaSet.SetDefaultMedia").back().value("width"), "0");

  const QString one = test::writePatternFile(dir, "one.bin", 100000);
  ASSERT_TRUE(proxy->uploadFile(one, "O", {}));
  // A file of exactly one chunk makes a single append of 100000, with no empty append after it.
  EXPECT_EQ(test::appendSizes(bed.fake), std::vector<qint64>{100000});
  EXPECT_EQ(bed.fake.unfinishedUploads(), 0);
}

// Bytes made up on the fly, so a movie larger than 2 GiB costs nothing.
class SyntheticSource : public HostoraUploadSource {
 public:
  explicit SyntheticSource(qint64 size) : mSize(size) {}
  qint64 size() const override { return mSize; }
  // Each read fills the requested length with one byte value taken from the offset. The & 0x7f
  // keeps that value within the range of a char.
  std::optional<QByteArray> read(qint64 offset, qint64 length) override {
    return QByteArray(static_cast<qsizetype>(length), static_cast<char>(offset & 0x7f));
  }

 private:
  qint64 mSize;
};

TEST_F(HostoraUploadTest, ProgressOfAMovieBeyondTwoGigabytesStaysRight) {
  // 3 << 30 is 3221225472 bytes, more than the 2147483647 a 32-bit int can hold.
  const qint64 size = 3LL << 30;
  SyntheticSource source(size);
  // Code 26 on the third append ends the run after two chunks, which keeps the test short.
  bed.fake.injectFault({"Hostora.Upload.AppendData", Kind::ErrorCode, 3, 1, 26, "Full"});
  auto proxy = bed.signedInProxy();
  test::RecordingObserver observer;
  HostoraChunkedUpload upload(*proxy, source);
  HostoraChunkedUpload::Request request;
  request.title = "Big";
  request.name = "big.mov";
  request.observer = &observer;
  request.range = {0, 100};
  ASSERT_FALSE(upload.run(request));
  for (const auto &report : observer.reports) EXPECT_EQ(report.total, size);
  // After two chunks of 100,000 bytes: 15 + 80 * 200000 / 3 GiB.
  ASSERT_GE(observer.reports.size(), 4u);
  // The reports go 5, 10, then one after each chunk, so reports[3] is the one after the second
  // chunk, at 200000 bytes.
  EXPECT_EQ(observer.reports[3].bytes, 200000);
  EXPECT_NEAR(observer.reports[3].percent, 15 + 80 * 200000.0 / static_cast<double>(size), 1e-4);
  EXPECT_EQ(bed.fake.requestsFor("Hostora.Upload.BeginUpload").back().value("dataLength"),
            QString::number(size));
}

TEST_F(HostoraUploadTest, AnUnreadableFileMakesNoCall) {
  auto proxy = bed.signedInProxy();
  const HostoraUploadResult set = proxy->uploadFile(dir.filePath("missing.png"), "M", {});
  ASSERT_FALSE(set);
  // A file that cannot be read fails with code 2000 before any call is sent to the fake.
  EXPECT_EQ(*set.error(), (RESTError{2000, {}}));
  EXPECT_TRUE(bed.fake.requests().empty());
}

TEST_F(HostoraUploadTest, AFailedMediaSetCreationEndsWithItsError) {
  bed.fake.injectFault({"Hostora.MediaSet.Create", Kind::ErrorCode, 1, 1, 2, "Old client"});
  auto proxy = bed.signedInProxy();
  const HostoraUploadResult set =
      proxy->uploadFile(test::writePatternFile(dir, "c.bin", 10), "C", {});
  ASSERT_FALSE(set);
  EXPECT_EQ(*set.error(), (RESTError{2, "Old client", kAnswered}));
  // The media set was never created, so there is nothing for the upload to delete.
  EXPECT_TRUE(bed.fake.requestsFor("Hostora.MediaSet.Delete").empty());
}

TEST_F(HostoraUploadTest, AFailedBeginDeletesTheMediaSet) {
  bed.fake.injectFault({"Hostora.Upload.BeginUpload", Kind::ErrorCode, 1, 1, 99, "Nope"});
  auto proxy = bed.signedInProxy();
  test::RecordingObserver observer;
  const HostoraUploadResult set =
      upload(*proxy, test::writePatternFile(dir, "b.bin", 10), &observer);
  ASSERT_FALSE(set);
  EXPECT_EQ(*set.error(), (RESTError{99, "Nope", kAnswered}));
  EXPECT_TRUE(bed.fake.mediaSets().empty());
  // The begin failed, so no chunk progress exists, and the run reports 0 after 5 and 10.
  EXPECT_EQ(observer.percents(), (std::vector<float>{5, 10, 0}));
}

TEST_F(HostoraUploadTest, DownloadChecksEveryChunk) {
  const QString path = test::writePatternFile(dir, "down.bin", 20000);
  auto proxy = bed.signedInProxy();
  const QString group = bed.fake.addGroup(test::kUserName, "Vesk");
  ASSERT_TRUE(upload(*proxy, path, nullptr, group));
  const QString mediaId = onlyMedium().id;
  const QString target = dir.filePath("copy.bin");
  ASSERT_TRUE(proxy->downloadMedia(mediaId, group, target));
  EXPECT_EQ(test::fileBytes(target), test::fileBytes(path));
  // The 20000-byte medium arrives in three chunk requests, each checked before it is written.
  EXPECT_EQ(bed.fake.requestsFor("Hostora.Download.GetChunk").size(), 3u);

  // A refused chunk fails the download and leaves the earlier file as it was.
  const QString other = dir.filePath("other.bin");
  QFile existing(other);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("keep me");
  existing.close();
  // The second chunk request is refused with code 25, partway through the download.
  bed.fake.injectFault({"Hostora.Download.GetChunk", Kind::ErrorCode, 2, 1, 25, "Gone"});
  const auto failed = proxy->downloadMedia(mediaId, group, other);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, 25);
  // The target still holds its old bytes, so the partial download did not overwrite it.
  EXPECT_EQ(test::fileBytes(other), QByteArray("keep me"));
}

}  // namespace
}  // namespace vesk
