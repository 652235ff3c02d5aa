// The web destinations behind OnlineDestination: Flickr, Photobucket, Evernote, YouTube and the
// hosting service, each on its loopback fake.
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <QTemporaryDir>

#include "FakeYoutubeService.h"
#include "OnlineDestinationAdapters.h"
#include "destinations/evernote/EvernoteProfile.h"
#include "destinations/evernote/EvernoteServiceSettings.h"
#include "destinations/evernote/EvernoteShareHandler.h"
#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrServiceSettings.h"
#include "destinations/flickr/FlickrShareHandler2.h"
#include "destinations/hostora/HostoraProfile.h"
#include "destinations/hostora/HostoraShareHandler2.h"
#include "destinations/photobucket/PhotoBucketProfile.h"
#include "destinations/photobucket/PhotoBucketServiceSettings.h"
#include "destinations/photobucket/PhotoBucketShareHandler.h"
#include "destinations/youtube/YoutubeProfile.h"
#include "destinations/youtube/YoutubeServiceSettings.h"
#include "destinations/youtube/YoutubeShareHandler.h"
#include "hosting/HostoraServiceSettings.h"
#include "sharing/PasswordKeeper.h"
#include "support/destinations/FakeEvernoteService.h"
#include "support/destinations/FakeFlickrService.h"
#include "support/destinations/FakePhotoBucketService.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/net/LocalCertificateAuthority.h"

namespace vesk::test {

namespace {

using Road = ServiceRoad;

// Every account is the test process's own: tests running side by side share the one keyring.
QString accountOf(const char *who) {
  // The process id is appended, e.g. "flickr" in process 4242 gives "flickr4242".
  return QStringLiteral("%1%2").arg(QLatin1String(who)).arg(QCoreApplication::applicationPid());
}

// The delete's result is ignored: a destination that never made a profile has nothing to remove.
void forget(const QString &host, const QString &user, const QString &shareType) {
  (void)PasswordKeeper::deleteKeychainItemFor(
      PasswordKeeper::generateKeychainIdentifier(host, user, shareType));
}

// Flickr: the fake issues a token, the keyring keeps it, and the profile's own copy is emptied.
class FlickrDestination : public OnlineWebDestination {
 public:
  // The item sits under Flickr's keyring host and the fake's user name, as storeToken left it.
  ~FlickrDestination() override { forget(FlickrProfile::kKeyringHost, mFake.userName(), "Flickr"); }
  const char *name() const override { return "Flickr"; }
  // Every road but SignInDropped, for which dropSignIn keeps the base's empty body.
  bool takes(Road road) const override { return road != Road::SignInDropped; }
  QVariantMap preferences() const override {
    // The API and web hosts both name the one fake server; the CA file lets the program trust its
    // certificate.
    return {{FlickrServiceSettings::kAPIHostKey, mFake.host()},
            {FlickrServiceSettings::kWebHostKey, mFake.host()},
            {FlickrServiceSettings::kAPIKeyKey, FakeFlickrService::kApiKey},
            {FlickrServiceSettings::kSecretKeyKey, FakeFlickrService::kSecret},
            {FlickrServiceSettings::kCACertificatesKey, mFake.caCertificateFile()}};
  }
  QString trustedAuthorityKey() const override { return FlickrServiceSettings::kCACertificatesKey; }
  Profile::Ptr profile() override {
    auto flickr = std::static_pointer_cast<FlickrProfile>(FlickrProfile::defaultProfile());
    flickr->setAccountName(mFake.userName());
    (void)flickr->storeToken(mFake.issueToken());
    flickr->setToken(QString());  // as read from its file: the token waits in the keyring
    return flickr;
  }
  std::unique_ptr<ShareHandlerBase> handler() override {
    return std::make_unique<FlickrShareHandler2>();
  }
  void spoilUploadAnswers(SpoiledAnswer how, int pauseMs) override {
    // The upload call's answer is spoiled as how says, each pause lasting pauseMs; the leading
    // fields stay zero and empty.
    mFake.setFault(QStringLiteral("upload"), {0, {}, how, pauseMs});
  }
  void refuseDeletes() override {
    // Every delete call gets 105 with the message "Unavailable" until clearFaults.
    mFake.setFault(QStringLiteral("flickr.photos.delete"), {105, QStringLiteral("Unavailable")});
  }
  void clearFaults() override { mFake.clearFaults(); }
  int copies() const override { return int(mFake.photos().size()); }
  LoopbackHttpServer *uploadServer() override { return &mFake.server(); }
  // The check of the profile's token.
  void stallACallBeforeTheUpload(int pauseMs) override {
    // Stalls the token check, which comes before the upload, for pauseMs.
    mFake.setFault(kTokenCheck, {0, {}, SpoiledAnswer::Stalled, pauseMs});
  }
  // The fake lists the method once the call came in, so this holds while its answer still stalls.
  bool stalledCallHeld() const override { return mFake.methods().contains(kTokenCheck); }
  int requestsReceived() const override { return int(mFake.calls().size()); }

 private:
  static inline const QString kTokenCheck = QStringLiteral("flickr.auth.checkToken");
  // Its account name carries the process id, so side-by-side test processes use different keyring
  // items.
  FakeFlickrService mFake{accountOf("flickr")};
};

// Photobucket: the album is made at construction, so profiles naming kAlbum upload into an
// existing album.
class PhotobucketDestination : public OnlineWebDestination {
 public:
  PhotobucketDestination() { mFake.addAlbum(kAlbum); }
  ~PhotobucketDestination() override {
    // Its keyring items use the two token names as hosts under the fake's user; both are removed.
    for (const QString &host : {PBUser::kOauthToken, PBUser::kOauthTokenSecret})
      forget(host, mFake.userName(), "PhotoBucket");
  }
  const char *name() const override { return "Photobucket"; }
  bool takes(Road road) const override { return road != Road::SignInDropped; }
  QVariantMap preferences() const override {
    // The API host is the fake's main host with the https scheme put in front.
    return {{PhotoBucketServiceSettings::kAPIHostKey, QStringLiteral("https://") + mFake.mainHost()},
            {PhotoBucketServiceSettings::kAPIKeyKey, FakePhotoBucketService::kConsumerKey},
            {PhotoBucketServiceSettings::kSecretKeyKey, FakePhotoBucketService::kConsumerSecret},
            {PhotoBucketServiceSettings::kCACertificatesKey, mFake.caCertificateFile()}};
  }
  QString trustedAuthorityKey() const override { return PhotoBucketServiceSettings::kCACertificatesKey; }
  Profile::Ptr profile() override {
    // A fresh access token of the fake makes the user signed in; setUser stores it, and its result
    // is ignored.
    const auto [token, secret] = mFake.issueAccessToken();
    PBUser user;
    user.oauthToken = token;
    user.oauthTokenSecret = secret;
    user.userName = mFake.userName();
    user.userSubdomain = mFake.subdomain();
    user.userHomeURL = QStringLiteral("http://s.pbfake.test/home");
    user.loginState = 2;
    auto photobucket = std::make_shared<PhotoBucketProfile>();
    photobucket->setAlbumName(kAlbum);
    (void)photobucket->setUser(user);
    return photobucket;
  }
  std::unique_ptr<ShareHandlerBase> handler() override {
    return std::make_unique<PhotoBucketShareHandler>();
  }
  void spoilUploadAnswers(SpoiledAnswer how, int pauseMs) override {
    // Only answers on the album's upload path are spoiled; other calls answer normally.
    mFake.spoilAnswers(mFake.uploadPath(kAlbum), how, pauseMs);
  }
  void refuseDeletes() override { mFake.setFault(QStringLiteral("/media/"), 0); }
  void clearFaults() override { mFake.clearFaults(); }
  int copies() const override { return int(mFake.media().size()); }
  LoopbackHttpServer *uploadServer() override { return &mFake.server(); }
  // The read of the service's clock, which signs the upload.
  void stallACallBeforeTheUpload(int pauseMs) override {
    mFake.spoilAnswers(kClock, SpoiledAnswer::Stalled, pauseMs);
  }
  bool stalledCallHeld() const override {
    const auto calls = mFake.calls();
    // Held once any recorded call has exactly the clock path.
    return std::ranges::any_of(calls, [](const auto &call) { return call.path == kClock; });
  }
  int requestsReceived() const override { return int(mFake.calls().size()); }

 private:
  static inline const QString kClock = QStringLiteral("/time");
  static inline const QString kAlbum = QStringLiteral("Road_trips");
  FakePhotoBucketService mFake{accountOf("bucket")};
};

// Evernote: the fake's account gets the process-specific user name. Its password keeps the Account
// default, which profile() saves to the keyring.
class EvernoteDestination : public OnlineWebDestination {
 public:
  EvernoteDestination() {
    FakeEvernoteService::Account account;
    account.userName = accountOf("ann").toStdString();
    mFake.setAccount(account);
  }
  // Evernote's item has no host, only the user name and share type.
  ~EvernoteDestination() override { forget({}, userName(), "Evernote"); }
  const char *name() const override { return "Evernote"; }
  // It signs in at every share: no sign-in of an earlier one is kept to be dropped.
  bool takes(Road road) const override { return road != Road::SignInDropped; }
  QVariantMap preferences() const override {
    return {{EvernoteServiceSettings::kAPIHostKey, mFake.host()},
            {EvernoteServiceSettings::kConsumerKeyKey,
             QString::fromStdString(FakeEvernoteService::kConsumerKey)},
            {EvernoteServiceSettings::kConsumerSecretKey,
             QString::fromStdString(FakeEvernoteService::kConsumerSecret)},
            {EvernoteServiceSettings::kCACertificatesKey, mFake.caCertificatesFile()}};
  }
  QString trustedAuthorityKey() const override { return EvernoteServiceSettings::kCACertificatesKey; }
  // The password of a default Account is the one the fake's account holds, since the constructor
  // changed only the user name.
  Profile::Ptr profile() override {
    (void)PasswordKeeper::savePasswordToKeychain(
        QString::fromStdString(FakeEvernoteService::Account().password), {}, userName(),
        "Evernote");
    auto evernote = std::make_shared<EvernoteProfile>();
    evernote->setUserName(userName());
    evernote->setShouldStorePasswordInKeychain(true);
    return evernote;
  }
  std::unique_ptr<ShareHandlerBase> handler() override {
    return std::make_unique<EvernoteShareHandler>();
  }
  void spoilUploadAnswers(SpoiledAnswer how, int pauseMs) override {
    using Fault = FakeEvernoteService::Fault;
    // Maps each spoiled answer onto the fake's own fault kind; any other value becomes an HTTP
    // error.
    const Fault fault = how == SpoiledAnswer::Dropped    ? Fault::Dropped
                        : how == SpoiledAnswer::Stalled  ? Fault::Stall
                        : how == SpoiledAnswer::Trickled ? Fault::Trickle
                                                         : Fault::HttpError;
    // The note creation carries the capture, so its answer is the one spoiled, with pauseMs
    // between stalls or trickled bytes.
    mFake.setFault("createNote", fault, pauseMs);
  }
  void refuseDeletes() override {
    // Every note delete then fails with a system exception until clearFaults.
    mFake.setFault("deleteNote", FakeEvernoteService::Fault::SystemException);
  }
  void clearFaults() override {
    // Resets exactly the three methods this adapter faults, the notebooks look-up included.
    for (const char *method : {"createNote", "deleteNote", kNotebooks})
      mFake.setFault(method, FakeEvernoteService::Fault::None);
  }
  int copies() const override { return int(mFake.liveNotes().size()); }
  LoopbackHttpServer *uploadServer() override { return &mFake.server(); }
  // The look-up of the notebooks, after the sign-in.
  void stallACallBeforeTheUpload(int pauseMs) override {
    mFake.setFault(kNotebooks, FakeEvernoteService::Fault::Stall, pauseMs);
  }
  bool stalledCallHeld() const override {
    const std::vector<std::string> methods = mFake.methods();
    // Held once the fake has recorded the look-up among the methods it took.
    return std::ranges::find(methods, kNotebooks) != methods.end();
  }
  int requestsReceived() const override { return int(mFake.calls().size()); }

 private:
  static constexpr const char *kNotebooks = "listNotebooks";
  // The same name the constructor gave the account, so the profile and keyring item match it.
  static QString userName() { return accountOf("ann"); }
  FakeEvernoteService mFake;
};

// YouTube takes every road and only movies; dropSignIn expires the token the fake issued.
class YoutubeDestination : public OnlineWebDestination {
 public:
  ~YoutubeDestination() override {
    // Removes the password profile() saved under the fake's user and YouTube's share type.
    forget({}, mFake.options().user, YoutubeProfile::kShareType);
  }
  const char *name() const override { return "YouTube"; }
  bool takes(Road) const override { return true; }
  bool sharesMovies() const override { return true; }
  QVariantMap preferences() const override {
    return {{YoutubeServiceSettings::kAPIHostKey, mFake.baseURL()},
            {YoutubeServiceSettings::kWebHostKey, mFake.baseURL()},
            {YoutubeServiceSettings::kClientIDKey, mFake.options().clientID},
            {YoutubeServiceSettings::kDeveloperKeyKey, mFake.options().developerKey},
            {YoutubeServiceSettings::kCACertificatesKey, mFake.caCertificatesFile()}};
  }
  QString trustedAuthorityKey() const override { return YoutubeServiceSettings::kCACertificatesKey; }
  Profile::Ptr profile() override {
    (void)PasswordKeeper::savePasswordToKeychain(mFake.options().password, {},
                                                 mFake.options().user, YoutubeProfile::kShareType);
    auto youtube = std::static_pointer_cast<YoutubeProfile>(YoutubeProfile::defaultProfile());
    youtube->setUserName(mFake.options().user);
    youtube->setStorePasswordInKeychain(true);
    return youtube;
  }
  std::unique_ptr<ShareHandlerBase> handler() override {
    return std::make_unique<YoutubeShareHandler>();
  }
  void spoilUploadAnswers(SpoiledAnswer how, int pauseMs) override {
    mFake.spoilUploadAnswers(how, pauseMs);
  }
  void refuseDeletes() override {
    // The interceptor sees each request first. A DELETE gets 503 with an error body, and any other
    // request (nullopt) goes on to the fake.
    mFake.setInterceptor([](const HttpRequest &request) -> std::optional<HttpResponse> {
      if (request.method != "DELETE") return std::nullopt;
      HttpResponse refused;
      refused.status = 503;
      refused.body = "Error=ServiceUnavailable\n";
      return refused;
    });
  }
  void dropSignIn() override { mFake.expireToken(); }
  void clearFaults() override {
    // Ends the spoiled uploads and replaces any interceptor set by refuseDeletes or
    // stallACallBeforeTheUpload with an empty one.
    mFake.spoilUploadAnswers(std::nullopt);
    mFake.setInterceptor({});
  }
  int copies() const override { return int(mFake.videos().size()); }
  LoopbackHttpServer *uploadServer() override { return &mFake.server(); }
  // The sign-in.
  void stallACallBeforeTheUpload(int pauseMs) override {
    // Replaces any earlier interceptor. The sign-in request sets the flag and gets a 503 only
    // after pauseMs, so the call is held that long.
    mFake.setInterceptor(
        [held = mSignInHeld, pauseMs](const HttpRequest &request) -> std::optional<HttpResponse> {
          if (request.target != "/accounts/ClientLogin") return std::nullopt;
          *held = true;
          HttpResponse silent;
          silent.status = 503;
          silent.delayMs = pauseMs;
          return silent;
        });
  }
  bool stalledCallHeld() const override { return *mSignInHeld; }
  int requestsReceived() const override { return int(mFake.requests().size()); }

 private:
  // Only the user differs from the fake's default options, carrying the process id.
  static FakeYoutubeService::Options options() {
    FakeYoutubeService::Options made;
    made.user = accountOf("tuber");
    return made;
  }
  FakeYoutubeService mFake{options()};
  // Shared with the interceptor; atomic because the fake sets it and the test reads it, possibly
  // from different threads.
  std::shared_ptr<std::atomic<bool>> mSignInHeld = std::make_shared<std::atomic<bool>>(false);
};

// Hosting: its own fake over TLS, with a certificate from a certificate authority made in a
// temporary folder.
class HostingDestination : public OnlineWebDestination {
 public:
  // Members are built in declaration order: mCertificates, then mAuthority, then mBed. options()
  // therefore gets an authority that already exists; reordering the members would break that.
  HostingDestination() : mBed(options(mAuthority)) {}
  // The hosting item has no host and sits under kEmail.
  ~HostingDestination() override { forget({}, kEmail, "Hostora"); }
  const char *name() const override { return "Hostora"; }
  // Its chunks are small: no more than one of them ever waits to be sent.
  bool takes(Road road) const override { return road != Road::StopWhileTheServiceReadsTheBody; }
  QVariantMap preferences() const override {
    // The CA file is the authority's own, which issued the fake's TLS certificate.
    return {{HostoraServiceSettings::kEndpointKey, mBed.endpoint()},
            {HostoraServiceSettings::kAPIKeyKey, mBed.fake.options().apiKey},
            {HostoraServiceSettings::kSecretKeyKey, mBed.fake.options().secretKey},
            {HostoraServiceSettings::kCACertificatesKey, mAuthority.certificateFile()}};
  }
  QString trustedAuthorityKey() const override { return HostoraServiceSettings::kCACertificatesKey; }
  Profile::Ptr profile() override {
    (void)PasswordKeeper::savePasswordToKeychain(kPassword, {}, kEmail, "Hostora");
    auto hostora = std::static_pointer_cast<HostoraProfile>(HostoraProfile::defaultProfile());
    hostora->setUserEmailAddress(kEmail);
    hostora->setDestinationFolder(QStringLiteral("Vesk"));
    hostora->setStorePasswordInKeychain(true);
    return hostora;
  }
  std::unique_ptr<ShareHandlerBase> handler() override {
    return std::make_unique<HostoraShareHandler2>();
  }
  // The media's chunks are the upload's body: the first one's answer goes astray.
  void spoilUploadAnswers(SpoiledAnswer how, int pauseMs) override {
    using Kind = FakeFault::Kind;
    FakeFault fault;
    fault.method = QStringLiteral("Hostora.Upload.AppendData");
    fault.kind = how == SpoiledAnswer::Dropped    ? Kind::StoreThenClose
                 : how == SpoiledAnswer::Stalled  ? Kind::Stall
                 : how == SpoiledAnswer::Trickled ? Kind::Trickle
                                                  : Kind::Http500;
    // Dropped fires once; each other spoiling fires up to 1000 times, so every chunk of the upload
    // meets it.
    fault.times = how == SpoiledAnswer::Dropped ? 1 : 1000;
    fault.stallMs = pauseMs;
    mBed.fake.injectFault(fault);
  }
  void refuseDeletes() override {
    // Every set delete, up to 1000 of them, gets code 5.
    mBed.fake.injectFault(
        {.method = QStringLiteral("Hostora.MediaSet.Delete"), .times = 1000, .code = 5});
  }
  // The auth code the profile holds expires: the keyring's password signs in again.
  void dropSignIn() override {
    // Every auth code any recorded request carried is expired, so the profile's code fails,
    // whichever request used it; requests without one are skipped.
    for (const RecordedRequest &request : mBed.fake.requests())
      if (request.has(QStringLiteral("authCode")))
        mBed.fake.expireAuthCode(request.value(QStringLiteral("authCode")));
  }
  void clearFaults() override { mBed.fake.clearFaults(); }
  int copies() const override { return int(mBed.fake.mediaSets().size()); }
  // The set is made before its media: the upload is in once a chunk arrived.
  bool uploadArrived() const override {
    return !mBed.fake.requestsFor(QStringLiteral("Hostora.Upload.AppendData")).empty();
  }
  // The look-up of the destination folder.
  void stallACallBeforeTheUpload(int pauseMs) override {
    // The folder look-up stalls for pauseMs each time it is called, up to 1000 times.
    mBed.fake.injectFault({.method = kFolderLookUp,
                           .kind = FakeFault::Kind::Stall,
                           .times = 1000,
                           .stallMs = pauseMs});
  }
  // Held once the fake has recorded a folder look-up request.
  bool stalledCallHeld() const override { return !mBed.fake.requestsFor(kFolderLookUp).empty(); }
  int requestsReceived() const override { return int(mBed.fake.requests().size()); }

 private:
  static inline const QString kFolderLookUp =
      QStringLiteral("Hostora.MediaGroup.FindByUserAndTitle");
  // Over TLS, as the service is spoken to.
  static FakeHostoraService::Options options(LocalCertificateAuthority &authority) {
    FakeHostoraService::Options made;
    made.tls = authority.issueServerCertificate(QStringLiteral("hostora"), {QStringLiteral("localhost")},
                                                {QStringLiteral("127.0.0.1")});
    return made;
  }

  QTemporaryDir mCertificates;
  // Relies on mCertificates being declared first: the authority keeps its files in that folder.
  LocalCertificateAuthority mAuthority{mCertificates.path(), QStringLiteral("Hostora Fake CA")};
  HostoraTestBed mBed;
};

}  // namespace

// Each call builds a new destination, and with it a fake of its own.
std::unique_ptr<OnlineWebDestination> makeFlickrDestination() {
  return std::make_unique<FlickrDestination>();
}
std::unique_ptr<OnlineWebDestination> makePhotobucketDestination() {
  return std::make_unique<PhotobucketDestination>();
}
std::unique_ptr<OnlineWebDestination> makeEvernoteDestination() {
  return std::make_unique<EvernoteDestination>();
}
std::unique_ptr<OnlineWebDestination> makeYoutubeDestination() {
  return std::make_unique<YoutubeDestination>();
}
std::unique_ptr<OnlineWebDestination> makeHostingDestination() {
  return std::make_unique<HostingDestination>();
}

}  // namespace vesk::test
