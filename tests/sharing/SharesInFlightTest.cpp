// The journal of shares in flight and how the share base settles what a share put online: a failed
// or stopped share removes its copy (looking it up when the reply that named it was lost), a Stop
// that cannot be honoured is refused, and what one run could not settle the next start settles
// through the share manager, leaving what the history holds.
#include <gtest/gtest.h>

#include <QFile>
#include <QUuid>
#include <map>
#include <mutex>

#include "SampleProfile.h"
#include "core/NotificationNames.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareJournal.h"
#include "sharing/ShareManager2.h"
#include "support/ChildProcess.h"
#include "support/KillNine.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/sharing/ShareNotificationRecorder.h"
#include "support/sharing/ShareStart.h"

namespace vesk {
namespace {

using namespace std::chrono_literals;

const QString kCopyId = QStringLiteral("copyId");

// What a failed share says when its copy may be online, or is.
const QString kUnconfirmed = QStringLiteral(
    "Vesk could not confirm whether your capture was uploaded. Vesk will check again in a few "
    "minutes and remove any copy it finds. Your capture is in your History.");
const QString kStoppedUnconfirmed = QStringLiteral(
    "Your upload has been canceled, but Vesk could not confirm that the service did not keep it. "
    "Vesk will check again in a few minutes and remove any copy it finds. Your capture is in your "
    "History.");
const QString kCopyRemains = QStringLiteral(
    "Your capture was not shared, but a copy reached the service and could not be removed. Vesk "
    "will try again in a few minutes, and each time it starts, until the copy is removed. Your "
    "capture is in your History.");

// A service that keeps copies by id, each with its title; it can refuse deletes.
struct CopyService {
  std::mutex mutex;
  std::map<QString, QString> copies;  // id -> title
  bool refuseDeletes = false;
  int lookUps = 0;

  QString store(const QString &title) {
    std::lock_guard lock(mutex);
    const QString id = QStringLiteral("c%1").arg(copies.size() + 1);
    copies[id] = title;
    return id;
  }
  std::size_t size() {
    std::lock_guard lock(mutex);
    return copies.size();
  }
  // The id the next copy stored gets.
  QString nextId() {
    std::lock_guard lock(mutex);
    return QStringLiteral("c%1").arg(copies.size() + 1);
  }
};

// How the share of the scripted destination goes.
enum class Road {
  Succeeds,            // the copy is named and recorded
  ReplyLost,           // the copy arrives, its reply never does
  ArrivesLate,         // the reply never comes, the copy only after the share ended
  StoppedAfterTheBody, // stopped while the reply is awaited, the copy not there yet
  FailsAfterTheCopy,   // the copy is named, then a later step fails
  NothingArrives,      // the upload never reached the service
  StoppedAsItFinishes, // a Stop is accepted while the last step runs
  RefusesStops,        // the last step cannot be taken back
  NamedFirstThenFails, // the copy is named before its upload (as FTP does), a later step fails
};

class CopyingShareHandler : public ShareHandlerBase {
 public:
  explicit CopyingShareHandler(CopyService &service) : mService(service) {}
  Road road = Road::Succeeds;
  std::optional<QString> stopAnswer;
  // The journal as the upload began, for a road that names its copy first.
  std::vector<ShareJournal::Entry> journalAtUpload;

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override {
    if (road == Road::NamedFirstThenFails) {
      journalUploadStarting(capture, profile, {{QStringLiteral("title"), capture->title()}},
                            {{kCopyId, mService.nextId()}});
      journalAtUpload = ShareJournal::entries();
      (void)mService.store(capture->title());
      return shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    }
    journalUploadStarting(capture, profile, {{QStringLiteral("title"), capture->title()}});
    if (road == Road::NothingArrives) {
      journalNothingArrived();
      return shareFailed(capture, profile, ShareFailureMessageFactory::internetNotFoundMessage());
    }
    if (road == Road::ArrivesLate)
      return shareFailed(capture, profile, ShareFailureMessageFactory::internetNotFoundMessage());
    if (road == Road::StoppedAfterTheBody) {
      stopAnswer = requestCancel();
      return shareFailed(capture, profile, ShareFailureMessageFactory::uploadCanceledMessage());
    }
    const QString id = mService.store(capture->title());
    if (road == Road::ReplyLost)
      return shareFailed(capture, profile, ShareFailureMessageFactory::internetNotFoundMessage());
    journalRemoteCopy({{kCopyId, id}});
    if (road == Road::FailsAfterTheCopy)
      return shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    if (road == Road::RefusesStops) refuseStops(QStringLiteral("It is out."));
    if (road == Road::StoppedAsItFinishes || road == Road::RefusesStops) stopAnswer = requestCancel();
    capture->setUrl(QStringLiteral("https://copies.test/") + id);
    capture->setProfileSpecificInfo({{kCopyId, id}});
    shareCompletedSuccessfully(capture, profile);
  }

  std::expected<std::vector<QVariantMap>, ShareError> findRemoteCopies(
      const ShareJournal::Entry &entry, const Profile::Ptr &, std::stop_token) override {
    std::lock_guard lock(mService.mutex);
    ++mService.lookUps;
    std::vector<QVariantMap> found;
    for (const auto &[id, title] : mService.copies) {
      if (title == entry.lookup.value(QStringLiteral("title")).toString())
        found.push_back({{kCopyId, id}});
    }
    return found;
  }

  std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                   const Profile::Ptr &, std::stop_token) override {
    std::lock_guard lock(mService.mutex);
    if (mService.refuseDeletes) return std::unexpected(ShareFailureMessageFactory::unknownErrorMessage());
    mService.copies.erase(identity.value(kCopyId).toString());
    return {};
  }

 private:
  CopyService &mService;
};

class SharesInFlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)loader.registerProfileClass<test::SampleProfile>();
    profiles = std::make_unique<ProfileManager>(loader);
    auto sample = std::make_shared<test::SampleProfile>();
    sample->setFolder(QStringLiteral("/tmp/copies"));
    guid = profiles->registerShareProfile(sample);
    profile = profiles->profileForGUID(guid);
  }

  // A capture of its own file (a few bytes: no handler here reads them).
  CaptureInfo::Ptr capture(const QString &title) {
    auto made = CaptureInfo::create();
    made->setFilePath(home.file(title + ".png"));
    QFile file(made->filePath());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("capture") == 7);
    made->setTitle(title);
    made->setProfileGUID(guid);
    made->setProfileDictionary(ProfileManager::dictionaryFromProfile(*profile));
    return made;
  }

  // Shares on this thread, as the share thread would, and returns the outcome's notification.
  Notification shareWith(CopyingShareHandler &handler, const CaptureInfo::Ptr &shared) {
    test::ShareNotificationRecorder recorder({SHShareCompletedSuccessfully, SHShareFailed});
    test::startShare(handler, shared, profile);
    EXPECT_EQ(recorder.count(), 1u);
    return recorder.notifications().empty() ? Notification{} : recorder.notifications().front();
  }

  // An entry as a run that was killed would have left it.
  ShareJournal::Entry leftByAnEarlierRun(const QString &title, const QVariantMap &remote) {
    ShareJournal::Entry entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.capturePath = home.file(title + ".png");
    entry.title = title;
    entry.profileGUID = guid;
    entry.profile = ProfileManager::dictionaryFromProfile(*profile);
    entry.started = QDateTime::currentDateTimeUtc();
    entry.lookup = {{QStringLiteral("title"), title}};
    entry.remote = remote;
    return entry;
  }

  static void writeJournal(const std::vector<ShareJournal::Entry> &entries) {
    QVariantList shares;
    for (const auto &entry : entries) shares.append(entry.toDictionary());
    ASSERT_TRUE(Paths::ensurePrivateDir(QFileInfo(Paths::sharesInFlightFile()).path()));
    ASSERT_TRUE(PropertyList::writeFile(Paths::sharesInFlightFile(),
                                        QVariantMap{{QStringLiteral("shares"), shares}},
                                        PlistFormat::Xml));
  }

  test::TempHome home;
  ProfileLoader loader;
  std::unique_ptr<ProfileManager> profiles;
  QString guid;
  Profile::Ptr profile;
  CopyService service;
};

// Every road of a share ends with nothing at the service that no record holds, and with the
// outcome the user is told; what a refused delete or a look-up that cannot tell yet leaves stays
// in the journal, and the failure says so instead of "not uploaded".
TEST_F(SharesInFlightTest, EveryRoadOfAShareLeavesOnlyWhatItsRecordHolds) {
  struct Case {
    const char *name;
    Road road;
    bool refuseDeletes;
    bool sameTitleOnline;  // another capture of the same title is online already
    const char *outcome;
    ShareError::Kind kind;  // of a failure
    std::size_t copiesLeft;
    std::size_t entriesLeft;
    QString told = {};  // the failure's words when they are not the failure's own
  };
  using Kind = ShareError::Kind;
  const Case cases[] = {
      {"succeeds", Road::Succeeds, false, false, SHShareCompletedSuccessfully, Kind::Unknown, 1,
       0},
      {"reply lost: looked up, removed", Road::ReplyLost, false, false, SHShareFailed,
       Kind::NoNetwork, 0, 0},
      // Which of two is this share's only the history can tell: the share manager decides.
      {"reply lost, a copy of the same title online", Road::ReplyLost, false, true, SHShareFailed,
       Kind::NoNetwork, 2, 1, kUnconfirmed},
      {"reply lost, the copy not there yet", Road::ArrivesLate, false, false, SHShareFailed,
       Kind::NoNetwork, 0, 1, kUnconfirmed},
      {"stopped awaiting the reply, the copy not there yet", Road::StoppedAfterTheBody, false,
       false, SHShareFailed, Kind::UploadCancelled, 0, 1, kStoppedUnconfirmed},
      {"a later step fails", Road::FailsAfterTheCopy, false, false, SHShareFailed, Kind::Unknown,
       0, 0},
      {"nothing arrived", Road::NothingArrives, false, false, SHShareFailed, Kind::NoNetwork, 0,
       0},
      {"stopped as it finishes", Road::StoppedAsItFinishes, false, false, SHShareFailed,
       Kind::UploadCancelled, 0, 0},
      {"a Stop it cannot honour", Road::RefusesStops, false, false, SHShareCompletedSuccessfully,
       Kind::Unknown, 1, 0},
      {"the delete is refused: kept", Road::FailsAfterTheCopy, true, false, SHShareFailed,
       Kind::Unknown, 1, 1, kCopyRemains},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    service.copies.clear();
    service.refuseDeletes = c.refuseDeletes;
    for (const auto &entry : ShareJournal::entries()) (void)ShareJournal::remove(entry.id);
    CopyingShareHandler handler(service);
    handler.road = c.road;
    const CaptureInfo::Ptr shared = capture(c.name);
    if (c.sameTitleOnline) (void)service.store(shared->title());
    const Notification outcome = shareWith(handler, shared);
    EXPECT_EQ(outcome.name, c.outcome);
    if (outcome.name == SHShareFailed) {
      const ShareError failure = test::shareErrorOf(outcome);
      EXPECT_EQ(failure.kind, c.kind);
      if (c.told.isEmpty()) {
        EXPECT_FALSE(failure.message.contains(QStringLiteral("Vesk will")));
      } else {
        EXPECT_EQ(failure.message, c.told);
      }
    }
    EXPECT_EQ(service.size(), c.copiesLeft);
    EXPECT_EQ(ShareJournal::entries().size(), c.entriesLeft);
    if (c.road == Road::StoppedAsItFinishes) {
      EXPECT_EQ(handler.stopAnswer, std::nullopt);
      // The record is as it was: no link, no copy named.
      EXPECT_TRUE(shared->url().isEmpty());
      EXPECT_TRUE(shared->profileSpecificInfo().isEmpty());
      EXPECT_FALSE(shared->isAlreadyShared());
    }
    if (c.road == Road::RefusesStops) {
      EXPECT_EQ(handler.stopAnswer, QStringLiteral("It is out."));
    }
    if (c.entriesLeft == 1 && c.copiesLeft == 1) {
      // The copy the service would not delete is named, so the next start needs no look-up.
      EXPECT_EQ(ShareJournal::entries().front().remote.value(kCopyId).toString(),
                service.copies.begin()->first);
    }
  }
}

// A destination that names its copy before the upload (FTP's file name) journals it with the
// entry's first write: a kill during the upload leaves the name, and a failure removes exactly that
// copy, with no look-up that another capture of the same title could confuse.
TEST_F(SharesInFlightTest, ACopyNamedBeforeItsUploadIsJournaledAtOnceAndRemovedByName) {
  const QString other = service.store(QStringLiteral("named first"));
  CopyingShareHandler handler(service);
  handler.road = Road::NamedFirstThenFails;
  const Notification outcome = shareWith(handler, capture(QStringLiteral("named first")));
  EXPECT_EQ(outcome.name, SHShareFailed);
  ASSERT_EQ(handler.journalAtUpload.size(), 1u);
  EXPECT_EQ(handler.journalAtUpload.front().remote,
            (QVariantMap{{kCopyId, QStringLiteral("c2")}}));
  EXPECT_EQ(service.lookUps, 0);
  ASSERT_EQ(service.size(), 1u);
  EXPECT_TRUE(service.copies.contains(other));
  EXPECT_TRUE(ShareJournal::entries().empty());
}

// What an earlier run left is settled at the next start: copies no record holds are removed (also
// one whose reply was lost, found by its look-up), a copy the history holds stays, and what cannot
// be settled now (its delete refused) stays in the journal for the start after.
TEST_F(SharesInFlightTest, TheNextStartSettlesWhatAnEarlierRunLeft) {
  const QString kept = service.store(QStringLiteral("recorded"));
  const QString orphan = service.store(QStringLiteral("named"));
  // An earlier capture of the same title, which the history holds, beside the lost one.
  const QString sameTitle = service.store(QStringLiteral("lost reply"));
  (void)service.store(QStringLiteral("lost reply"));
  writeJournal({leftByAnEarlierRun(QStringLiteral("recorded"), {{kCopyId, kept}}),
                leftByAnEarlierRun(QStringLiteral("named"), {{kCopyId, orphan}}),
                leftByAnEarlierRun(QStringLiteral("lost reply"), {}),
                leftByAnEarlierRun(QStringLiteral("nothing arrived"), {})});
  ShareHandlerRegistry registry;
  ASSERT_TRUE(registry.registerShareHandler(
      "SampleShareHandler", [this] { return std::make_unique<CopyingShareHandler>(service); }));
  // Long after any late copy could have appeared.
  ShareManager2 manager(*profiles, registry, {}, 0ms);
  // The history recorded the first share before the run ended.
  const CaptureInfo::Ptr recorded = capture(QStringLiteral("recorded"));
  recorded->setIsAlreadyShared(true);
  recorded->setProfileSpecificInfo({{kCopyId, kept}});
  const CaptureInfo::Ptr earlier = capture(QStringLiteral("earlier"));
  earlier->setIsAlreadyShared(true);
  earlier->setProfileSpecificInfo({{kCopyId, sameTitle}});
  manager.settleSharesInFlight([=] { return ShareManager2::HistoryRecords{recorded, earlier}; });
  ASSERT_TRUE(test::waitUntil([] { return ShareJournal::entries().empty(); }));
  {
    std::lock_guard lock(service.mutex);
    ASSERT_EQ(service.copies.size(), 2u);
    EXPECT_TRUE(service.copies.contains(kept));
    EXPECT_TRUE(service.copies.contains(sameTitle));
  }

  // A service that refuses the delete keeps the entry, with the copy it found named.
  (void)service.store(QStringLiteral("refused"));
  service.refuseDeletes = true;
  writeJournal({leftByAnEarlierRun(QStringLiteral("refused"), {})});
  manager.settleSharesInFlight([] { return ShareManager2::HistoryRecords{}; });
  ASSERT_TRUE(test::waitUntil([&] { return service.lookUps >= 3; }));
  ASSERT_TRUE(test::waitUntil([] {
    const auto entries = ShareJournal::entries();
    return entries.size() == 1 && !entries.front().remote.isEmpty();
  }));
}

// A start right after a kill: the upload may have reached the service whole before the kill and
// be stored or listed late. A look-up that finds nothing then keeps the entry, and the share
// manager looks again once no late copy can appear, removing the one that came meanwhile.
TEST_F(SharesInFlightTest, AStartKeepsWhatItFindsNothingOfUntilNoLateCopyCanAppear) {
  writeJournal({leftByAnEarlierRun(QStringLiteral("restarted at once"), {})});
  const auto earlier = ShareJournal::entriesToSettle();
  ASSERT_EQ(earlier.size(), 1u);
  // The earlier run stopped sending before this one began; a late copy may appear for a few
  // seconds more.
  const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - ShareJournal::stoppedSendingBy(earlier.front().id) +
      std::chrono::milliseconds(test::scaledMs(3000)));
  ShareHandlerRegistry registry;
  ASSERT_TRUE(registry.registerShareHandler(
      "SampleShareHandler", [this] { return std::make_unique<CopyingShareHandler>(service); }));
  ShareManager2 manager(*profiles, registry, {}, window);
  manager.settleSharesInFlight([] { return ShareManager2::HistoryRecords{}; });
  ASSERT_TRUE(test::waitUntil([&] { return service.lookUps >= 1; }));
  (void)service.store(QStringLiteral("restarted at once"));
  ASSERT_TRUE(test::waitUntil([] { return ShareJournal::entries().empty(); }));
  EXPECT_EQ(service.size(), 0u) << "the late copy stays online, unknown to the history";
  EXPECT_EQ(service.lookUps, 2);
}

// A share whose copy could not be found as it ended says that its upload is not confirmed and
// that Vesk checks again, and the share manager does so later in the run.
TEST_F(SharesInFlightTest, AnUnconfirmedShareIsCheckedAgainLaterInTheRun) {
  ShareHandlerRegistry registry;
  ASSERT_TRUE(registry.registerShareHandler("SampleShareHandler", [this] {
    auto handler = std::make_unique<CopyingShareHandler>(service);
    handler->road = Road::ArrivesLate;
    return handler;
  }));
  ShareManager2 manager(*profiles, registry, {}, std::chrono::milliseconds(test::scaledMs(3000)));
  manager.settleSharesInFlight([] { return ShareManager2::HistoryRecords{}; });
  test::ShareNotificationRecorder recorder({SHShareFailed});
  manager.share(capture(QStringLiteral("arrives late")));
  ASSERT_TRUE(test::waitUntil([&] { return recorder.count() == 1; }));
  const ShareError told = test::shareErrorOf(recorder.notifications().front());
  EXPECT_EQ(told.title, QStringLiteral("Upload Not Confirmed"));
  EXPECT_EQ(told.message, kUnconfirmed);
  EXPECT_EQ(ShareJournal::entries().size(), 1u);

  (void)service.store(QStringLiteral("arrives late"));
  ASSERT_TRUE(test::waitUntil([] { return ShareJournal::entries().empty(); }));
  EXPECT_EQ(service.size(), 0u) << "the late copy stays online, unknown to the history";
}

// A kill during an upload leaves the entry the share wrote before it began, whole, for the next
// start; entries of the run that wrote them are not settled behind a share's back.
TEST_F(SharesInFlightTest, AKillDuringTheUploadLeavesItsEntryForTheNextStart) {
  ASSERT_TRUE(test::forkAndKillNine([&](const test::KillPoint &killHere) {
    ShareJournal::Entry entry = leftByAnEarlierRun(QStringLiteral("killed"), {});
    if (!ShareJournal::add(entry)) std::_Exit(3);
    killHere();
  }));
  const auto earlier = ShareJournal::entriesToSettle();
  ASSERT_EQ(earlier.size(), 1u);
  EXPECT_EQ(earlier.front().title, QStringLiteral("killed"));
  EXPECT_EQ(earlier.front().profileGUID, guid);

  const auto ours = ShareJournal::add(leftByAnEarlierRun(QStringLiteral("ours"), {}));
  ASSERT_TRUE(ours);
  EXPECT_EQ(ShareJournal::entries().size(), 2u);
  EXPECT_EQ(ShareJournal::entriesToSettle().size(), 1u);
}

// A journal that is not one is kept aside, never fatal: the journal starts afresh.
TEST_F(SharesInFlightTest, ABadJournalIsKeptAsideAndTheJournalStartsAfresh) {
  ASSERT_TRUE(Paths::ensurePrivateDir(QFileInfo(Paths::sharesInFlightFile()).path()));
  const QByteArray badJournals[] = {QByteArray("not a property list"),
                                    QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">"
                                               "<array><string>x</string></array></plist>")};
  test::forEachRow(badJournals, [&](const QByteArray &bad) {
    QFile file(Paths::sharesInFlightFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bad);
    file.close();
    EXPECT_TRUE(ShareJournal::entries().empty());
    EXPECT_TRUE(QFile::exists(Paths::sharesInFlightFile() + ".corrupt") ||
                QFile::exists(Paths::sharesInFlightFile() + ".corrupt-1"));
    ASSERT_TRUE(ShareJournal::add(leftByAnEarlierRun(QStringLiteral("after"), {})));
    EXPECT_EQ(ShareJournal::entries().size(), 1u);
    for (const auto &entry : ShareJournal::entries()) (void)ShareJournal::remove(entry.id);
    EXPECT_FALSE(QFile::exists(Paths::sharesInFlightFile()));
  });
}

// A journal that cannot be read may list copies an earlier run left online: no change writes over
// it, and once it can be read again its entries are all there.
TEST_F(SharesInFlightTest, AJournalThatCannotBeReadIsNeverWrittenOver) {
  // Root reads every file: the test runs again without that power.
  if (const auto child = test::runCurrentTestWithoutRoot()) {
    EXPECT_EQ(*child, 0);
    return;
  }
  const QString path = Paths::sharesInFlightFile();
  const struct {
    const char *name;
    std::function<void()> spoil;
    std::function<void()> mend;  // none: stays unreadable
  } cases[] = {
      {"no read permission", [&] { QFile::setPermissions(path, {}); },
       [&] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); }},
      {"a link to /dev/zero",
       [&] {
         QFile::remove(path);
         QFile::link(QStringLiteral("/dev/zero"), path);
       },
       {}},
  };
  test::forEachRow(cases, [&](const auto &c) {
    ASSERT_NO_FATAL_FAILURE(writeJournal(
        {leftByAnEarlierRun(QStringLiteral("left online"), {{kCopyId, QStringLiteral("c7")}})}));
    c.spoil();
    EXPECT_TRUE(ShareJournal::entriesToSettle().empty());
    EXPECT_FALSE(ShareJournal::add(leftByAnEarlierRun(QStringLiteral("new"), {})));
    EXPECT_FALSE(QFile::exists(path + ".corrupt"));
    if (!c.mend) {
      EXPECT_EQ(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/zero"));
      QFile::remove(path);
      return;
    }
    c.mend();
    const auto kept = ShareJournal::entriesToSettle();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().title, QStringLiteral("left online"));
    EXPECT_EQ(kept.front().remote.value(kCopyId).toString(), QStringLiteral("c7"));
    ASSERT_TRUE(ShareJournal::remove(kept.front().id));
  });
}

}  // namespace
}  // namespace vesk
